/*
 * Tests CallOperations from end to end in a temporary installation folder. Codes waiting in
 * hkcode.tmp are applied to the day list temp/261212.tmp, talk requests and CALL SOUND follow the
 * calls, and the hand-over files are cleared. A fixed clock and callbacks that record launches and
 * plays make each result exact. Further cases cover foreign locks, a list that cannot be read or
 * stored, huge junk input, one announcement per batch, crashes at armed fault points, and two
 * writers handing over codes at once.
 */
#include "CallOperations.h"
#include "ListLines.h"
#include "TestFiles.h"
#include "daylist/ReceptionList.h"
#include "diagnostics/FaultPoint.h"
#include "exchange/HandOverFile.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The only time any operation sees. Records that are called, completed or added during a batch
// carry it, so each expected line can be built in advance.
const char *const kNow = "10:00:00";

class CallOperationsTest : public testing::Test
{
protected:
    // The day key 261212 names the list temp/261212.tmp, which is why "temp" is created. FTP BACK
    // is set so that the state-table test can check that applying a batch empties it.
    void SetUp() override
    {
        WriteSetting("USER INFOMATION", "TODAY", "261212", settings);
        WriteSetting("FTP INFOMATION", "FTP BACK", "09:00:00", settings);
        QDir(folder.path()).mkdir("temp");
    }

    // A fresh CallOperations on each call. Its clock always answers kNow, its launcher records
    // "program switch" in launched, and its player records the played file's name in played. No
    // program or sound is really started.
    CallOperations operations()
    {
        return CallOperations({folder.path(), [] { return QTime::fromString(kNow, "HH:mm:ss"); },
                               [this](const QString &program, const QString &switchText) {
                                   launched << program + ' ' + switchText;
                               },
                               [this](const QString &path) { played << QFileInfo(path).fileName(); }});
    }

    // The names are sorted, so comparing them with a case's expected list does not depend on
    // directory order.
    QStringList talkFiles() const
    {
        return QDir(folder.path()).entryList({"*.talk"}, QDir::Files, QDir::Name);
    }

    // folder must stay declared first: settings and list are initialised from its path in
    // declaration order.
    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QString list = folder.filePath("temp/261212.tmp");
    QStringList launched;
    QStringList played;
};

// One row of the state table: the list before the batch, the codes handed over, the list expected
// after, and the talk files expected. name labels any failure.
struct BatchCase
{
    const char *name;
    QByteArray before;
    QByteArray codes;
    QByteArray after;
    QStringList talks;
};

TEST_F(CallOperationsTest, AppliesCodesAsTheStateTableSays)
{
    // Many rows reuse w12, a waiting 012 whose fourth field holds 3. The expected records show
    // that field emptied once a code touches the record. other must come through untouched.
    const QByteArray w12 = record("012", "09:10:00", "", "3");
    const QByteArray other = record("013", "09:11:00");
    const BatchCase cases[] = {
        {"call-only calls a waiting ticket",
         w12 + other,
         "A0012736565B\r\n",
         record("012", "09:10:00", kNow, "", "呼") + other,
         {"012.talk"}},
        {"call-only calls a called ticket again",
         record("012", "09:10:00", "09:30:00", "2", "呼"),
         "A0012736565B\r\n",
         record("012", "09:10:00", kNow, "", "呼"),
         {"012.talk"}},
        {"call-only adds a record after a completed one",
         record("012", "09:10:00", "09:30:00", "2", "済", "09:40:00"),
         "A0012736565B\r\n",
         record("012", "09:10:00", "09:30:00", "", "済", "09:40:00") +
             record("012", kNow, kNow, "0", "呼", "", "736565"),
         {"012.talk"}},
        {"common calls a waiting ticket",
         w12,
         "A0012901234B\r\n",
         record("012", "09:10:00", kNow, "", "呼"),
         {"012.talk"}},
        {"common completes a called ticket",
         record("012", "09:10:00", "09:30:00", "", "呼"),
         "A0012901234B\r\n",
         record("012", "09:10:00", "09:30:00", "", "済", kNow),
         {}},
        {"common leaves a completed ticket and adds nothing",
         record("012", "09:10:00", "09:30:00", "4", "済", "09:40:00"),
         "A0012901234B\r\n",
         record("012", "09:10:00", "09:30:00", "", "済", "09:40:00"),
         {}},
        {"common completes a marked ticket and goes on",
         record("012", "09:10:00", "", "", "呼") + w12,
         "A0012901234B\r\n",
         record("012", "09:10:00", "", "", "済", kNow) + record("012", "09:10:00", kNow, "", "呼"),
         {"012.talk"}},
        {"complete-only completes a waiting ticket at once",
         w12,
         "A0012836565B\r\n",
         record("012", "09:10:00", kNow, "", "済", kNow),
         {}},
        {"add-and-call adds even while the ticket waits",
         w12,
         "A0012+36565B\r\n",
         record("012", "09:10:00") + record("012", kNow, kNow, "0", "呼", "", "+36565"),
         {"012.talk"}},
        {"call then complete in one batch",
         w12,
         "A0012736565B\r\nA0012836565B\r\n",
         record("012", "09:10:00", kNow, "", "済", kNow),
         {"012.talk"}},
        {"second record called when the first is completed",
         record("012", "08:00:00", "08:10:00", "", "済", "08:20:00") + w12,
         "A0012736565B\r\n",
         record("012", "08:00:00", "08:10:00", "", "済", "08:20:00") +
             record("012", "09:10:00", kNow, "", "呼"),
         {"012.talk"}},
        {"common code of a ticket not in the list adds nothing", "", "A0042093015B\r\n", "", {}},
        {"wrong lengths and no-operation codes skipped, the rest applied",
         w12,
         "A001273656B\r\nA00127365650B\r\nA0012636565B\r\nA0XYZ736565B\r\n\xff\xfe\r\nA0012736565B\r\n",
         record("012", "09:10:00", kNow, "", "呼"),
         {"012.talk"}},
        {"hit inside another field is no record",
         "001\t012\t\t\t\t\t\t\t\t\t\r\n",
         "A0012836565B\r\n",
         "001\t012\t\t\t\t\t\t\t\t\t\r\n",
         {}},
        {"last line without line end keeps its own line",
         QByteArray("013\t09:11:00\t\t\t\t\t\t\t\t\t"),
         "A0012736565B\r\n",
         "013\t09:11:00\t\t\t\t\t\t\t\t\t\r\n" + record("012", kNow, kNow, "0", "呼", "", "736565"),
         {"012.talk"}},
    };
    // Each row starts clean: earlier talk files are removed, TALK SELECT is on and CALL SOUND is
    // blank. So a CALL SOUND of 1 afterwards can only come from this row's batch.
    for (const BatchCase &c : cases) {
        for (const QString &talk : talkFiles())
            QFile::remove(folder.filePath(talk));
        WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "1", settings);
        WriteSetting("DISPLAY INFOMATION", "CALL SOUND", "", settings);
        WriteBytes(list, c.before);
        WriteBytes(folder.filePath("hkcode.tmp"), c.codes);

        // Whatever the codes did, every row must report Applied, leave neither hkcode.tmp nor
        // hkcode.taken, return MLOCK to 0 and leave FTP BACK empty. CALL SOUND must be 1 exactly
        // when a talk file is expected.
        EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::Applied) << c.name;
        EXPECT_EQ(ReadBytes(list), c.after) << c.name;
        EXPECT_EQ(talkFiles(), c.talks) << c.name;
        EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "CALL SOUND", settings), c.talks.isEmpty() ? "" : "1")
            << c.name;
        EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.tmp"))) << c.name;
        EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.taken"))) << c.name;
        EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0") << c.name;
        EXPECT_EQ(ReadSetting("FTP INFOMATION", "FTP BACK", settings), "") << c.name;
    }
}

TEST_F(CallOperationsTest, TicketFormAddsWithTheIssueTime)
{
    WriteBytes(list, record("042", "09:30:15"));
    WriteBytes(folder.filePath("hkcode.tmp"), "A0042093015B\r\nA0042+93015B\r\n");
    operations().applyPendingOperations();
    // The common code calls the waiting ticket; the add-and-call line adds one with the
    // current time, because only ticket forms carry a time.
    EXPECT_EQ(ReadBytes(list),
              record("042", "09:30:15", kNow, "", "呼") + record("042", kNow, kNow, "0", "呼", "", "+93015"));
}

// The request holds the number in code page 932 and then CR LF. For digits that is the same bytes
// as ASCII.
TEST_F(CallOperationsTest, TalkRequestHoldsTheNumber)
{
    WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "1", settings);
    WriteBytes(list, record("012", "09:10:00"));
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\n");
    operations().applyPendingOperations();
    EXPECT_EQ(ReadBytes(folder.filePath("012.talk")), "012\r\n");
}

TEST_F(CallOperationsTest, ForeignLocksLeaveEverythingAlone)
{
    const QByteArray before = record("012", "09:10:00");
    SingleInstance notifier(folder.path(), "notifier"); // the owner of SLOCK runs
    // While SLOCK or PLOCK is 1, the batch is LockedOut. The list, the waiting code and MLOCK all
    // stay as they were.
    for (const char *key : {"SLOCK", "PLOCK"}) {
        WriteSetting("USER INFOMATION", key, "1", settings);
        WriteBytes(list, before);
        WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\n");
        EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::LockedOut) << key;
        EXPECT_EQ(ReadBytes(list), before) << key;
        EXPECT_EQ(ReadBytes(folder.filePath("hkcode.tmp")), "A0012736565B\r\n") << key;
        EXPECT_NE(ReadSetting("USER INFOMATION", "MLOCK", settings), "1") << key;
        // Each lock is freed before the next key is tried. PLOCK is blanked and SLOCK set to 0, so
        // the final apply shows that both values count as free.
        WriteSetting("USER INFOMATION", key, key == QByteArray("PLOCK") ? "" : "0", settings);
    }
    // Once the locks are free the waiting code is applied.
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::Applied);
    EXPECT_EQ(ReadBytes(list), record("012", "09:10:00", kNow, "", "呼"));
}

TEST_F(CallOperationsTest, UnreadableListIsNeverOverwritten)
{
    QDir(folder.path()).mkpath("temp/261212.tmp"); // a folder where the list should be
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\n");
    // A folder in the list's place makes the list unreadable. The code then stays in hkcode.tmp,
    // and MLOCK goes back to 0.
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::ListUnavailable);
    EXPECT_EQ(ReadBytes(folder.filePath("hkcode.tmp")), "A0012736565B\r\n");
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");

    WriteSetting("USER INFOMATION", "TODAY", "", settings); // no day key: no list at all
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::ListUnavailable);
    EXPECT_TRUE(QFile::exists(folder.filePath("hkcode.tmp")));
}

TEST_F(CallOperationsTest, CodesWaitWhileTheListCannotBeStored)
{
    WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "1", settings);
    QDir(folder.filePath("temp")).removeRecursively(); // nowhere to store the list
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\n");
    // Here, unlike the unreadable case, the codes have already moved to hkcode.taken. No talk
    // request is written, because nothing was stored.
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::ListUnavailable);
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
    EXPECT_TRUE(QFile::exists(folder.filePath("hkcode.taken")));
    EXPECT_TRUE(talkFiles().isEmpty());

    // A code typed meanwhile waits behind the taken one; both are applied in order.
    QDir(folder.path()).mkdir("temp");
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012836565B\r\n");
    // Each apply handles one batch. The first takes the old hkcode.taken: its call-only code adds
    // a new 012 record, since the list did not exist. The second applies the newer code, which
    // completes that record. The third finds nothing.
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::Applied);
    EXPECT_EQ(ReadBytes(list), record("012", kNow, kNow, "0", "呼", "", "736565"));
    EXPECT_EQ(talkFiles(), QStringList{"012.talk"});
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::Applied);
    EXPECT_EQ(ReadBytes(list), record("012", kNow, kNow, "", "済", kNow, "736565"));
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::NothingPending);
}

TEST_F(CallOperationsTest, HugeFileOfJunkStillAppliesItsCodes)
{
    // Over 50 MiB of lines too long to be codes, holding NUL and non-ASCII bytes. The batch must
    // still apply the one valid code at the end and release MLOCK.
    QByteArray junk;
    const char raw[] = "\x82\xa0\x00\xff junk line that is far too long for a code\r\n";
    const QByteArray line(raw, sizeof raw - 1);
    while (junk.size() < 50 * 1024 * 1024)
        junk += line;
    // The 1 MiB run of x ends with a bare LF, so the valid code that follows still sits on a line
    // of its own.
    junk += QByteArray(1 << 20, 'x') + "\nA0012736565B\r\n";
    WriteBytes(list, record("012", "09:10:00"));
    WriteBytes(folder.filePath("hkcode.tmp"), junk);
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::Applied);
    EXPECT_EQ(ReadBytes(list), record("012", "09:10:00", kNow, "", "呼"));
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
}

TEST_F(CallOperationsTest, OneAnnouncementPerBatch)
{
    struct Case
    {
        const char *talkSelect;
        bool chimePresent;
        QStringList launched;
        QStringList played;
    };
    // CALL SOUND is set to 1 before each case. With TALK SELECT 1, voicer is launched with -zorv.
    // With 0, chime.wav is played if it exists, and nothing happens if it does not. Every case
    // must end with CALL SOUND cleared.
    const Case cases[] = {
        {"1", true, {"voicer -zorv"}, {}},
        {"0", true, {}, {"chime.wav"}},
        {"0", false, {}, {}},
    };
    for (const Case &c : cases) {
        launched.clear();
        played.clear();
        QFile::remove(folder.filePath("chime.wav"));
        if (c.chimePresent)
            WriteBytes(folder.filePath("chime.wav"), "RIFF");
        WriteSetting("DISPLAY INFOMATION", "TALK SELECT", c.talkSelect, settings);
        WriteSetting("DISPLAY INFOMATION", "CALL SOUND", "1", settings);
        // The same object announces twice. The second call must find the flag already cleared and
        // do nothing.
        auto station = operations();
        station.announcePendingCall();
        station.announcePendingCall(); // nothing pending any more
        EXPECT_EQ(launched, c.launched) << c.talkSelect;
        EXPECT_EQ(played, c.played) << c.talkSelect;
        EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "CALL SOUND", settings), "");
    }
}

struct CrashCase
{
    const char *step;         // where the station dies
    bool machineAppendsAfter; // the ticket machine appends a ticket before the next start
};

TEST_F(CallOperationsTest, BatchCutShortByACrashIsAppliedOnce)
{
    // A common code calls a waiting ticket; applied twice it would complete it.
    const QByteArray waiting = record("012", "09:10:00");
    const QByteArray called = record("012", "09:10:00", kNow, "", "呼");
    const QByteArray appended = record("013", "09:12:00");
    // The station is killed at each named fault point. Some rows let the ticket machine append a
    // record before the restart, and recovery must keep that record.
    const CrashCase cases[] = {
        {"replace-temporary-open", false}, {"batch-noted", false}, {"batch-noted", true},
        {"batch-stored", false},           {"batch-stored", true}, {"batch-taken-removed", false},
    };
    for (const CrashCase &c : cases) {
        WriteBytes(list, waiting);
        WriteBytes(folder.filePath("hkcode.tmp"), "A0012901234B\r\n");
        // EXPECT_EXIT runs the block in a child process. The armed point must kill it with
        // SIGKILL; reaching _Exit(0) would fail the row.
        EXPECT_EXIT(
            {
                ArmFaultPoint(c.step);
                operations().applyPendingOperations();
                std::_Exit(0);
            },
            testing::KilledBySignal(SIGKILL), "")
            << c.step;
        if (c.machineAppendsAfter) {
            // chopped(2) strips the CR LF that record() ends with, so that fromLine parses the
            // fields alone.
            ASSERT_TRUE(AppendRecord(list, *ListRecord::fromLine(appended.chopped(2))));
        }
        // The restarts go on until nothing is pending, however many batches recovery takes. The
        // list must then hold the call exactly once, plus any appended record, and hkcode.commit
        // must be gone.
        while (operations().applyPendingOperations() != CallOperations::BatchResult::NothingPending) {
        }
        EXPECT_EQ(ReadBytes(list), called + (c.machineAppendsAfter ? appended : QByteArray())) << c.step;
        EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.commit"))) << c.step;
    }
}

TEST_F(CallOperationsTest, BatchOfAListRewrittenAfterTheCrashIsSetAside)
{
    WriteBytes(list, record("012", "09:10:00"));
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012901234B\r\n");
    EXPECT_EXIT(
        {
            ArmFaultPoint("batch-noted");
            operations().applyPendingOperations();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // Somebody else rewrote the list: whether the batch is in it cannot be told.
    const QByteArray rewritten = record("012", "09:10:00", "09:59:00", "", "済", "09:59:30");
    WriteBytes(list, rewritten);
    // Recovery answers NothingPending and leaves the rewritten list as it is. Instead of applying
    // the batch, it sets it aside as exactly one hkcode.taken.unreadable-* file.
    EXPECT_EQ(operations().applyPendingOperations(), CallOperations::BatchResult::NothingPending);
    EXPECT_EQ(ReadBytes(list), rewritten);
    EXPECT_FALSE(HandOverPending(folder.path()));
    EXPECT_EQ(QDir(folder.path()).entryList({"hkcode.taken.unreadable-*"}).size(), 1);
}

TEST_F(CallOperationsTest, EveryCodeOfConcurrentWritersIsAppliedOnce)
{
    QProcess first, second;
    // Two writer processes, started with different arguments, hand over codes while the station
    // applies batches between 5 ms waits. Each of the 600 numbers must end as exactly one record.
    first.start(HANDOVER_WRITER, {folder.path(), "1", "300"});
    second.start(HANDOVER_WRITER, {folder.path(), "301", "300"});
    auto station = operations();
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        station.applyPendingOperations();
        first.waitForFinished(5);
        second.waitForFinished(5);
    }
    // Drains whatever the writers left after both exited.
    while (station.applyPendingOperations() != CallOperations::BatchResult::NothingPending) {
    }
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    QMap<QString, int> recordsOf;
    for (const ListRecord &added : ReadListRecords(list))
        ++recordsOf[added.trimmed(ListRecord::Number)];
    ASSERT_EQ(recordsOf.size(), 600);
    for (auto it = recordsOf.cbegin(); it != recordsOf.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST_F(CallOperationsTest, VoiceOffWritesNoTalkRequest)
{
    // With TALK SELECT 0, no .talk files appear. CALL SOUND is still set to 1, so the display can
    // play the chime instead.
    WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "0", settings);
    WriteBytes(list, record("012", "09:10:00") + record("013", "09:11:00"));
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\nA0013736565B\r\n");
    operations().applyPendingOperations();
    EXPECT_TRUE(talkFiles().isEmpty());
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "CALL SOUND", settings), "1");
}

} // namespace
