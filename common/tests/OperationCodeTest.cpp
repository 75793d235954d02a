/*
 * Tests three parts of the operation-code exchange: OperationCode's reading of twelve-character
 * codes, ScannerCollector's turning of typed keys into accepted codes, and the hand-over file that
 * writers append to and a reader takes away whole. Each hand-over test works in a fresh temporary
 * folder and may block the file names with folders or dangling links. Where root would ignore file
 * permissions, the check runs in a forked child that has dropped root. The last test runs the
 * HandOverWriter helper as two concurrent processes and checks that repeated taking loses no
 * appended line.
 */
#include "exchange/OperationCode.h"
#include "TestFiles.h"
#include "exchange/HandOverFile.h"
#include "exchange/ScannerCollector.h"

#include <QDir>
#include <QProcess>

#include <QTemporaryDir>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Kind = OperationCode::Kind;

TEST(OperationCodeTest, ClassifiesEveryOperationCharacter)
{
    struct Case
    {
        const char *line;
        bool valid;
        Kind kind;
        const char *number;
        const char *scanTime; // with "12:00:00" as the current time
    };
    // The character after the three-digit number names the operation: here 9, 0, 1 and 2 give a
    // common card, 7, $ and / call only, 8 and - complete only, + add and call, and 3 to 6 or any
    // other character nothing. Six characters that read as hh:mm:ss, such as "093015", give the
    // scan time 09:30:15; otherwise ("901234" would be hour 90) the current time passed to
    // scanTime() is used. The end letters match in either case, and a length of 11 or 13 is
    // invalid with Kind::None.
    const Case cases[] = {
        {"A0042901234B", true, Kind::Common, "042", "12:00:00"},       // common card
        {"A0105829999B", true, Kind::CompleteOnly, "105", "12:00:00"}, // completion card
        {"A0007736565B", true, Kind::CallOnly, "007", "12:00:00"},     // keypad call
        {"A0007836565B", true, Kind::CompleteOnly, "007", "12:00:00"}, // keypad completion
        {"A0007$36565B", true, Kind::CallOnly, "007", "12:00:00"},
        {"A0007/36565B", true, Kind::CallOnly, "007", "12:00:00"},
        {"A0007-36565B", true, Kind::CompleteOnly, "007", "12:00:00"},
        {"A0007+36565B", true, Kind::AddAndCall, "007", "12:00:00"},
        {"A0012612345B", true, Kind::None, "012", "12:00:00"}, // registration card
        {"A0012312345B", true, Kind::None, "012", "12:00:00"},
        {"A0012412345B", true, Kind::None, "012", "12:00:00"},
        {"A0012512345B", true, Kind::None, "012", "12:00:00"},
        {"A0042093015B", true, Kind::Common, "042", "09:30:15"}, // ticket issued 09:30:15
        {"A0042135959B", true, Kind::Common, "042", "13:59:59"},
        {"A0042201000B", true, Kind::Common, "042", "20:10:00"},
        {"A0042X12345B", true, Kind::None, "042", "12:00:00"}, // a misread character names nothing
        {"A0042 12345B", true, Kind::None, "042", "12:00:00"},
        {"A0042\u300012345B", true, Kind::None, "042", "12:00:00"},
        {"a0042901234b", true, Kind::Common, "042", "12:00:00"},
        {"A004290123B", false, Kind::None, "", ""},
        {"A00429012345B", false, Kind::None, "", ""},
    };
    for (const Case &c : cases) {
        const OperationCode code(c.line);
        EXPECT_EQ(code.isValid(), c.valid) << c.line;
        EXPECT_EQ(code.kind(), c.kind) << c.line;
        // Number and time are checked only for valid codes, since an invalid one has no fixed
        // fields.
        if (c.valid) {
            EXPECT_EQ(code.number(), c.number) << c.line;
            EXPECT_EQ(code.scanTime("12:00:00"), c.scanTime) << c.line;
        }
    }
    // The code part is the six characters between the number and the closing "B".
    EXPECT_EQ(OperationCode("A0042901234B").codePart(), "901234");
    // A keypad code is "A0", the number, "736565" for a call or "836565" for a completion, and
    // "B", so it reads back as CallOnly or CompleteOnly in the table above.
    EXPECT_EQ(OperationCode::keypadCode("007", true), "A0007736565B");
    EXPECT_EQ(OperationCode::keypadCode("007", false), "A0007836565B");
}

// Types `keys` and answers the accepted codes, joined by "|", and the keys left to the window.
struct Typed
{
    QString accepted;
    QString passedOn;
};
// The collector keeps its state between calls, so a test can type a scan in several pieces and
// inspect the buffer between them.
Typed type(ScannerCollector &collector, const QString &keys)
{
    Typed typed;
    QStringList accepted;
    for (QChar key : keys) {
        const auto result = collector.keyTyped(key);
        if (!result.swallowed)
            typed.passedOn += key;
        if (result.accepted)
            accepted << *result.accepted;
    }
    typed.accepted = accepted.join(u'|');
    return typed;
}

TEST(ScannerCollectorTest, AcceptsTwelveCharacterScans)
{
    struct Case
    {
        const char *name;
        ScannerCollector::LongScan longScan;
        const char *keys;
        const char *accepted;
        const char *passedOn;
    };
    const auto stop = ScannerCollector::LongScan::StopCollecting;
    const auto keep = ScannerCollector::LongScan::KeepCollecting;
    // Digits are swallowed even outside a scan, while other keys always reach the window, even in
    // the middle of a scan. An "A" drops any partial buffer and starts a new scan, so "A00429"
    // followed by a full code still yields that full code.
    const Case cases[] = {
        {"one scan", stop, "A0042901234B", "A0042901234B", ""},
        {"same card twice", stop, "A0042901234BA0042901234B", "A0042901234B|A0042901234B", ""},
        {"lower-case ends kept as scanned", stop, "a0042901234b", "a0042901234b", ""},
        {"13 characters", stop, "A00429012345B", "", ""},
        {"13 characters, keypad", keep, "A00429012345B", "", ""},
        {"other keys pass, digits are swallowed", stop, "x12y", "", "xy"},
        {"other keys inside a scan are not collected", stop, "A004290x1234B", "A0042901234B", "x"},
        {"incomplete scan dropped at the next start", stop, "A00429A0042901234B", "A0042901234B", ""},
        {"registration card handed over", stop, "A0012612345B", "A0012612345B", ""},
    };
    for (const Case &c : cases) {
        ScannerCollector collector(c.longScan);
        const Typed typed = type(collector, c.keys);
        EXPECT_EQ(typed.accepted, c.accepted) << c.name;
        EXPECT_EQ(typed.passedOn, c.passedOn) << c.name;
    }
}

TEST(ScannerCollectorTest, OnlyTheKeypadKeepsCollectingLongScans)
{
    // After 13 characters the display stops; a later "B" cannot complete anything.
    // The keypad goes on collecting, so a run of 13 and more never turns into a code either.
    for (auto longScan :
         {ScannerCollector::LongScan::StopCollecting, ScannerCollector::LongScan::KeepCollecting}) {
        ScannerCollector collector(longScan);
        // Twelve characters without the closing "B" stay in the buffer; the "5" makes 13, and only
        // the keypad's KeepCollecting appends the "67", giving 15.
        type(collector, "A00420901234");
        EXPECT_EQ(collector.buffer().size(), 12);
        type(collector, "5");
        type(collector, "67");
        const int expected = longScan == ScannerCollector::LongScan::StopCollecting ? 13 : 15;
        EXPECT_EQ(collector.buffer().size(), expected);
    }
}

TEST(ScannerCollectorTest, KeypadCodeSuppressesTheSameScan)
{
    ScannerCollector collector(ScannerCollector::LongScan::KeepCollecting);
    // Seeds the last accepted code as if the keypad had just produced it.
    collector.setLastAccepted("A0007736565B");
    // A scan begins with "A", which forgets the last code: the same code is accepted.
    EXPECT_EQ(type(collector, "A0007736565B").accepted, "A0007736565B");
}

// QTemporaryDir removes its folder when the fixture is destroyed, so each test starts without any
// hand-over file.
class HandOverTest : public testing::Test
{
protected:
    QTemporaryDir folder;
};

TEST_F(HandOverTest, AppendsLinesAndTakesThemAway)
{
    ASSERT_TRUE(AppendOperationCode(folder.path(), "A0012736565B"));
    ASSERT_TRUE(AppendOperationCode(folder.path(), "a0013901234b"));
    // Each code becomes its own line ending in CR LF, kept exactly as given, lower case included.
    EXPECT_EQ(ReadBytes(folder.filePath("hkcode.tmp")), "A0012736565B\r\na0013901234b\r\n");

    // take() moves hkcode.tmp away, so a later append starts a new file instead of adding to the
    // lines being worked on.
    auto taken = TakenHandOver::take(folder.path());
    ASSERT_TRUE(taken);
    EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.tmp")));
    // A code appended while the taken file is worked on goes into a new file.
    ASSERT_TRUE(AppendOperationCode(folder.path(), "A0014736565B"));
    EXPECT_EQ(taken->lines(), (QStringList{"A0012736565B", "a0013901234b"}));
    // Removing the taken file leaves only the hkcode.tmp written after the take.
    taken->remove();
    EXPECT_EQ(ReadBytes(folder.filePath("hkcode.tmp")), "A0014736565B\r\n");
}

// A taken file left from an earlier run is handed out before the current hkcode.tmp, so lines keep
// their order across a restart.
TEST_F(HandOverTest, LeftoverTakenFileComesFirst)
{
    WriteBytes(folder.filePath("hkcode.taken"), "A0001736565B\r\n");
    WriteBytes(folder.filePath("hkcode.tmp"), "A0002736565B\r\n");
    {
        // The braces end this first taken object before the next take() runs.
        auto taken = TakenHandOver::take(folder.path());
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->lines(), QStringList{"A0001736565B"});
        taken->remove();
    }
    auto next = TakenHandOver::take(folder.path());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->lines(), QStringList{"A0002736565B"});
    // A folder that does not exist gives no taken file.
    EXPECT_FALSE(TakenHandOver::take(QDir(folder.path()).filePath("nowhere")));
}

TEST_F(HandOverTest, AppendAfterALastLineWithoutLineEndStartsItsOwnLine)
{
    // Without a line end after the old last line, the appended code would merge into it.
    WriteBytes(folder.filePath("hkcode.tmp"), "A0001736565B");
    ASSERT_TRUE(AppendOperationCode(folder.path(), "A0002736565B"));
    auto taken = TakenHandOver::take(folder.path());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->lines(), (QStringList{"A0001736565B", "A0002736565B"}));
}

TEST_F(HandOverTest, UnreadableEntriesAreSetAsideAndBlockNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(const QDir &)> block;
    };
    // Each case puts an entry that cannot be read as a file under one of the two names: a folder
    // or a dangling symbolic link.
    const Case cases[] = {
        {"folder named hkcode.tmp", [](const QDir &dir) { dir.mkdir("hkcode.tmp"); }},
        {"folder named hkcode.taken", [](const QDir &dir) { dir.mkdir("hkcode.taken"); }},
        {"hkcode.tmp links nowhere",
         [](const QDir &dir) { QFile::link(dir.filePath("nowhere"), dir.filePath("hkcode.tmp")); }},
        {"hkcode.taken links nowhere",
         [](const QDir &dir) { QFile::link(dir.filePath("nowhere"), dir.filePath("hkcode.taken")); }},
    };
    for (const Case &c : cases) {
        QTemporaryDir caseFolder;
        const QDir dir(caseFolder.path());
        c.block(dir);
        // The blocked code of the first pass is set aside; what comes after it goes through.
        TakenHandOver::take(caseFolder.path());
        ASSERT_TRUE(AppendOperationCode(caseFolder.path(), "A0002736565B")) << c.name;
        auto taken = TakenHandOver::take(caseFolder.path());
        ASSERT_TRUE(taken) << c.name;
        EXPECT_EQ(taken->lines(), QStringList{"A0002736565B"}) << c.name;
        taken->remove();
        EXPECT_FALSE(HandOverPending(caseFolder.path())) << c.name;
        // QDir::System is needed for a dangling link to be listed; exactly one entry must have
        // been renamed to the set-aside pattern.
        EXPECT_EQ(dir.entryList({"hkcode.*.unreadable-*"}, QDir::AllEntries | QDir::System).size(), 1)
            << c.name;
    }
}

TEST_F(HandOverTest, UnreadableFileIsSetAside)
{
    WriteBytes(folder.filePath("hkcode.tmp"), "A0001736565B\r\n");
    // Owner write-only, so opening the file for reading fails for any user but root.
    QFile::setPermissions(folder.filePath("hkcode.tmp"), QFile::WriteOwner);
    // 0 when the unreadable file is set aside and a new one is taken.
    const auto check = [&] {
        if (TakenHandOver::take(folder.path()))
            return 1;
        if (!AppendOperationCode(folder.path(), "A0002736565B"))
            return 2;
        auto taken = TakenHandOver::take(folder.path());
        if (!taken)
            return 3;
        return taken->lines() == QStringList{"A0002736565B"} ? 0 : 4;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(check(), 0);
        return;
    }
    // Permissions do not keep root from reading: as root the check runs in a child that has
    // given root up for the user "nobody", in a folder that user may change.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed drop ends the child with 9, so a check accidentally run as root cannot pass.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() != 0;
        ::_exit(dropped ? check() : 9);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(HandOverTest, NoLineIsLostWhileWritersAppend)
{
    // Two writer processes append 300 codes each while the file is taken again and again.
    QProcess first, second;
    // The two writers cover disjoint ranges, 1 to 300 and 301 to 600, so any lost or repeated line
    // shows up in the comparison.
    first.start(HANDOVER_WRITER, {folder.path(), "1", "300"});
    second.start(HANDOVER_WRITER, {folder.path(), "301", "300"});
    QStringList collected;
    auto drain = [&] {
        if (auto taken = TakenHandOver::take(folder.path())) {
            collected += taken->lines();
            taken->remove();
        }
    };
    // Taking repeatedly while both writers run makes takes and appends interleave; the 5 ms waits
    // keep the loop from spinning.
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        drain();
        first.waitForFinished(5);
        second.waitForFinished(5);
    }
    // A last drain collects whatever was appended after the loop's final pass.
    drain();
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    QStringList expected;
    for (int number = 1; number <= 600; ++number)
        expected << "A0" + QString::number(number).rightJustified(3, u'0') + "+00000B";
    // The writers interleave in any order; the numbers are zero-padded to three digits, so sorting
    // the strings gives numeric order.
    collected.sort();
    EXPECT_EQ(collected, expected);
}

} // namespace
