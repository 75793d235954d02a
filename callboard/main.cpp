#include "ChooseFolder.h"
#include "ConnectionDialogs.h"
#include "FileOperations.h"
#include "PowerOff.h"
#include "ProgramStart.h"
#include "QtMessagePrompt.h"
#include "SoundPlayer.h"
#include "StationSetup.h"
#include "Tashin_Display.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>

#include <cstdio>

// The calling station.
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    UseInstalledFontAliases(installationFolder);
    QApplication application(argc, argv);

    // A second copy ends before it touches anything of the running station.
    SingleInstance instance(installationFolder, QStringLiteral("callboard"));
    if (!instance.isFirst())
        return 0;
    instance.advertiseTitle(Tashin_Display::kCaption);

    QString error;
    if (!PrepareStationFolders(installationFolder, &error)) {
        std::fprintf(stderr, "callboard: %s\n", qPrintable(error));
        return 1;
    }
    DeleteLeftoverFiles(installationFolder, false);
    RemoveInterruptedWrites(installationFolder, QDateTime::currentDateTime());

    QtMessagePrompt prompt;
    FrameServices services;
    services.station = StationServices::forInstallation(installationFolder);
    services.prompt = &prompt;
    services.waitForHost = [installationFolder] { Network_Wait(installationFolder).exec(); };
    services.chooseHost = [installationFolder, &prompt] {
        Table_Network(installationFolder, prompt, [] { return ChooseFolder(nullptr); }).exec();
    };
    services.today = [] { return QDate::currentDate(); };

    Tashin_Display frame(services);
    if (!frame.startUp(CommandLineText(argc, argv)))
        return 0;
    QuitOnTerminationSignals();
    application.exec();
    ShutdownSound();
    if (frame.powerOffRequested())
        RequestPowerOff();
    return 0;
}
