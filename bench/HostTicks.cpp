// Measures the merge timer's tick of a station linked to a ticket machine whose shared
// folder is there (nothing changed) and after it vanished: the window waits for this.
#include "HostFollower.h"
#include "IniRedWrt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const char *what, HostFollower &follower)
{
    std::vector<double> ticks;
    QElapsedTimer clock;
    for (int tick = 0; tick < 200; ++tick) {
        clock.start();
        follower.hostFollowTick();
        ticks.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ticks.begin(), ticks.end());
    std::printf("%s: median %.3f ms, max %.3f ms per tick\n", what, ticks[ticks.size() / 2], ticks.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir station, host;
    QDir(station.path()).mkpath("temp");
    QDir(host.path()).mkpath("temp");
    WriteSetting("USER INFOMATION", "TODAY", "261212", SettingsPathOf(station.path()));
    WriteSetting("USER INFOMATION", "TODAY", "261212", SettingsPathOf(host.path()));
    QFile list(host.filePath("temp/261212.tmp"));
    list.open(QIODevice::WriteOnly);
    for (int number = 1; number <= 500; ++number)
        list.write(
            QStringLiteral("%1\t09:00:00\t\t\t\t\t\t\t\t\t\r\n").arg(number, 3, 10, QChar(u'0')).toLatin1());
    list.close();
    StationServices services{station.path(), [] { return QTime::currentTime(); },
                             [](const QString &, const QString &) {}, [](const QString &) {}};
    HostFollower follower(services, LockWaiter::eventLoop());
    follower.setCurrentHost(host.path());
    follower.hostFollowTick(); // the first merge
    report("host there, list unchanged", follower);
    QDir(host.path()).removeRecursively();
    report("host folder vanished", follower);
    return 0;
}
