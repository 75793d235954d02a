#include "ProgramStart.h"
#include "TerminationSignals.h"

#include <QApplication>

// The calling station. Its frame and number display are built on this start.
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    UseInstalledFontAliases(installationFolder);
    QApplication application(argc, argv);

    SingleInstance instance(installationFolder, QStringLiteral("callboard"));
    if (!instance.isFirst())
        return 0; // a second copy ends silently

    QuitOnTerminationSignals();
    return application.exec();
}
