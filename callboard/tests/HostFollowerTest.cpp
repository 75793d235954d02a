// The station follows a ticket machine's lists in a folder standing in for its share.
#include "HostFollower.h"
#include "IniRedWrt.h"
#include "ListLines.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char *const kNow = "10:30:00";

// Sets a file's last-write time to the nanosecond.
void setWriteTime(const QString &path, qint64 seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

class HostFollowerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSetting("USER INFOMATION", "TODAY", "261212", settings);
        WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "1", settings);
        QDir(station.path()).mkpath("temp");
        QDir(host.path()).mkpath("temp");
        WriteSetting("USER INFOMATION", "TODAY", "261212", SettingsPathOf(host.path()));
    }
    HostFollower follower()
    {
        StationServices services{station.path(), [] { return QTime::fromString(kNow, "HH:mm:ss"); },
                                 [](const QString &, const QString &) {}, [](const QString &) {}};
        return HostFollower(services, LockWaiter{[] {}, [](int) {}});
    }
    QString setting(const char *section, const char *key) { return ReadSetting(section, key, settings); }
    QStringList talkFiles() const
    {
        return QDir(station.path()).entryList({"*.talk"}, QDir::Files, QDir::Name);
    }

    QTemporaryDir station;
    QTemporaryDir host;
    QString settings = SettingsPathOf(station.path());
    QString list = station.filePath("temp/261212.tmp");
    QString hostList = host.filePath("temp/261212.tmp");
};

TEST_F(HostFollowerTest, DoneTicketsComeInAsCalledAndUnmarkedOnesGo)
{
    // Four waiting, two called, three done at the machine (one of them held already).
    const QByteArray hostText =
        record("001", "09:00:00") + record("002", "09:01:00") + record("003", "09:02:00") +
        record("004", "09:03:00") + record("005", "09:04:00", "10:00:00", "1", "呼") +
        record("006", "09:05:00", "10:01:00", "2", "呼") +
        record("010", "09:10:00", "10:10:00", "1", "済", "10:12:00") +
        record("012", "10:15:00", "10:20:00", "2", "済", "10:22:00") +
        record("013", "10:16:00", "10:21:00", "3", "済", "10:23:00") + "short\tline\r\n";
    WriteBytes(hostList, hostText);
    const QByteArray held = record("010", "09:10:00", "10:11:00", "1", "呼");
    const QByteArray unmarked =
        record("005", "09:04:00", "09:59:00", "1", "呼"); // no longer done at the machine
    WriteBytes(list, held + unmarked);

    auto follow = follower();
    follow.setCurrentHost(host.path());
    EXPECT_EQ(follow.mergeHostList(hostList), HostFollower::MergeResult::Merged);
    EXPECT_EQ(ReadBytes(list), held + "012\t10:15:00\t10:30:00\t2\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n" +
                                   "013\t10:16:00\t10:30:00\t3\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "4");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "CALL SOUND"), "1");
    EXPECT_EQ(talkFiles(), (QStringList{"012.talk", "013.talk"}));
    EXPECT_EQ(setting("USER INFOMATION", "MLOCK"), "0");

    // The same list again: nothing added, nothing announced.
    WriteSetting("DISPLAY INFOMATION", "CALL SOUND", "", settings);
    QFile::remove(station.filePath("012.talk"));
    QFile::remove(station.filePath("013.talk"));
    const QByteArray before = ReadBytes(list);
    follow.mergeHostList(hostList);
    EXPECT_EQ(ReadBytes(list), before);
    EXPECT_EQ(setting("DISPLAY INFOMATION", "CALL SOUND"), "");
    EXPECT_TRUE(talkFiles().isEmpty());
}

TEST_F(HostFollowerTest, TickFollowsTheDayRoomsAndEveryChange)
{
    auto follow = follower();
    // Not linked: looked up every 5 s; a reachable host links at the next tick.
    EXPECT_EQ(follow.hostFollowTick(), HostFollower::kUnlinkedIntervalMs);
    WriteSetting("TABLE INFOMATION", "HOST", station.filePath("nowhere"), settings);
    EXPECT_EQ(follow.hostFollowTick(), 0);
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    EXPECT_EQ(follow.hostFollowTick(), HostFollower::kLinkedIntervalMs);
    EXPECT_EQ(follow.currentHost(), host.path());

    // A new day at the machine: the station follows.
    WriteSetting("USER INFOMATION", "TODAY", "261213", SettingsPathOf(host.path()));
    follow.hostFollowTick();
    EXPECT_EQ(setting("USER INFOMATION", "TODAY"), "261213");
    // A host file caught empty never empties the station's day key.
    WriteBytes(SettingsPathOf(host.path()), "");
    follow.hostFollowTick();
    EXPECT_EQ(setting("USER INFOMATION", "TODAY"), "261213");

    // Rooms: SHINSATSU 3 → lists _1 to _4; above 9 → ten lists.
    WriteBytes(SettingsPathOf(host.path()),
               "[USER INFOMATION]\r\nTODAY=261213\r\n[TASHIN INFOMATION]\r\nSHINSATSU=3\r\n");
    WriteBytes(host.filePath("temp/261213_4.tmp"), record("020", "09:00:00", "10:00:00", "4", "済"));
    WriteBytes(host.filePath("temp/261213_5.tmp"), record("021", "09:00:00", "10:00:00", "5", "済"));
    follow.hostFollowTick();
    EXPECT_EQ(ReadBytes(station.filePath("temp/261213.tmp")),
              "020\t09:00:00\t10:30:00\t4\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n");
    WriteBytes(SettingsPathOf(host.path()),
               "[USER INFOMATION]\r\nTODAY=261213\r\n[TASHIN INFOMATION]\r\nSHINSATSU=25\r\n");
    WriteBytes(host.filePath("temp/261213_10.tmp"), record("022", "09:00:00", "10:00:00", "10", "済"));
    WriteBytes(host.filePath("temp/261213_11.tmp"), record("023", "09:00:00", "10:00:00", "11", "済"));
    follow.hostFollowTick();
    const QByteArray rooms = ReadBytes(station.filePath("temp/261213.tmp"));
    EXPECT_TRUE(rooms.contains("021\t") && rooms.contains("022\t"));
    EXPECT_FALSE(rooms.contains("023\t")); // an eleventh room list is never looked at

    // Two changes within one second, the list the same size: the second is merged too.
    WriteBytes(SettingsPathOf(host.path()), "[USER INFOMATION]\r\nTODAY=261213\r\n");
    const QString single = host.filePath("temp/261213.tmp");
    WriteBytes(single, record("030", "09:00:00", "10:00:00", "1", "済"));
    setWriteTime(single, 1'800'000'000, 100'000'000);
    follow.hostFollowTick();
    WriteBytes(single, record("031", "09:00:00", "10:00:00", "1", "済"));
    setWriteTime(single, 1'800'000'000, 600'000'000);
    follow.hostFollowTick();
    EXPECT_TRUE(ReadBytes(station.filePath("temp/261213.tmp")).contains("031\t"));
}

TEST_F(HostFollowerTest, UnreadableHostListIsReadAgainAndAVanishedHostIsHarmless)
{
    auto follow = follower();
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    // A folder where the list should be: it cannot be read; the merge ends and releases
    // the lock, and the list is looked at again at the next tick.
    QDir(host.path()).mkpath("temp/261212.tmp");
    EXPECT_EQ(follow.mergeHostList(hostList), HostFollower::MergeResult::Unreadable);
    EXPECT_EQ(setting("USER INFOMATION", "MLOCK"), "0");
    follow.hostFollowTick();
    QDir(hostList).removeRecursively();
    WriteBytes(hostList, record("040", "09:00:00", "10:00:00", "1", "済"));
    follow.hostFollowTick();
    EXPECT_TRUE(ReadBytes(list).contains("040\t"));

    // The share goes away: the station stays linked and keeps its day (bench/host_ticks
    // measures how long such a tick takes).
    ASSERT_TRUE(QDir(host.path()).removeRecursively());
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_EQ(follow.hostFollowTick(), HostFollower::kLinkedIntervalMs);
    EXPECT_EQ(follow.currentHost(), host.path());
    EXPECT_EQ(setting("USER INFOMATION", "TODAY"), "261212");
}

} // namespace
