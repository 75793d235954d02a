#include "ProgramStart.h"
#include "TerminationSignals.h"

#include <QApplication>

// The voice announcer. It runs only with the switch "-zorv" (blanks and case ignored).
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    QApplication application(argc, argv);

    SingleInstance instance(installationFolder, QStringLiteral("voicer"));
    if (CommandLineText(argc, argv).trimmed().toLower() != u"-zorv" || !instance.isFirst())
        return 0; // a refused start ends without a message

    QuitOnTerminationSignals();
    return application.exec();
}
