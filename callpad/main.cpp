#include "ProgramStart.h"
#include "TerminationSignals.h"

#include <QApplication>

// The keypad. It runs only when the station starts it with exactly "-qx".
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    UseInstalledFontAliases(installationFolder);
    QApplication application(argc, argv);

    SingleInstance instance(installationFolder, QStringLiteral("callpad"));
    if (CommandLineText(argc, argv) != u"-qx" || !instance.isFirst())
        return 0; // a refused start ends without a message

    QuitOnTerminationSignals();
    return application.exec();
}
