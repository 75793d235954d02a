#include "ConnectionDialogs.h"
#include "PowerOff.h"
#include "Rudodo_InfoA.h"
#include "StationSetup.h"
#include "Tashin_Display.h"
#include "diagnostics/BenchTrace.h"
#include "files/FileOperations.h"
#include "gui/ChooseFolder.h"
#include "gui/QtMessagePrompt.h"
#include "platform/ProgramStart.h"
#include "platform/SoundPlayer.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <optional>

// The calling station.
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    UseInstalledFontAliases(installationFolder);
    PreferQtEventDispatcher();
    QApplication application(argc, argv);
    UseJapaneseQtTexts();
    const QString commandLine = CommandLineText(argc, argv);
    const bool settingsOnly = commandLine == u"-INIT";

    // A second copy ends before it touches anything of the running station. The settings
    // dialog alone may open beside a running station: it neither takes the station's place
    // nor clears its files.
    QString error;
    std::optional<SingleInstance> instance;
    if (!settingsOnly) {
        instance.emplace(installationFolder, QStringLiteral("callboard"));
        if (!instance->isFirst()) {
            if (!instance->lockFileMissing())
                return 0;
            error = LockFileMissingMessage(installationFolder);
        }
        instance->advertiseTitle(kStationCaption);
    }
    // What stops the start is said on stderr, and on the screen where there is one.
    if (error.isEmpty())
        PrepareStationFolders(installationFolder, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "callboard: %s\n", qPrintable(error));
        if (!RunsWithoutDisplay()) {
            QtMessagePrompt prompt;
            prompt.ask({kStationCaption, error, MessagePrompt::Icon::Critical, MessagePrompt::Buttons::Ok,
                        MessagePrompt::Answer::Ok});
        }
        return 1;
    }
    if (!settingsOnly) {
        DeleteLeftoverFiles(installationFolder, Leftovers::AtStart);
        RemoveInterruptedWrites(installationFolder, QDateTime::currentDateTime());
        // Files are judged by the file system's own clock.
        SetAsideCodesOfAnotherDay(installationFolder, QDate::currentDate());
    }

    QtMessagePrompt prompt;
    FrameServices services;
    services.station = StationServices::forInstallation(installationFolder);
    services.prompt = &prompt;
    services.waitForHost = [installationFolder, stepMs = services.timings.hostWaitStepMs] {
        Network_Wait(installationFolder, stepMs).exec();
    };
    services.chooseHost = [installationFolder, &prompt] {
        Table_Network(installationFolder, prompt, [] { return ChooseFolder(nullptr); }).exec();
    };
    services.today = [] { return QDate::currentDate(); };
    services.openSettings = [installationFolder, &prompt](QWidget *owner) {
        Rudodo_InfoA(SettingsDialogServices::forInstallation(installationFolder, prompt), owner).exec();
    };

    Tashin_Display frame(services);
    if (!frame.startUp(commandLine))
        return 0;
    QuitOnTerminationSignals();
    WatchForStalls(&application);
    application.exec();
    ShutdownSound();
    if (frame.powerOffRequested())
        RequestPowerOff();
    return 0;
}
