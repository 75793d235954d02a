// The station follows a ticket machine's lists in a folder standing in for its share.
#include "HostFollower.h"
#include "ListLines.h"
#include "TestFiles.h"
#include "Waiting.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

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
    const QByteArray taken = "012\t10:15:00\t10:30:00\t2\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n" +
                             "013\t10:16:00\t10:30:00\t3\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n";
    // A ticket is taken away only when a second read of the machine's list agrees.
    EXPECT_EQ(ReadBytes(list), held + unmarked + taken);
    EXPECT_EQ(follow.mergeHostList(hostList), HostFollower::MergeResult::Merged);
    EXPECT_EQ(ReadBytes(list), held + taken);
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
    EXPECT_NE(setting("USER INFOMATION", "MLOCK"), "1");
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

TEST_F(HostFollowerTest, TheDialogsLinkIsFollowedAtOnce)
{
    // The connection dialog of a running station writes HOST: another machine's folder is
    // followed and "連動解除" unlinks, without a restart.
    QTemporaryDir other;
    QDir(other.path()).mkpath("temp");
    WriteSetting("USER INFOMATION", "TODAY", "261212", SettingsPathOf(other.path()));
    auto follow = follower();
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    WriteBytes(hostList, record("001", "09:00:00") + record("002", "09:01:00", "10:00:00", "1", "済"));
    follow.hostFollowTick();
    EXPECT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "1");

    WriteSetting("TABLE INFOMATION", "HOST", other.path(), settings);
    follow.hostFollowTick();
    follow.hostFollowTick();
    EXPECT_EQ(follow.currentHost(), other.path());
    WriteBytes(other.filePath("temp/261212.tmp"), record("007", "09:00:00", "10:00:00", "1", "済"));
    WriteBytes(hostList, record("003", "09:00:00", "10:00:00", "1", "済"));
    follow.hostFollowTick();
    EXPECT_TRUE(ReadBytes(list).contains("007\t"));
    EXPECT_FALSE(ReadBytes(list).contains("003\t")); // the old machine is no longer followed

    WriteSetting("TABLE INFOMATION", "HOST", "", settings);
    EXPECT_EQ(follow.hostFollowTick(), HostFollower::kUnlinkedIntervalMs);
    EXPECT_TRUE(follow.currentHost().isEmpty());
    EXPECT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "0");
    WriteBytes(other.filePath("temp/261212.tmp"), record("008", "09:00:00", "10:00:00", "1", "済"));
    follow.hostFollowTick();
    EXPECT_FALSE(ReadBytes(list).contains("008\t"));
}

TEST_F(HostFollowerTest, HostDataNeverChoosesAPath)
{
    auto follow = follower();
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    // A talk request in the place of a link is written as a file of its own.
    const QString outside = station.filePath("outside.txt");
    WriteBytes(outside, "keep");
    ASSERT_TRUE(QFile::link(outside, station.filePath("011.talk")));
    WriteBytes(hostList, record("../x/pwned", "09:00:00", "10:00:00", "1", "済") +
                             record("011", "09:01:00", "10:00:00", "1", "済"));
    follow.hostFollowTick();
    EXPECT_EQ(ReadBytes(outside), "keep");
    EXPECT_FALSE(QFileInfo(station.filePath("011.talk")).isSymLink());
    EXPECT_EQ(ReadBytes(station.filePath("011.talk")), "011\r\n");
    EXPECT_FALSE(QDir(station.filePath("x")).exists());
    EXPECT_EQ(talkFiles(), QStringList{"011.talk"});

    // A day key of the machine that is not six digits is not taken.
    for (const char *today : {"../../etc/x", "2612", "26121a", "2612130"}) {
        WriteSetting("USER INFOMATION", "TODAY", today, SettingsPathOf(host.path()));
        follow.hostFollowTick();
        EXPECT_EQ(setting("USER INFOMATION", "TODAY"), "261212") << today;
    }
}

TEST_F(HostFollowerTest, ANumberWithABlankOrAnOddByteIsTakenInOnce)
{
    auto follow = follower();
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    QByteArray text =
        record(" 21", "09:00:00", "10:00:00", "1", "済") + record("0\x80"
                                                                  "2",
                                                                  "09:00:00", "10:00:00", "1", "済");
    for (int version = 0; version < 3; ++version) {
        text += record(QByteArray::number(100 + version).constData(), "09:00:00");
        WriteBytes(hostList, text);
        follow.hostFollowTick();
    }
    const QByteArray stored = ReadBytes(list);
    EXPECT_EQ(stored.count(" 21\t"), 1);
    EXPECT_EQ(stored.count("0\x80"
                           "2\t"),
              1);
    EXPECT_TRUE(talkFiles().isEmpty()); // neither is a number that may name a file
}

TEST_F(HostFollowerTest, AListCaughtHalfWrittenChangesNothing)
{
    auto follow = follower();
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    const QByteArray whole = record("001", "09:00:00") + record("002", "09:01:00") +
                             record("003", "09:02:00", "10:00:00", "1", "済");
    WriteBytes(hostList, whole);
    follow.hostFollowTick();
    const QByteArray merged = ReadBytes(list);
    ASSERT_TRUE(merged.contains("003\t"));
    ASSERT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "2");

    // The machine rewrites the list in place: emptied, then written line by line. No
    // moment of that removes the done ticket or shows fewer waiting.
    const QByteArray moments[] = {"", whole.left(whole.indexOf("003") + 20), whole.left(whole.size() - 2),
                                  whole};
    for (const QByteArray &moment : moments) {
        WriteBytes(hostList, moment);
        follow.hostFollowTick();
        EXPECT_EQ(ReadBytes(list), merged) << moment.size();
        EXPECT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "2") << moment.size();
    }
    // A list that stays empty is believed at the second read.
    WriteBytes(hostList, "");
    follow.hostFollowTick();
    follow.hostFollowTick();
    EXPECT_EQ(setting("DISPLAY INFOMATION", "MACH CONT"), "0");
}

TEST_F(HostFollowerTest, AFifoOrAHangingShareNeverFreezesTheStation)
{
    constexpr int kLimitMs = 300;
    StationServices services{station.path(), [] { return QTime::fromString(kNow, "HH:mm:ss"); },
                             [](const QString &, const QString &) {}, [](const QString &) {}};
    int pumped = 0;
    HostFollower follow(services, LockWaiter{[&pumped] { ++pumped; }, [](int ms) { QThread::msleep(ms); }},
                        kLimitMs);
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    follow.hostFollowTick();
    // A FIFO where the list should be: a blocking open would never return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(hostList).constData(), 0644), 0);
    // Both return (a blocked open would hang the test here).
    EXPECT_EQ(follow.mergeHostList(hostList), HostFollower::MergeResult::Unreadable);
    follow.hostFollowTick();
    EXPECT_NE(setting("USER INFOMATION", "MLOCK"), "1");

    // An access that hangs in the kernel (a stalled share) is given up after the bound,
    // the station's events run meanwhile, and the next access does not wait again.
    ShareReader share(LockWaiter{[&pumped] { ++pumped; }, [](int ms) { QThread::msleep(ms); }}, kLimitMs);
    const QByteArray fifo = QFile::encodeName(hostList);
    pumped = 0;
    const auto hanging = share.run([fifo] {
        const int fd = ::open(fifo.constData(), O_RDONLY); // blocks until a writer comes
        ::close(fd);
        return ShareReader::Answer{ShareReader::Outcome::Ok, {}, {}};
    });
    EXPECT_EQ(hanging.outcome, ShareReader::Outcome::TimedOut);
    EXPECT_GT(pumped, 0);
    EXPECT_EQ(share.read(SettingsPathOf(host.path())).outcome, ShareReader::Outcome::TimedOut);
    // The share comes back: the hung access returns and reads work again.
    const int writer = ::open(fifo.constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ::close(writer);
    ShareReader::Answer answer;
    EXPECT_TRUE(WaitUntil(
        [&] {
            answer = share.read(SettingsPathOf(host.path()));
            return answer.outcome == ShareReader::Outcome::Ok;
        },
        kHungTestMs));
    EXPECT_TRUE(answer.bytes.contains("261212"));
}

} // namespace
