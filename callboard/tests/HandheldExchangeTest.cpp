/*
 * Runs the handheld exchange on a temporary folder: command files dropped into pda are read, the
 * day's list temp/261212.tmp is changed, and each command file is answered as .ack or .nak,
 * keeping its bytes. The fixture gives the exchange a clock fixed at kNow, records launched
 * programs and played sounds instead of running them, and a lock waiter that only adds up
 * milliseconds. Each test writes settings and list, drops files, runs scanHandheldCommands once,
 * then compares folder, list and settings.
 */
#include "HandheldExchange.h"
#include "ListLines.h"
#include "TestFiles.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include <gtest/gtest.h>

namespace {

const char *const kNow = "10:00:00";

class HandheldExchangeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // TODAY names the list file, 261212 giving temp/261212.tmp; with TALK SELECT 1 an
        // announced call launches voicer instead of playing the chime.
        WriteSetting("USER INFOMATION", "TODAY", "261212", settings);
        WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "1", settings);
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("pda");
    }

    // Builds a fresh exchange per call; the callbacks capture this, so launches, sounds and waits
    // land in the fixture's fields.
    HandheldExchange exchange()
    {
        StationServices services{folder.path(), [] { return QTime::fromString(kNow, "HH:mm:ss"); },
                                 [this](const QString &program, const QString &switchText) {
                                     launched << program + ' ' + switchText;
                                 },
                                 [this](const QString &path) { played << QFileInfo(path).fileName(); }};
        // The waiter's first callback does nothing and the second only adds the requested
        // milliseconds, so waiting on held locks costs no real time.
        LockWaiter waiter{[] {}, [this](int milliseconds) { waitedMs += milliseconds; }};
        return HandheldExchange(services, waiter);
    }
    void drop(const QString &name)
    {
        WriteBytes(folder.filePath("pda/" + name), "whatever the terminal wrote");
    }
    // Lists files only, sorted by name, so a folder in pda never shows here.
    QStringList exchangeFiles() const
    {
        return QDir(folder.filePath("pda")).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QString list = folder.filePath("temp/261212.tmp");
    QStringList launched;
    QStringList played;
    int waitedMs = 0;
};

// One command case: the list before, the file dropped, the answer name expected, the list after,
// and whether the call launches voicer.
struct CommandCase
{
    const char *name;
    QByteArray before;
    const char *file;
    const char *answer;
    QByteArray after;
    bool announced;
};

TEST_F(HandheldExchangeTest, CommandsAsTheTableSays)
{
    const QByteArray other = record("040", "09:20:00");
    // Going by the cases, the 18 characters before .snd are two digits, a two-digit counter (00
    // for none), the ticket number, its issue time as HHmmss, four letters and the command letter:
    // s calls, e completes, c returns a completed ticket to waiting, d deletes the line. An issue
    // time one second off, a negative field, an unknown letter or a short line is answered with
    // .nak and leaves the list untouched.
    const CommandCase cases[] = {
        {"call without counter", record("041", "09:30:15", "", "7") + other, "0100041093015abcds.snd",
         "0100041093015abcds.ack", record("041", "09:30:15", kNow, "", "呼", kNow) + other, true},
        {"call of a waiting ticket takes the counter", record("041", "09:30:15"), "0103041093015abcds.snd",
         "0103041093015abcds.ack", record("041", "09:30:15", kNow, "3", "呼", kNow), true},
        {"another counter's ticket is refused", record("041", "09:30:15", "09:40:00", "5", "呼"),
         "0103041093015abcds.snd", "0103041093015abcds.nak", record("041", "09:30:15", "09:40:00", "5", "呼"),
         false},
        {"its own counter may", record("041", "09:30:15", "09:40:00", "5", "呼"), "0105041093015abcds.snd",
         "0105041093015abcds.ack", record("041", "09:30:15", kNow, "5", "呼", kNow), true},
        {"complete", record("041", "09:30:15"), "0103041093015abcde.snd", "0103041093015abcde.ack",
         record("041", "09:30:15", kNow, "3", "済", kNow), false},
        {"clear a completed ticket", record("041", "09:30:15", "09:40:00", "5", "済", "09:50:00"),
         "0100041093015abcdc.snd", "0100041093015abcdc.ack", record("041", "09:30:15"), false},
        {"delete keeps the lines around", other + record("041", "09:30:15") + other, "0100041093015abcdd.snd",
         "0100041093015abcdd.ack", other + other, false},
        {"capitals", record("041", "09:30:15"), "0103041093015XXXXS.SND", "0103041093015xxxxs.ack",
         record("041", "09:30:15", kNow, "3", "呼", kNow), true},
        {"ticket of another day", record("041", "09:30:16"), "0103041093015abcds.snd",
         "0103041093015abcds.nak", record("041", "09:30:16"), false},
        {"negative first value", record("041", "09:30:15"), "-103041093015abcds.snd",
         "-103041093015abcds.nak", record("041", "09:30:15"), false},
        {"negative counter", record("041", "09:30:15"), "01-3041093015abcds.snd", "01-3041093015abcds.nak",
         record("041", "09:30:15"), false},
        {"unknown letter", record("041", "09:30:15"), "0103041093015abcdx.snd", "0103041093015abcdx.nak",
         record("041", "09:30:15"), false},
        {"short record line", "041\t09:30:15\tonly\r\n", "0103041093015abcds.snd", "0103041093015abcds.nak",
         "041\t09:30:15\tonly\r\n", false},
    };
    for (const CommandCase &c : cases) {
        // Old answers are removed first so each case finds only its own answer in pda.
        for (const QString &old : exchangeFiles())
            QFile::remove(folder.filePath("pda/" + old));
        WriteBytes(list, c.before);
        launched.clear();
        drop(c.file);
        exchange().scanHandheldCommands();
        EXPECT_EQ(exchangeFiles(), QStringList{c.answer}) << c.name;
        EXPECT_EQ(ReadBytes(folder.filePath(QString("pda/") + c.answer)), "whatever the terminal wrote")
            << c.name;
        EXPECT_EQ(ReadBytes(list), c.after) << c.name;
        // Only a carried-out s command launches voicer; the refused s case launches nothing.
        EXPECT_EQ(launched, c.announced ? QStringList{"voicer -zorv"} : QStringList{}) << c.name;
        // MLOCK reads "0" after every scan, whether the command was carried out or refused.
        EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0") << c.name;
    }
    // A carried-out call also leaves a .talk file named after the ticket number.
    EXPECT_TRUE(QFile::exists(folder.filePath("041.talk")));
}

TEST_F(HandheldExchangeTest, OddNamesAndTheSameTicketTwiceInAPass)
{
    WriteBytes(list, record("041", "09:30:15") + record("042", "09:31:00"));
    // Names are taken in the folder's order, which is by name here.
    drop("0100041093015aaaas.snd");  // carried out
    drop("0100041093015bbbbe.snd");  // the same ticket right after: refused
    drop("0200042093100cccce.snd");  // another ticket
    drop("0300041093015dddde.snd");  // 041 again after another ticket: carried out
    drop("010004109301abcds.snd");   // 17 characters: deleted without an answer
    drop("01000410930155abcds.snd"); // 19 characters
    drop("notes.txt");               // not a command
    exchange().scanHandheldCommands();
    // The 17- and 19-character names are gone with no answer, while notes.txt, not ending in .snd,
    // stays.
    EXPECT_EQ(exchangeFiles(),
              (QStringList{"0100041093015aaaas.ack", "0100041093015bbbbe.nak", "0200042093100cccce.ack",
                           "0300041093015dddde.ack", "notes.txt"}));
    // 041 is called by its first command and completed by its third; the refused second command
    // changed nothing between them.
    EXPECT_EQ(ReadBytes(list), record("041", "09:30:15", kNow, "", "済", kNow) +
                                   record("042", "09:31:00", kNow, "", "済", kNow));
}

TEST_F(HandheldExchangeTest, NamesAreTakenAsBytesAndFoldersAreLeftAlone)
{
    WriteBytes(list, record("041", "09:30:15"));
    const QByteArray pda = QFile::encodeName(folder.filePath("pda"));
    const auto writeRaw = [&](const QByteArray &name) {
        // Qt cannot name bytes that are not text: the C library can.
        FILE *raw = std::fopen((pda + '/' + name).constData(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fclose(raw);
    };
    writeRaw("0100041093015a\xff\xfexS.SND"); // 18 bytes, not valid UTF-8: carried out
    writeRaw("\xff\xfe.snd");                 // another length: removed
    QDir(folder.filePath("pda")).mkdir("0100041093015abcde.snd");
    exchange().scanHandheldCommands();

    QList<QByteArray> names;
    DIR *dir = ::opendir(pda.constData());
    ASSERT_NE(dir, nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    // The answer lowercases only the ASCII letters, S.SND becoming s.ack, and keeps the bytes 0xff
    // and 0xfe as they were; the folder named like a command is neither answered nor removed.
    EXPECT_EQ(names, (QList<QByteArray>{"0100041093015abcde.snd", "0100041093015a\xff\xfexs.ack"}));
    EXPECT_TRUE(QFileInfo(folder.filePath("pda/0100041093015abcde.snd")).isDir());
    EXPECT_EQ(ReadBytes(list), record("041", "09:30:15", kNow, "", "呼", kNow));
    std::remove((pda + "/0100041093015a\xff\xfexs.ack").constData()); // beyond QTemporaryDir's reach
}

TEST_F(HandheldExchangeTest, AnswerReplacesAnOldAnswerAndVoiceOffPlaysTheChime)
{
    WriteSetting("DISPLAY INFOMATION", "TALK SELECT", "0", settings);
    WriteBytes(folder.filePath("chime.wav"), "RIFF");
    WriteBytes(list, record("041", "09:30:15"));
    // The answer left from before has the same name as the new one; the scan overwrites it with
    // the command's bytes.
    WriteBytes(folder.filePath("pda/0100041093015abcds.ack"), "old answer");
    drop("0100041093015abcds.snd");
    exchange().scanHandheldCommands();
    EXPECT_EQ(exchangeFiles(), QStringList{"0100041093015abcds.ack"});
    EXPECT_EQ(ReadBytes(folder.filePath("pda/0100041093015abcds.ack")), "whatever the terminal wrote");
    EXPECT_TRUE(launched.isEmpty());
    // With TALK SELECT 0 the call plays chime.wav from the folder and writes no .talk file.
    EXPECT_EQ(played, QStringList{"chime.wav"});
    EXPECT_FALSE(QFile::exists(folder.filePath("041.talk")));
}

TEST_F(HandheldExchangeTest, HeldLocksAreWaitedForEightSecondsAtMost)
{
    WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
    WriteSetting("USER INFOMATION", "PLOCK", "1", settings);
    WriteBytes(list, record("041", "09:30:15"));
    drop("0100041093015abcds.snd");
    exchange().scanHandheldCommands();
    // With SLOCK and PLOCK held the waits add up to 8000 ms, then the command is still carried out
    // and MLOCK is left at "0".
    EXPECT_EQ(waitedMs, 40 * 200);
    EXPECT_EQ(exchangeFiles(), QStringList{"0100041093015abcds.ack"});
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
}

} // namespace
