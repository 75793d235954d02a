#include "IssueCommand.h"
#include "KioskWindow.h"
#include "platform/Clock.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>

// The kiosk where customers draw their tickets, or "-issue [-count N]" for scripts and
// button daemons. Several copies may run on one installation (two kiosks).
int main(int argc, char **argv)
{
    const QString folder = InstallationFolderOfExecutable();
    QStringList arguments;
    for (int at = 1; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
    QString error;
    const std::optional<IssueRequest> request = ReadIssueRequest(arguments, &error);
    if (!request) {
        std::fputs((error + u'\n').toLocal8Bit().constData(), stderr);
        return 2;
    }
    // The codes that sign customers up for mail come from the system's cryptographic source.
    const auto random = [] { return QRandomGenerator::system()->generate(); };
    // Printing needs fonts, not a screen: the command runs headless when there is none.
    if (request->issue && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseInstalledFontAliases(folder);
    PreferQtEventDispatcher();
    QApplication application(argc, argv);
    UseJapaneseQtTexts();
    QuitOnTerminationSignals();
    if (request->issue)
        return RunIssueCommand(folder, request->count, Clock::system(), random);

    KioskWindow window(folder, Clock::system(), random);
    window.showAsSet();
    return application.exec();
}
