#include "ProgramStart.h"
#include "TerminationSignals.h"

#include <QApplication>

// The notifier: one mail or web job per start, chosen by a switch of its command line.
int main(int argc, char **argv)
{
    const QString installationFolder = InstallationFolderOfExecutable();
    QApplication application(argc, argv);

    const QString commandLine = CommandLineText(argc, argv);
    const QStringList jobSwitches{QStringLiteral("-JRV"), QStringLiteral("-JFTP"), QStringLiteral("-JWEND"),
                                  QStringLiteral("-JSD"), QStringLiteral("-JWEB")};
    const bool hasJob = std::any_of(jobSwitches.begin(), jobSwitches.end(),
                                    [&](const QString &job) { return commandLine.contains(job); });
    SingleInstance instance(installationFolder, QStringLiteral("notifier"));
    if (!hasJob || !instance.isFirst())
        return 0;

    QuitOnTerminationSignals();
    return application.exec();
}
