/*
 * Tests the day's reception list, a tab-separated file of ticket records named after the TODAY
 * setting, and the settings keys that lock it between programs. Each test starts with a temporary
 * folder holding a settings file with TODAY=261212 and a three-ticket list, then reads, rewrites,
 * appends or stores records and compares the exact bytes left on disk. The lock tests drive
 * ListLock through the SLOCK, PLOCK and MLOCK keys. SingleInstance objects stand for a running
 * notifier or station, and LockWaiter callbacks count the pauses in place of sleeping, so every
 * wait ends at once.
 */
#include "daylist/ReceptionList.h"
#include "TestFiles.h"
#include "daylist/ListLock.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three tickets of a day: 001 called, 002 waiting, a short line the machine left,
// and 003 waiting with an extra field.
QByteArray dayList()
{
    // Fields are tab-separated, eleven per record with CRLF: number, issued time, called time, an
    // empty field, the status mark in the fifth, the ticket code in the ninth. "broken\tline" has
    // only two fields, and 003 carries a twelfth.
    return "001\t09:00:00\t09:05:00\t\t" + Sjis("呼") +
           "\t\t\t\t\t\t\r\n"
           "002\t09:01:00\t\t\t\t\t\t\t901234\t\t\r\n"
           "broken\tline\r\n"
           "003\t09:02:00\t\t\t\t\t\t\t\t\textra\t\r\n";
}

// SetUp writes TODAY=261212, so TodayListPath(folder) resolves to the same file as list.
class ReceptionListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSetting("USER INFOMATION", "TODAY", "261212", settings);
        WriteBytes(folder.filePath("temp/261212.tmp"), dayList());
    }
    // Declared before settings and list because their initializers read its path; reordering would
    // build them from an unconstructed folder.
    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QString list = folder.filePath("temp/261212.tmp");
};

TEST_F(ReceptionListTest, MachineTicketLineLayout)
{
    // A new record holds only number and issued time; toLine pads it to eleven fields, ten tabs,
    // and ends it with CRLF.
    ListRecord ticket("007", "09:15:02");
    EXPECT_EQ(ticket.toLine(), "007\t09:15:02\t\t\t\t\t\t\t\t\t\r\n");
}

TEST_F(ReceptionListTest, PathFollowsTheDayKeyAndFolderCase)
{
    EXPECT_EQ(TodayListPath(folder.path()), list);
    WriteSetting("USER INFOMATION", "TODAY", "261213", settings);
    // After the folder becomes "Temp" and a file "261213.TMP" exists, the returned path keeps the
    // spelling found on disk instead of the lower-case one.
    QDir(folder.path()).rename("temp", "Temp");
    WriteBytes(folder.filePath("Temp/261213.TMP"), "");
    EXPECT_EQ(TodayListPath(folder.path()), folder.filePath("Temp/261213.TMP"));
}

TEST_F(ReceptionListTest, ReadersSkipShortLines)
{
    // The two-field line is skipped rather than read as a record, while 003's extra field does not
    // stop it being read, which leaves three records; a missing file yields an empty list.
    const QList<ListRecord> records = ReadListRecords(list);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].trimmed(ListRecord::Status), StatusMark::Called);
    EXPECT_EQ(records[1].trimmed(ListRecord::TicketCode), "901234");
    // 003 has neither a called time nor a status mark.
    EXPECT_TRUE(records[2].isWaiting());
    EXPECT_TRUE(ReadListRecords(folder.filePath("temp/missing.tmp")).isEmpty());
}

// One rewrite: starting bytes, the number and issued time that key the record, whether the
// callback asks for removal, and the expected result and bytes.
struct RewriteCase
{
    const char *name;
    QByteArray before;
    const char *number;
    const char *issuedAt;
    bool remove;
    RewriteResult result;
    QByteArray after;
};

TEST_F(ReceptionListTest, RewriteKeepsEveryOtherByte)
{
    const QByteArray called = Sjis("呼");
    // Every case expects only the keyed line to change. A rewritten record is written back as
    // eleven fields with CRLF, a short line under the key or the key inside another field gives
    // NotFound, and the file keeps its bytes.
    const RewriteCase cases[] = {
        {"record in the middle", dayList(), "002", "09:01:00", false, RewriteResult::Stored,
         QByteArray(dayList()).replace("002\t09:01:00\t\t\t\t",
                                       "002\t09:01:00\t10:00:00\t\t" + called + "\t")},
        {"extra fields are dropped", dayList(), "003", "09:02:00", false, RewriteResult::Stored,
         QByteArray(dayList()).replace("003\t09:02:00\t\t\t\t\t\t\t\t\textra\t\r\n",
                                       "003\t09:02:00\t10:00:00\t\t" + called + "\t\t\t\t\t\t\r\n")},
        {"last line without line end", "x\r\n004\t09:03:00\t\t\t\t\t\t\t\t\t", "004", "09:03:00", false,
         RewriteResult::Stored, "x\r\n004\t09:03:00\t10:00:00\t\t" + called + "\t\t\t\t\t\t\r\n"},
        {"removal joins the neighbours", dayList(), "002", "09:01:00", true, RewriteResult::Stored,
         QByteArray(dayList()).replace("002\t09:01:00\t\t\t\t\t\t\t901234\t\t\r\n", "")},
        {"short line under the key is left alone", "005\t09:04:00\tonly\r\n", "005", "09:04:00", false,
         RewriteResult::NotFound, "005\t09:04:00\tonly\r\n"},
        {"key inside another field is not a record", "x\t005\t09:04:00\t\t\t\t\t\t\t\t\r\n", "005",
         "09:04:00", false, RewriteResult::NotFound, "x\t005\t09:04:00\t\t\t\t\t\t\t\t\r\n"},
    };
    // Each case first resets the whole file, so no case sees the previous one's change.
    for (const RewriteCase &c : cases) {
        WriteBytes(list, c.before);
        const auto result =
            RewriteRecord(list, ListRecord::keyText(c.number, c.issuedAt), [&](ListRecord &record) {
                record.setField(ListRecord::CalledAt, "10:00:00");
                record.setField(ListRecord::Status, StatusMark::Called);
                // Returning false removes the record, so the lines before and after it become
                // neighbours.
                return !c.remove;
            });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(ReadBytes(list), c.after) << c.name;
    }
    // A missing list gives ListMissing; the lock test below shows no file is created in its place.
    EXPECT_EQ(RewriteRecord(folder.filePath("temp/missing.tmp"), "001\t", [](ListRecord &) { return true; }),
              RewriteResult::ListMissing);
}

// loaded is what the caller read before changing it; onDiskAtStore is what stands in the file when
// the change is stored.
struct CarryCase
{
    const char *name;
    QByteArray loaded;
    QByteArray onDiskAtStore; // what the file holds when the new list is stored
    StoreResult result;
    QByteArray after;
};

TEST(RewriteRecordsTest, EveryRecordIsHandedOverAndOtherLinesStayAsTheyAre)
{
    const QByteArray text = "012\t10:00:00\t\t\t\t\t\t\t\t\t\r\n"
                            "a line that is no record\n"
                            "013\t10:01:00\t\t\t\t\t\t\t\t\t\r\n"
                            "half";
    QStringList seen;
    // Only lines that parse as records reach the callback. The LF-only line and the unterminated
    // "half" pass through byte for byte, and only the second record, whose fifth-index field gets
    // the address, is written anew.
    const QByteArray rewritten = RewriteRecords(text, [&](ListRecord &record) {
        seen << record.trimmed(ListRecord::Number);
        if (seen.size() == 2)
            record.setField(ListRecord::MailAddress, QStringLiteral("a@b.jp"));
    });
    EXPECT_EQ(seen, (QStringList{"012", "013"}));
    EXPECT_EQ(rewritten, "012\t10:00:00\t\t\t\t\t\t\t\t\t\r\n"
                         "a line that is no record\n"
                         "013\t10:01:00\t\t\t\ta@b.jp\t\t\t\t\t\r\n"
                         "half");
    // A callback that changes nothing gives back the input unchanged.
    EXPECT_EQ(RewriteRecords(text, [](ListRecord &) {}), text);
}

// The store goes ahead only if the file still begins with exactly what was loaded. Bytes appended
// after it are kept behind the new content: loaded one, disk one+two+three gives
// oneCalled+two+three. Anything else gives ChangedMeanwhile and leaves the file alone.
TEST_F(ReceptionListTest, TicketsAppendedSinceTheLoadAreCarriedOver)
{
    const QByteArray one = "001\t09:00:00\t\t\t\t\t\t\t\t\t\r\n";
    const QByteArray oneCalled = "001\t09:00:00\t10:00:00\t\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n";
    const QByteArray two = "002\t09:01:00\t\t\t\t\t\t\t\t\t\r\n";
    const QByteArray three = "003\t09:02:00\t\t\t\t\t\t\t\t\t\r\n";
    const CarryCase cases[] = {
        {"nothing appended", one, one, StoreResult::Stored, oneCalled},
        {"two tickets appended", one, one + two + three, StoreResult::Stored, oneCalled + two + three},
        {"list created meanwhile", "", two, StoreResult::Stored, oneCalled + two},
        {"rewritten by somebody else", one, two, StoreResult::ChangedMeanwhile, two},
        {"shrunk meanwhile", one + two, one, StoreResult::ChangedMeanwhile, one},
        {"loaded in the middle of a line", one + "002\t09:0", one + two, StoreResult::ChangedMeanwhile,
         one + two},
    };
    for (const CarryCase &c : cases) {
        QFile::remove(list);
        if (!c.onDiskAtStore.isEmpty() || !c.loaded.isEmpty())
            WriteBytes(list, c.onDiskAtStore);
        EXPECT_EQ(StoreChangedList(list, c.loaded, oneCalled), c.result) << c.name;
        EXPECT_EQ(ReadBytes(list), c.after) << c.name;
    }
}

TEST_F(ReceptionListTest, UpdateRedoesAChangeOnAListRewrittenMeanwhile)
{
    const QByteArray one = "001\t09:00:00\t\t\t\t\t\t\t\t\t\r\n";
    const QByteArray two = "002\t09:01:00\t\t\t\t\t\t\t\t\t\r\n";
    WriteBytes(list, one);
    QList<QByteArray> seen;
    const auto result =
        UpdateList(list, MissingList::IsAnError, [&](const QByteArray &loaded) -> std::optional<QByteArray> {
            seen << loaded;
            if (seen.size() == 1)
                WriteBytes(list, two); // another party rewrites the list under the change
            return loaded + "x\r\n";
        });
    EXPECT_EQ(result, UpdateResult::Stored);
    EXPECT_EQ(seen, (QList<QByteArray>{one, two}));
    EXPECT_EQ(ReadBytes(list), two + "x\r\n");
}

TEST_F(ReceptionListTest, LinkedListStaysALink)
{
    QDir(folder.path()).mkdir("share");
    const QString target = folder.filePath("share/261212.tmp");
    WriteBytes(target, dayList());
    QFile::remove(list);
    ASSERT_TRUE(QFile::link(target, list));
    // Writing through a symbolic link changes the target file and keeps the link, instead of
    // replacing it with a plain file.
    EXPECT_EQ(RewriteRecord(list, "002\t09:01:00\t", [](ListRecord &) { return false; }),
              RewriteResult::Stored);
    EXPECT_TRUE(QFileInfo(list).isSymLink());
    EXPECT_EQ(ReadBytes(target),
              QByteArray(dayList()).replace("002\t09:01:00\t\t\t\t\t\t\t901234\t\t\r\n", ""));
}

TEST_F(ReceptionListTest, AppendAddsOneLine)
{
    ListRecord record("012", "10:00:00");
    record.setField(ListRecord::Status, StatusMark::Called);
    // Tab, CR and LF in a value are each stored as a space, giving "+ 65  ", so the value stays
    // inside one field of one line.
    record.setField(ListRecord::TicketCode, "+\t65\r\n"); // cannot split the record
    const QByteArray line = "012\t10:00:00\t\t\t" + Sjis("呼") + "\t\t\t\t+ 65  \t\t\r\n";
    ASSERT_TRUE(AppendRecord(list, record));
    EXPECT_EQ(ReadBytes(list), dayList() + line);

    // When the last line lacks its line end, CRLF is added before the new record so the two do not
    // merge.
    WriteBytes(list, "001\t09:00:00\t\t\t\t\t\t\t\t\t"); // last line without line end
    ASSERT_TRUE(AppendRecord(list, record));
    EXPECT_EQ(ReadBytes(list), "001\t09:00:00\t\t\t\t\t\t\t\t\t\r\n" + line);
}

// Lock keys as (SLOCK, PLOCK) → does the skip policy take "MLOCK"?
TEST_F(ReceptionListTest, SkipPolicy)
{
    struct Case
    {
        const char *notifier;
        const char *pad;
        bool taken;
    };
    // The running "notifier" instance makes SLOCK count. Only "1" in SLOCK or PLOCK makes
    // takeOrSkip give up; "0", empty and "abc" do not.
    SingleInstance notifier(folder.path(), "notifier"); // the owner of SLOCK runs
    for (const Case &c : {Case{"0", "", true}, Case{"1", "", false}, Case{"0", "1", false},
                          Case{"", "0", true}, Case{"abc", "", true}}) {
        WriteSetting("USER INFOMATION", "SLOCK", c.notifier, settings);
        WriteSetting("USER INFOMATION", "PLOCK", c.pad, settings);
        {
            auto lock = ListLock::takeOrSkip(settings);
            EXPECT_EQ(lock.has_value(), c.taken) << c.notifier << "/" << c.pad;
            EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), c.taken ? "1" : "0");
        }
        EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
    }
}

// PLOCK stays "1", so the wait never sees the locks free: 40 polls with 200 ms pauses, about 8
// seconds without the stub, and then MLOCK is taken anyway.
TEST_F(ReceptionListTest, BoundedWaitGivesUpAfterFortyPolls)
{
    WriteSetting("USER INFOMATION", "PLOCK", "1", settings);
    int sleeps = 0, events = 0;
    const LockWaiter waiter{[&] { ++events; },
                            [&](int ms) {
                                EXPECT_EQ(ms, 200);
                                ++sleeps;
                            }};
    {
        ListLock lock = ListLock::takeAfterBoundedWait(settings, waiter);
        EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "1");
    }
    EXPECT_EQ(sleeps, 40);
    EXPECT_EQ(events, 40);
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
}

TEST_F(ReceptionListTest, BoundedWaitStopsWhenTheLocksAreFree)
{
    SingleInstance notifier(folder.path(), "notifier");
    WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
    int sleeps = 0;
    const LockWaiter waiter{[] {},
                            [&](int) {
                                // SLOCK clears during the third pause, so the next poll finds the
                                // locks free and the wait ends there.
                                if (++sleeps == 3)
                                    WriteSetting("USER INFOMATION", "SLOCK", "0", settings);
                            }};
    ListLock lock = ListLock::takeAfterBoundedWait(settings, waiter);
    EXPECT_EQ(sleeps, 3);
}

TEST_F(ReceptionListTest, NotifierWaitsForTheStationAndThePad)
{
    // The running "callboard" instance makes MLOCK count, so the notifier waits until MLOCK clears
    // at the fifth pause, then holds SLOCK=1 until the block ends.
    SingleInstance station(folder.path(), "callboard");
    WriteSetting("USER INFOMATION", "MLOCK", "1", settings);
    int sleeps = 0;
    const LockWaiter waiter{[] {},
                            [&](int) {
                                if (++sleeps == 5)
                                    WriteSetting("USER INFOMATION", "MLOCK", "0", settings);
                            }};
    {
        const auto lock = ListLock::takeAfterWait(settings, waiter);
        ASSERT_TRUE(lock.has_value());
        EXPECT_EQ(ReadSetting("USER INFOMATION", "SLOCK", settings), "1");
    }
    EXPECT_EQ(sleeps, 5);
    EXPECT_EQ(ReadSetting("USER INFOMATION", "SLOCK", settings), "0");
}

TEST_F(ReceptionListTest, KeysLeftByAKilledStationOrNotifierAreFree)
{
    // SLOCK and MLOCK count only while their program runs: one that was killed leaves its key
    // set, and nobody may wait for it for ever.
    WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
    WriteSetting("USER INFOMATION", "MLOCK", "1", settings);
    EXPECT_FALSE(IsLockHeld(settings, LockKey::Notifier));
    EXPECT_FALSE(IsLockHeld(settings, LockKey::Station));
    int sleeps = 0;
    const LockWaiter waiter{[] {}, [&](int) { ++sleeps; }};
    EXPECT_TRUE(ListLock::takeOrSkip(settings).has_value());
    // The returned lock is a temporary, released at the end of this statement.
    ListLock::takeAfterWait(settings, waiter);
    EXPECT_EQ(sleeps, 0);
    {
        // With both programs running, the same key values count as held. After the block, SLOCK
        // still reads "1" but is free again because its owner is gone.
        SingleInstance notifier(folder.path(), "notifier");
        SingleInstance station(folder.path(), "callboard");
        WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
        WriteSetting("USER INFOMATION", "MLOCK", "1", settings);
        EXPECT_TRUE(IsLockHeld(settings, LockKey::Notifier));
        EXPECT_TRUE(IsLockHeld(settings, LockKey::Station));
    }
    EXPECT_FALSE(IsLockHeld(settings, LockKey::Notifier));
}

TEST_F(ReceptionListTest, PadMarkerIsReleasedAsEmpty)
{
    {
        ListLock marker = ListLock::markPadRun(settings);
        EXPECT_EQ(ReadSetting("USER INFOMATION", "PLOCK", settings), "1");
        EXPECT_TRUE(IsLockHeld(settings, LockKey::Pad));
    }
    // Release writes PLOCK as an empty value rather than "0", reusing the key's one line; an empty
    // PLOCK counts as free.
    EXPECT_EQ(ReadBytes(settings).count("PLOCK=\r\n"), 1);
    EXPECT_FALSE(IsLockHeld(settings, LockKey::Pad));
}

TEST_F(ReceptionListTest, StationLockIsReleasedWhenTheListIsMissing)
{
    QFile::remove(list);
    {
        // The lock is taken first, and it must still be released when the rewrite finds no list.
        auto lock = ListLock::takeOrSkip(settings);
        ASSERT_TRUE(lock);
        EXPECT_EQ(RewriteRecord(TodayListPath(folder.path()), "001\t", [](ListRecord &) { return true; }),
                  RewriteResult::ListMissing);
    }
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
    EXPECT_FALSE(QFile::exists(list)); // nothing was stored in its place
}

} // namespace
