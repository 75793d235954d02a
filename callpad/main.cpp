#include "Rudodo_Bango.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "gui/QtMessagePrompt.h"
#include "gui/WindowPlacement.h"
#include "installation/Installation.h"
#include "platform/ProgramStart.h"
#include "platform/SoundPlayer.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"

#include <QApplication>

#include <QScreen>
#include <cstdio>

// The keypad. It runs only when the station starts it with exactly "-qx".
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    UseInstalledFontAliases(installationFolder);
    PreferQtEventDispatcher();
    QApplication application(argc, argv);
    UseJapaneseQtTexts();

    Installation(installationFolder).ensureFolders();
    // Reset also on a refused start: the station must not end because of an old request.
    WriteSetting(Key::User::SExit, QStringLiteral("0"), SettingsPathOf(installationFolder));

    SingleInstance instance(installationFolder, QStringLiteral("callpad"));
    if (CommandLineText(argc, argv) != u"-qx" || !instance.isFirst()) {
        if (instance.lockFileMissing()) {
            std::fprintf(stderr, "%s: %s\n", "callpad",
                         qPrintable(LockFileMissingMessage(installationFolder)));
            return 1;
        }
        return 0; // a refused start ends without a message
    }
    instance.advertiseTitle(Rudodo_Bango::kTitle);

    QuitOnTerminationSignals();
    QtMessagePrompt prompt;
    Rudodo_Bango window({installationFolder, &prompt, [](const QString &path) { PlaySoundFile(path); }});
    // A small window beside the display: the column at the right of the screen that the
    // station leaves free, frame and all inside it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect column = screen ? KeypadColumn(screen->availableGeometry()) : QRect();
    if (screen)
        window.resize(column.size());
    window.show();
    if (screen)
        PlaceFrameInside(&window, column, Qt::BottomRightCorner);
    const int result = application.exec();
    ShutdownSound();
    return result;
}
