/*
 * Calls the station set-up functions directly on a temporary folder, with no process or window,
 * and checks what they leave on disk. The functions covered are first-run defaults, subfolders and
 * leftover deletion, removal of stale temporaries left by interrupted writes, choosing the day
 * key, FORM bits, and setting aside keypad codes from another day. Every test reads and writes the
 * one settings file at SettingsPathOf(folder). The tests share no state beyond the fixture's own
 * fresh folder.
 */
#include "StationSetup.h"
#include "TestFiles.h"
#include "settings/FormBits.h"
#include "settings/IniRedWrt.h"
#include "text/TextEncoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// settings is initialised after folder because of declaration order, so it is built from the
// temporary folder's path.
class StationSetupTest : public testing::Test
{
protected:
    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
};

TEST_F(StationSetupTest, FirstRunWritesTheDefaultsInOrder)
{
    // A folder with no settings file needs the defaults; once they are written it no longer does.
    EXPECT_TRUE(NeedsFirstRunDefaults(folder.path()));
    WriteFirstRunDefaults(folder.path());
    EXPECT_FALSE(NeedsFirstRunDefaults(folder.path()));
    // The file is stored as CP932, so it is decoded before text comparison.
    const QString text = fromCp932(ReadBytes(settings));
    // Sections and keys must come out in this fixed order, starting with PRINT1 and then RUDODO1.
    EXPECT_TRUE(text.startsWith(
        "[PRINT1 INFOMATION]\r\nCARD PRINTER=0\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=○○○○○○店\r\n"
        "MSSG 6=\r\nSHOP COLOR=3\r\n"));
    // The reader trims the value, while the file keeps the leading blank.
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "TIME CALC", settings), "6"); // stored as " 6"
    EXPECT_TRUE(text.contains("TIME CALC= 6\r\n"));
    EXPECT_EQ(ReadSetting("FTP INFOMATION", "FTP MSSG2", settings), "　AM10:00～PM20:00");
    // TABLE INFOMATION with an empty HOST is last, so a new station starts stand-alone.
    EXPECT_TRUE(text.endsWith("[TABLE INFOMATION]\r\nHOST=\r\n"));

    WriteSetting("RUDODO1 INFOMATION", "FIRST NO", "0", settings);
    // A FIRST NO of 0 counts as not set up, even though the file exists and is full.
    EXPECT_TRUE(NeedsFirstRunDefaults(folder.path()));
}

TEST_F(StationSetupTest, FoldersAndLeftovers)
{
    // A null error pointer is accepted when no message is wanted.
    ASSERT_TRUE(PrepareStationFolders(folder.path(), nullptr));
    for (const char *name : {"temp", "log", "pda", "pda/cab"})
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).isDir()) << name;
    for (const char *name : {"news.sjis", "NEWS.TXT", "012.talk", "pda/a.snd", "pda/b.ack", "keep.txt"})
        WriteBytes(folder.filePath(name), "x");
    // AtStart removes the news and talk files at the top level and keeps unknown files such as
    // keep.txt.
    DeleteLeftoverFiles(folder.path(), Leftovers::AtStart);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    // Handheld files in pda survive AtStart.
    EXPECT_EQ(QDir(folder.filePath("pda")).entryList(QDir::Files).size(), 2);
    // AtEnd empties pda of files but leaves the pda/cab subfolder.
    DeleteLeftoverFiles(folder.path(), Leftovers::AtEnd);
    EXPECT_TRUE(QDir(folder.filePath("pda")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo(folder.filePath("pda/cab")).isDir());

    WriteBytes(folder.filePath("blocked"), "a file where a folder belongs");
    QString error;
    // A file in the way of the folders makes set-up fail and fill the error text.
    EXPECT_FALSE(PrepareStationFolders(folder.filePath("blocked"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StationSetupTest, StaleTemporariesOfCutWritesAreRemoved)
{
    QDir(folder.path()).mkpath("temp");
    QDir(folder.path()).mkpath("share");
    // TODAY picks temp/261212.tmp as the list whose write temporaries are looked for.
    WriteSetting("USER INFOMATION", "TODAY", "261212", settings);
    WriteBytes(folder.filePath("share/261212.tmp"), "");
    // The list is a link into share, so a stale temporary beside the link's target must be found
    // and removed as well.
    QFile::link(folder.filePath("share/261212.tmp"), folder.filePath("temp/261212.tmp"));
    const QDateTime now = QDateTime::currentDateTime();
    // Stale means a name ending in ".rudodo~" and six characters, last written before now.
    const QStringList stale = {"rudodo.ini.rudodo~a1B2c3", "temp/261212.tmp.rudodo~XyZ123",
                               "share/261212.tmp.rudodo~000000"};
    // Kept: one stale in form but fresh in time, a .bak, a suffix of seven characters, and a plain
    // list of another day.
    const QStringList kept = {"young.ini.rudodo~abcdef", "rudodo.ini.bak", "notes.rudodo~toolong7",
                              "temp/261211.tmp"};
    for (const QString &name : stale + kept) {
        WriteBytes(folder.filePath(name), "x");
        // All but the young file are set 120 s into the past; the young one keeps its just-written
        // time.
        if (!name.startsWith("young")) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::ReadWrite);
            file.setFileTime(now.addSecs(-120), QFileDevice::FileModificationTime);
        }
    }
    RemoveInterruptedWrites(folder.path(), now);
    for (const QString &name : stale)
        EXPECT_FALSE(QFile::exists(folder.filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(folder.filePath(name))) << name.toStdString();
}

TEST_F(StationSetupTest, DayKey)
{
    WriteSetting("USER INFOMATION", "TODAY", "261211", settings);
    // With an empty host the given date decides: 2026-12-12 becomes "261212".
    SettleDayKey(folder.path(), QString(), QDate(2026, 12, 12)); // stand-alone, new day
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", settings), "261212");

    QTemporaryDir host;
    WriteSetting("USER INFOMATION", "TODAY", "261210", SettingsPathOf(host.path()));
    // Surrounding blanks in the host path are tolerated.
    EXPECT_TRUE(IsValidHostFolder(host.path() + "  "));
    // With a valid host, the host's TODAY of 261210 is copied even though the date passed is the
    // 12th.
    SettleDayKey(folder.path(), host.path(), QDate(2026, 12, 12)); // the machine's day wins
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", settings), "261210");
    EXPECT_FALSE(IsValidHostFolder(folder.filePath("nowhere")));
}

TEST_F(StationSetupTest, FormBits)
{
    WriteSetting("USER INFOMATION", "FORM", "2", settings);
    SetFormBit(settings, FormBit::Display, true);
    // 2 with the Display bit gives 6, so Display is the 4 bit; clearing it leaves the other bits
    // as they were.
    EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "6");
    SetFormBit(settings, FormBit::Display, false);
    EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "2");
}

} // namespace

namespace {

TEST_F(StationSetupTest, CodesOfAnotherDayAreSetAsideAtStartAndTodaysKept)
{
    // A keypad call made yesterday while no station ran must not call today's ticket.
    const QDate today(2026, 12, 13);
    const QString codes = folder.filePath("hkcode.tmp");
    WriteBytes(codes, "A0012736565B\r\n");
    QFile stale(codes);
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // Last written at 18:00 the day before the given today.
    ASSERT_TRUE(
        stale.setFileTime(QDateTime(today.addDays(-1), QTime(18, 0)), QFileDevice::FileModificationTime));
    stale.close();
    SetAsideCodesOfAnotherDay(folder.path(), today);
    EXPECT_FALSE(QFile::exists(codes));
    // The file is moved, not deleted, to a name beginning "hkcode.taken.another-day-", with its
    // contents unchanged.
    const QStringList aside = QDir(folder.path()).entryList({"hkcode.taken.another-day-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadBytes(folder.filePath(aside[0])), "A0012736565B\r\n");

    // Today's codes (a station that died after they came) stay to be applied.
    WriteBytes(codes, "A0012736565B\r\n");
    QFile fresh(codes);
    ASSERT_TRUE(fresh.open(QIODevice::ReadWrite));
    // Written at 9:00 on the given day, so it counts as today's and stays where it is.
    ASSERT_TRUE(fresh.setFileTime(QDateTime(today, QTime(9, 0)), QFileDevice::FileModificationTime));
    fresh.close();
    SetAsideCodesOfAnotherDay(folder.path(), today);
    EXPECT_EQ(ReadBytes(codes), "A0012736565B\r\n");
}

} // namespace
