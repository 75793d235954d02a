// Measures the merge timer's tick of a station linked to a ticket machine whose shared
// folder is there (nothing changed) and after it vanished, and the merge of long host
// lists (half of them done, the station holding the other half): the window waits for this.
#include "HostFollower.h"
#include "settings/IniRedWrt.h"
#include "text/TextEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times 200 ticks in milliseconds, sorts them, and prints element 100 as the median (the upper of
// the two middle values) and the last element as the maximum.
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

// For each size, the host list marks odd indices done (call time, "1", "済" in CP932) and leaves
// even ones blank. Indices divisible by 4 are all even, so the station's called records are half
// of the host's open ones: 2,500 of 5,000 when the count is 10,000.
void reportLongMerges()
{
    for (const int count : {10'000, 100'000}) {
        QTemporaryDir station, host;
        QDir(station.path()).mkpath("temp");
        // The day key "261212" matches the list file names written below.
        WriteSetting("USER INFOMATION", "TODAY", "261212", SettingsPathOf(station.path()));
        QByteArray hostText, stationText;
        for (int index = 0; index < count; ++index) {
            const QByteArray key = QByteArray::number(index) + "\t09:00:00\t";
            hostText += key + (index % 2 ? "10:00:00\t1\t" + toCp932(QStringLiteral("済")) : "\t\t") +
                        "\t\t\t\t\t\t\r\n";
            if (index % 4 == 0)
                stationText += key + "10:00:00\t1\t\t\t\t\t\t\t\r\n";
        }
        QFile hostList(host.filePath("261212.tmp"));
        hostList.open(QIODevice::WriteOnly);
        hostList.write(hostText);
        hostList.close();
        QFile stationList(station.filePath("temp/261212.tmp"));
        stationList.open(QIODevice::WriteOnly);
        stationList.write(stationText);
        stationList.close();
        // Real clock; the launcher and sound do nothing, so only the merge is timed.
        StationServices services{station.path(), [] { return QTime::currentTime(); },
                                 [](const QString &, const QString &) {}, [](const QString &) {}};
        HostFollower follower(services, LockWaiter::eventLoop());
        QElapsedTimer clock;
        clock.start();
        follower.mergeHostList(host.filePath("261212.tmp"));
        follower.mergeHostList(host.filePath("261212.tmp")); // the second read takes tickets away
        std::printf("merge of %d host lines, read twice: %.0f ms\n", count, clock.nsecsElapsed() / 1e6);
    }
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
    // 500 lines with zero-padded numbers "001" to "500", all issued at 09:00:00 and with every
    // later field empty. The text is pure ASCII, so Latin-1 bytes are exact.
    for (int number = 1; number <= 500; ++number)
        list.write(
            QStringLiteral("%1\t09:00:00\t\t\t\t\t\t\t\t\t\r\n").arg(number, 3, 10, QChar(u'0')).toLatin1());
    list.close();
    StationServices services{station.path(), [] { return QTime::currentTime(); },
                             [](const QString &, const QString &) {}, [](const QString &) {}};
    HostFollower follower(services, LockWaiter::eventLoop());
    // The station's settings and the follower both point at the host folder; the first tick then
    // does the merge, so the first report times only ticks where nothing changed.
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), SettingsPathOf(station.path()));
    follower.setCurrentHost(host.path());
    follower.hostFollowTick(); // the first merge
    report("host there, list unchanged", follower);
    // Removing the whole host folder lets the second report time ticks against a shared folder
    // that is gone.
    QDir(host.path()).removeRecursively();
    report("host folder vanished", follower);
    reportLongMerges();
    return 0;
}
