/*
 * Exercises the shared file, text, date, single-instance, sound and installation helpers with
 * GoogleTest. Most cases work in a temporary folder held by the fixture. Each case writes real
 * files with WriteBytes, calls one helper, and reads the result back through the file system, the
 * helper's own getters or libsndfile. No case depends on another's files, so they can run in any
 * order. The sound case needs CAPTURE_CONFIG and DATA_DIR, which are given at build time, and the
 * installation case makes its own temporary root.
 */
#include "TestFiles.h"
#include "files/FileAttributes.h"
#include "files/FileOperations.h"
#include "files/FileTimes.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "platform/ProgramStart.h"
#include "platform/SoundPlayer.h"
#include "text/DayNumbers.h"
#include "text/TextEncoding.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// Each test gets its own empty folder, and QTemporaryDir removes it when the test ends.
class UtilitiesTest : public testing::Test
{
protected:
    QTemporaryDir folder;
};

// Each existing path component is matched without regard to case, and its stored spelling is
// returned. A component that does not exist, such as new.log, keeps the spelling it was given. A
// path with no existing part comes back unchanged.
TEST_F(UtilitiesTest, NamesResolveWhateverTheirCase)
{
    WriteBytes(folder.filePath("Log/261212.LOG"), "x");
    EXPECT_EQ(ResolvePath(folder.filePath("log/261212.log")), folder.filePath("Log/261212.LOG"));
    EXPECT_EQ(ResolvePath(folder.filePath("LOG/new.log")),
              folder.filePath("Log/new.log")); // new names as written
    EXPECT_EQ(ResolvePath(folder.filePath("temp/x.tmp")), folder.filePath("temp/x.tmp"));
}

// "*.snd" must reach the end of the name, so "a.snd.ack" fails. "*.*" also accepts "." and names
// without a dot. "?" takes exactly one character, and "*" accepts the empty name.
TEST(WildcardTest, WindowsPatternsWithoutCase)
{
    struct Case
    {
        const char *name;
        const char *pattern;
        bool matches;
    };
    for (const Case &c :
         {Case{"012.talk", "*.talk", true}, Case{"012.TALK", "*.talk", true}, Case{"X.SND", "*.snd", true},
          Case{"a.snd.ack", "*.snd", false}, Case{".", "*.talk", false}, Case{".", "*.*", true},
          Case{"noext", "*.*", true}, Case{"ab", "a?", true}, Case{"abc", "a?", false},
          Case{"aXbXc", "a*b*c", true}, Case{"abcbd", "a*b?", true}, Case{"", "*", true}}) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(UtilitiesTest, ListFolderAppendsMatchesInOrder)
{
    QStringList names{"kept"};
    // ListFolder appends to the list and does not clear it, so "kept" survives. The folder is
    // given with a trailing slash.
    ListFolder(folder.path() + '/', "*.talk", names, nullptr);
    EXPECT_EQ(names, QStringList{"kept"}); // empty folder: nothing appended, nothing removed

    names.clear();
    ListFolder(folder.path() + '/', "*.*", names, nullptr);
    // Even an empty folder yields "." and ".." under "*.*", which agrees with the wildcard table
    // accepting "." for that pattern.
    EXPECT_EQ(names, (QStringList{".", ".."}));

    WriteBytes(folder.filePath("101.talk"), "101\r\n");
    WriteBytes(folder.filePath("002.TALK"), "2\r\n");
    WriteBytes(folder.filePath("x.txt"), "");
    int events = 0;
    names.clear();
    // The callback runs once for each appended name, which is two here. x.txt does not match and
    // is skipped.
    ListFolder(folder.path() + '/', "*.talk", names, [&] { ++events; });
    // 002.TALK matches the lower-case pattern and is listed before 101.talk.
    EXPECT_EQ(names, (QStringList{"002.TALK", "101.talk"}));
    EXPECT_EQ(events, 2);
}

// Only the last level is made. "PDA/cab" succeeds because the existing "pda" is found as "PDA".
// "a/b/c" fails because "a" is missing, and the failure fills the error text.
TEST_F(UtilitiesTest, EnsureFolderMakesOneLevel)
{
    EXPECT_TRUE(EnsureFolder(folder.filePath("pda")));
    EXPECT_TRUE(EnsureFolder(folder.filePath("PDA/cab")));
    EXPECT_TRUE(QFileInfo(folder.filePath("pda/cab")).isDir());
    EXPECT_TRUE(EnsureFolder(folder.filePath("Pda"))); // exists in another case
    QString error;
    EXPECT_FALSE(EnsureFolder(folder.filePath("a/b/c"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(UtilitiesTest, FileTimesRoundTripInLocalTime)
{
    const QString path = folder.filePath("up.txt");
    WriteBytes(path, "x");
    // 12 December 2026 09:30:15.250 local time.
    const double value = DateTimeValueFromLocal(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15, 250)));
    EXPECT_DOUBLE_EQ(DateTimeValueFromLocal(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // The fraction is seconds since midnight over 86400. Here 9 h 30 min 15.25 s gives 34215.25 /
    // 86400, about 0.396. The whole part counts days from the zero point checked just above.
    EXPECT_NEAR(value, 46368 + (9 * 3600 + 30 * 60 + 15.25) / 86400, 1e-9);

    // Access time is set to value - 1, so it reads back exactly one day earlier at the same clock
    // time.
    ASSERT_TRUE(SetFileTimes(path, value, value, value - 1));
    double creation = -1, written = -1, accessed = -1;
    GetFileTimes(path, creation, written, accessed);
    EXPECT_EQ(LocalFromDateTimeValue(written), QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15, 250)));
    EXPECT_EQ(LocalFromDateTimeValue(accessed), QDateTime(QDate(2026, 12, 11), QTime(9, 30, 15, 250)));
    // Creation time is only required to be positive, not equal to what was set.
    EXPECT_GT(creation, 0);

    // For a missing file the three outputs keep the caller's values, and setting times on it
    // fails.
    double untouched = 7;
    GetFileTimes(folder.filePath("missing"), untouched, untouched, untouched);
    EXPECT_EQ(untouched, 7);
    EXPECT_FALSE(SetFileTimes(folder.filePath("missing"), value, value, value));

    double viaPattern = -1, unused = -1;
    // The name may be a pattern: "U*.TXT" finds up.txt regardless of case and gives the same
    // written time.
    GetFileTimes(folder.filePath("U*.TXT"), unused, viaPattern, unused);
    EXPECT_EQ(viaPattern, written);
}

// AddAttributes applies flags only to a file that has none set. After that, adding flags changes
// nothing, while adding Normal clears them all.
TEST_F(UtilitiesTest, AttributesSetOnlyWhenNoneIsSet)
{
    const QString path = folder.filePath("a.txt");
    WriteBytes(path, "");
    AddAttributes(path, Attribute::ReadOnly | Attribute::Hidden);
    const bool keepsExtended = (GetAttributes(path) & Attribute::Hidden) != 0; // not on every file system
    EXPECT_EQ(GetAttributes(path), Attribute::ReadOnly | (keepsExtended ? Attribute::Hidden : 0));
    AddAttributes(path, Attribute::ReadOnly); // already read-only: nothing changes
    AddAttributes(path, Attribute::Normal);
    EXPECT_EQ(GetAttributes(path), Attribute::Normal);
    if (keepsExtended) {
        AddAttributes(path, Attribute::Hidden);
        AddAttributes(path, Attribute::ReadOnly | Attribute::Hidden); // hidden already: unchanged
        EXPECT_EQ(GetAttributes(path), Attribute::Hidden);
    }
    // The Folder flag is tested through a mask because a folder may carry other flags too.
    EXPECT_EQ(GetAttributes(folder.path()) & Attribute::Folder, Attribute::Folder);
}

// EUC-JP bytes are made from UTF-8 by convertEncoding. They are converted to Shift_JIS through a
// name in another case, and then back again. Both directions must be byte-exact, including the
// full-width punctuation and the extension-row character.
TEST_F(UtilitiesTest, EucJpNewsBecomesShiftJis)
{
    const QString text = QStringLiteral("お知らせ：本日は休診です～①\r\n");
    WriteBytes(folder.filePath("news.txt"), convertEncoding(text.toUtf8(), "UTF-8", "EUC-JP-MS", "?"));
    ConvertTextFile(folder.filePath("NEWS.TXT"), folder.filePath("news.sjis"),
                    TextConversion::EucJpToShiftJis);
    EXPECT_EQ(ReadBytes(folder.filePath("news.sjis")), Sjis("お知らせ：本日は休診です～①\r\n"));
    ConvertTextFile(folder.filePath("news.sjis"), folder.filePath("back.txt"),
                    TextConversion::ShiftJisToEucJp);
    EXPECT_EQ(ReadBytes(folder.filePath("back.txt")), ReadBytes(folder.filePath("news.txt")));
}

// Each row is checked in both directions. The ASCII rows, the empty one included, take the
// shortcut that skips iconv, and backslash and tilde must come back unchanged.
TEST(TextEncodingTest, CodePage932BothWays)
{
    struct Case
    {
        QByteArray cp932;
        QString text;
    };
    // ASCII takes a short way; it must agree with the converter, backslash and tilde included.
    for (const Case &item : {Case{"C:\\temp~1 09:58:00", "C:\\temp~1 09:58:00"}, Case{"", ""},
                             Case{"\x8c\xc4", "呼"}, Case{"12\x8d\xcf", "12済"}, Case{"\x87\x40", "①"}}) {
        EXPECT_EQ(fromCp932(item.cp932), item.text) << item.cp932.toHex().toStdString();
        EXPECT_EQ(toCp932(item.text), item.cp932) << item.cp932.toHex().toStdString();
    }
}

TEST(TextEncodingTest, LongTextsAreConvertedWholeWhereverACharacterFalls)
{
    // Characters cut at every offset around the converter's 64 KiB steps, and bad bytes
    // among good ones: each bad byte becomes one replacement, nothing else is lost.
    for (const int before : {65534, 65535, 65536, 131071}) {
        const QByteArray bytes =
            QByteArray(before, 'a') + "\x8c\xc4\xff" + QByteArray(70000, 'b') + "\x8d\xcf";
        const QString text = fromCp932(bytes);
        EXPECT_EQ(text, QString(before, u'a') + QStringLiteral("呼\uFFFD") + QString(70000, u'b') +
                            QStringLiteral("済"))
            << before;
        EXPECT_EQ(toCp932(QString(before, u'a') + QStringLiteral("呼") + QString(70000, u'b') +
                          QStringLiteral("済")),
                  QByteArray(before, 'a') + "\x8c\xc4" + QByteArray(70000, 'b') + "\x8d\xcf")
            << before;
    }
}

TEST_F(UtilitiesTest, CopyIntoFolderReplaces)
{
    WriteBytes(folder.filePath("src.txt"), "new");
    WriteBytes(folder.filePath("out/dst.txt"), "old");
    // Blanks around all three arguments are trimmed, and the existing dst.txt is overwritten.
    CopyIntoFolder(" " + folder.filePath("src.txt") + " ", folder.filePath("out") + " ", " dst.txt");
    EXPECT_EQ(ReadBytes(folder.filePath("out/dst.txt")), "new");
}

TEST(DayNumbersTest, NormaliseAndCount)
{
    struct Case
    {
        long long a;
        long long b;
        long long days;
    };
    // DaysBetween(a, b) counts from b to a after both are normalised. Six-digit 261211 becomes
    // 20261211, one day before 20261212, giving -1. Month 13 or day 30 of month 2 is not a valid
    // date and falls back to 20000101, giving -1 against 20000102 and -8826 against 20240301.
    for (const Case &c : {Case{261211, 20261212, -1}, Case{20261212, 261212, 0}, Case{20270101, 20261231, 1},
                          Case{20241301, 20000102, -1}, Case{20240230, 20240301, -8826}}) {
        long long a = c.a, b = c.b;
        EXPECT_EQ(DaysBetween(a, b), c.days) << c.a << " " << c.b;
    }
    long long six = 261212;
    EXPECT_EQ(NormaliseDayNumber(six), 20261212);
    // The normalised number is also written back through the reference.
    EXPECT_EQ(six, 20261212);
    long long bad = 20261332;
    EXPECT_EQ(NormaliseDayNumber(bad), 20000101);
}

// SingleInstance holds a lock in the folder under a program name, so a second instance with that
// name is not first. A search with the advertised title's leading part finds it, while the same
// text in another case does not. Once the instance is destroyed the title is no longer found, and
// an instance that never advertised is not found by an empty title.
TEST_F(UtilitiesTest, RunningProgramsAdvertiseTheirTitle)
{
    {
        SingleInstance notifier(folder.path(), "notifier");
        ASSERT_TRUE(notifier.isFirst());
        EXPECT_FALSE(SingleInstance(folder.path(), "notifier").isFirst());
        notifier.advertiseTitle("お知らせメール/Web");
        EXPECT_TRUE(FindWindowByTitle(folder.path(), "お知らせメール"));
        EXPECT_FALSE(FindWindowByTitle(folder.path(), "お知らせメール/web")); // case counts
    }
    // The program ended: its lock file stays, but nobody holds it.
    EXPECT_FALSE(FindWindowByTitle(folder.path(), "お知らせメール"));
    SingleInstance untitled(folder.path(), "voicer");
    EXPECT_FALSE(FindWindowByTitle(folder.path(), ""));
}

// Plays the installation's chime through an ALSA file sink and reads back what was played.
TEST_F(UtilitiesTest, ChimePlaysThroughTheSoundCard)
{
    const QString capture = folder.filePath("capture.wav");
    // These variables are set before anything is played. The extra configuration given at build
    // time sends played audio to capture.wav.
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" CAPTURE_CONFIG);
    qputenv("ALSA_CAPTURE_FILE", capture.toUtf8());
    QFile::copy(DATA_DIR "/chime.wav", folder.filePath("chime.wav"));

    PlaySoundFile(folder.filePath("CHIME.WAV")); // the ".wav" test is made on the lower-cased path
    // Sound is shut down before the capture is opened, so the capture is read only after playback
    // has ended.
    ShutdownSound();

    SF_INFO played{};
    SNDFILE *file = sf_open(capture.toUtf8().constData(), SFM_READ, &played);
    ASSERT_NE(file, nullptr) << "nothing was captured";
    // One float per channel per frame, because sf_readf_float fills whole frames interleaved.
    std::vector<float> samples(static_cast<size_t>(played.frames * played.channels));
    sf_readf_float(file, samples.data(), played.frames);
    sf_close(file);

    SF_INFO source{};
    // The source is opened only to fill its frame count and sample rate.
    sf_close(sf_open(DATA_DIR "/chime.wav", SFM_READ, &source));
    const double seconds = double(played.frames) / played.samplerate;
    EXPECT_NEAR(seconds, double(source.frames) / source.samplerate, 0.05);
    // voicer starts the sentence 1.5 s after the chime: the chime must be over by then.
    EXPECT_LE(double(source.frames) / source.samplerate, 1.5);
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    // A peak above 0.3 shows that sound, not silence, was captured.
    EXPECT_GT(peak, 0.3f);
}

} // namespace

namespace {

TEST(InstallationTest, EveryPathOfTheLayout)
{
    QTemporaryDir root;
    const Installation installation(root.path());
    QString error;
    ASSERT_TRUE(installation.ensureFolders(&error)) << error.toStdString();
    for (const char *folder : {"temp", "log", "pda", "pda/cab"})
        EXPECT_TRUE(QFileInfo(root.filePath(folder)).isDir()) << folder;
    // A layout the Windows programs made, with other capitals, is found as it stands.
    QDir(root.path()).rename("log", "Log");
    WriteBytes(root.filePath("Chime.WAV"), "RIFF");
    const Settings settings = installation.settings();
    ASSERT_TRUE(settings.write(Key::User::Today, "261212"));
    EXPECT_EQ(settings.number(Key::User::Today), 261212);
    EXPECT_EQ(installation.settingsFile(), root.filePath("rudodo.ini"));
    EXPECT_EQ(installation.listFolder(), root.filePath("temp"));
    // todayList reads TODAY from the settings just written, so 261212 gives temp/261212.tmp.
    EXPECT_EQ(installation.todayList(), root.filePath("temp/261212.tmp"));
    EXPECT_EQ(installation.handOver(), root.filePath("hkcode.tmp"));
    // The ticket number is trimmed before it names the file: " 012 " gives 012.talk.
    EXPECT_EQ(installation.talkRequest(" 012 "), root.filePath("012.talk"));
    EXPECT_EQ(installation.exchangeFolder(), root.filePath("pda"));
    EXPECT_EQ(installation.chime(), root.filePath("Chime.WAV"));
    EXPECT_EQ(installation.logFolder(), root.filePath("Log"));
}

} // namespace
