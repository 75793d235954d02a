#include "NotifierRun.h"
#include "TurnWatch.h"
#include "daylist/ReceptionList.h"
#include "files/ChangeWatch.h"
#include "platform/Clock.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"
#include "text/NumericValue.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

// Decides the approach notices beside the station and starts the notifier: started by the
// station when the mail service is set up, it ends within moments after the station ends.
// It has no window.
int main(int argc, char **argv)
{
    PreferQtEventDispatcher();
    QCoreApplication application(argc, argv);
    const QString folder = InstallationFolderOfExecutable();
    SingleInstance instance(folder, QStringLiteral("turnwatch"));
    if (instance.lockFileMissing()) {
        std::fputs((LockFileMissingMessage(folder) + u'\n').toLocal8Bit().constData(), stderr);
        return 1;
    }
    if (!instance.isFirst())
        return 0; // one copy watches an installation
    QuitOnTerminationSignals();

    // Registrations by mail are taken in this often (seconds; at least 10).
    const long long period = NumericValue(Settings(SettingsPathOf(folder)).text(Key::Turnwatch::Period));
    constexpr int kDefaultPeriod = 60;
    constexpr int kShortestPeriod = 10;
    NotifierRun notifier(folder);
    TurnWatch watch({folder, &Clock::system(),
                     [&notifier](std::function<void(bool)> ended) { notifier.start(std::move(ended)); }},
                    period <= 0 ? kDefaultPeriod : int(qMax<long long>(period, kShortestPeriod)));

    // A pass on every change of the day list, and every ten seconds at the least.
    constexpr int kPassMs = 10000;
    QTimer passes;
    QObject::connect(&passes, &QTimer::timeout, &watch, &TurnWatch::pass);
    passes.start(kPassMs);
    ChangeWatch listChanges([folder] { return QStringList{TodayListPath(folder)}; });
    QObject::connect(&listChanges, &ChangeWatch::changed, &watch, &TurnWatch::pass);

    // The station's end is this program's end.
    constexpr int kStationLookMs = 1000;
    QTimer station;
    QObject::connect(&station, &QTimer::timeout, &application, [folder] {
        if (!IsProgramRunning(folder, QStringLiteral("callboard")))
            QCoreApplication::quit();
    });
    station.start(kStationLookMs);
    QTimer::singleShot(0, &watch, &TurnWatch::pass);
    return application.exec();
}
