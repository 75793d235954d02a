#include "TalkForm.h"
#include "platform/ProgramStart.h"
#include "platform/SoundPlayer.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>

// The voice announcer. It runs only with the switch "-zorv" (blanks and case ignored),
// works off every talk request of the installation folder and ends.
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    // No window: voicer runs on a computer without a display too.
    QCoreApplication application(argc, argv);
    UseJapaneseQtTexts();

    SingleInstance instance(installationFolder, QStringLiteral("voicer"));
    if (CommandLineText(argc, argv).trimmed().toLower() != u"-zorv" || !instance.isFirst()) {
        if (instance.lockFileMissing()) {
            std::fprintf(stderr, "%s: %s\n", "voicer",
                         qPrintable(LockFileMissingMessage(installationFolder)));
            return 1;
        }
        return 0; // a refused start ends without a message
    }

    QuitOnTerminationSignals();
    TalkForm form(installationFolder);
    form.announcer().start();
    const int result = application.exec();
    if (EndingBySignal())
        PlaySoundFile(QString()); // a signal ends the program within moments: the sound too
    ShutdownSound();              // plays out what is queued and completes the output
    return result;
}
