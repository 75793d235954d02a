// The station frame and the number display in this process, with scripted message boxes.
#include "ConnectionDialogs.h"
#include "ListLines.h"
#include "MarqueeLabel.h"
#include "Rudodo_Display.h"
#include "ScriptedPrompt.h"
#include "Tashin_Display.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "exchange/HandOverFile.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs Tashin_Display in this process. Its FrameServices hooks record what would be launched,
// played or opened instead of doing it. SetUp makes temp because the list file lives there.
class StationWindowsTest : public testing::Test
{
protected:
    void SetUp() override { QDir(folder.path()).mkdir("temp"); }

    // A set-up station: no first-run work, stand-alone, no keypad.
    void writeSettings(const QByteArray &extra = {})
    {
        // TODAY matches frame.today, so no day change takes place. Extra text follows the DISPLAY
        // header, so bare keys land in DISPLAY INFOMATION, while headed text adds sections of its
        // own.
        WriteBytes(settings, "[USER INFOMATION]\r\nTODAY=261212\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\n"
                             "FIRST NO=1\r\nUSER NAME=" +
                                 Sjis("さくら歯科") + "\r\n[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\n" +
                                 extra);
    }

    FrameServices services()
    {
        FrameServices frame;
        // Aggregate initialisation, so the order is folder, clock, launcher, sound player. The
        // clock returns the fixture's now, and the launcher records "program switches".
        frame.station = {folder.path(), [this] { return now; },
                         [this](const QString &program, const QString &switchText) {
                             launched << program + ' ' + switchText;
                         },
                         [this](const QString &path) { played << QFileInfo(path).fileName(); }};
        frame.prompt = &prompt;
        frame.waitForHost = [this] { ++waits; };
        // Stands for the user's choice by writing chosenHost into HOST; an empty chosenHost clears
        // it.
        frame.chooseHost = [this] {
            ++choices;
            WriteSetting("TABLE INFOMATION", "HOST", chosenHost, settings);
        };
        // Fixed to the same day as TODAY and the list's name.
        frame.today = [] { return QDate(2026, 12, 12); };
        // Short intervals: the tests look at what happens and in which order.
        frame.timings.exitFirstMs = 50;
        frame.timings.exitMs = 20;
        frame.timings.mergeFirstMs = 20;
        frame.timings.listFirstMs = 20;
        frame.timings.listMs = 50;
        frame.timings.clockMs = 20;
        frame.timings.foregroundMs = 50;
        // Records the message count and FIRST NO at the moment the dialog opens. This shows
        // whether it came before or after the defaults, for example "after 1 messages, FIRST NO
        // 1".
        frame.openSettings = [this](QWidget *) {
            settingsOpened << QStringLiteral("after %1 messages, FIRST NO %2")
                                  .arg(prompt.shown().size())
                                  .arg(ReadSetting("RUDODO1 INFOMATION", "FIRST NO", settings));
        };
        return frame;
    }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QString list = folder.filePath("temp/261212.tmp");
    ScriptedPrompt prompt;
    QStringList launched, played, settingsOpened;
    // 10:00:00 is the clock every call time is measured against; 042 called at 09:58 is two
    // minutes old.
    QTime now{10, 0, 0};
    int waits = 0, choices = 0;
    QString chosenHost;
};

TEST_F(StationWindowsTest, FirstRunWritesDefaultsAndSaysSo)
{
    Tashin_Display frame(services());
    ASSERT_TRUE(frame.startUp(""));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, "はじめてお使いの方は、各種設定から行って下さい。　　");
    EXPECT_EQ(prompt.shown()[0].title, "番号呼出");
    // The dialog opens after the one message and over the defaults already written.
    EXPECT_EQ(settingsOpened, QStringList{"after 1 messages, FIRST NO 1"}); // over the defaults
    EXPECT_EQ(ReadSetting("RUDODO1 INFOMATION", "FIRST NO", settings), "1");
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", settings), "261212");
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
    // The 4 bit of FORM is set while the frame runs and is cleared again by close.
    EXPECT_EQ(NumericValue(ReadSetting("USER INFOMATION", "FORM", settings)) & 4, 4);
    EXPECT_EQ(launched, QStringList{"callpad -qx"}); // "K_ANNAI" is "1" after the first run
    EXPECT_EQ(frame.band()->caption(), "※このメッセージをダブルクリックすると、この画面を終了できます。");
    frame.close();
    EXPECT_EQ(NumericValue(ReadSetting("USER INFOMATION", "FORM", settings)) & 4, 0);
}

TEST_F(StationWindowsTest, SettingsOnlySwitchEndsWithoutWork)
{
    Tashin_Display frame(services());
    // Exactly "-INIT" opens the dialog alone and returns false, and no settings file is written.
    EXPECT_FALSE(frame.startUp("-INIT"));
    EXPECT_EQ(settingsOpened, QStringList{"after 0 messages, FIRST NO "}); // the dialog alone
    EXPECT_FALSE(QFile::exists(settings));
    Tashin_Display lowerCase(services());
    EXPECT_TRUE(lowerCase.startUp("-init")); // any other text starts the station
    EXPECT_EQ(settingsOpened.size(), 2);     // its first run opens the dialog too
}

TEST_F(StationWindowsTest, UnreachableHostAsksForAConnection)
{
    QTemporaryDir host;
    WriteSetting("USER INFOMATION", "TODAY", "261201", SettingsPathOf(host.path()));
    struct Case
    {
        const char *name;
        QString chosen;
        bool runs;
        QStringList messages;
    };
    const Case cases[] = {
        {"empty destination ends", "", false, {"接続先設定を行って下さい。　"}},
        {"still no settings file ends after a warning",
         folder.filePath("nowhere"),
         false,
         {"接続先設定を行って下さい。　", "ネットワーク上に接続先が見つかりません。　"}},
        {"a valid folder is followed", host.path(), true, {"接続先設定を行って下さい。　"}},
    };
    for (const Case &c : cases) {
        // HOST names a missing folder, so start-up first waits for the host once, then asks for a
        // new one once.
        writeSettings("[TABLE INFOMATION]\r\nHOST=" + folder.filePath("gone").toUtf8() + "\r\n");
        // Fresh prompts and counters for each case, so each case's messages are its own.
        prompt = ScriptedPrompt();
        waits = choices = 0;
        // What chooseHost writes as the user's new answer.
        chosenHost = c.chosen;
        Tashin_Display frame(services());
        EXPECT_EQ(frame.startUp(""), c.runs) << c.name;
        EXPECT_EQ(waits, 1) << c.name;
        EXPECT_EQ(choices, 1) << c.name;
        QStringList messages;
        for (const auto &message : prompt.shown())
            messages << message.text;
        EXPECT_EQ(messages, c.messages) << c.name;
    }
    // The ticket machine's day wins over the local date.
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", settings), "261201");
}

TEST_F(StationWindowsTest, EndCleansUpAndMayPowerOff)
{
    for (auto answer : {MessagePrompt::Answer::No, MessagePrompt::Answer::Yes}) {
        writeSettings("[USER INFOMATION]\r\nS_DOWN=1\r\n[FTP INFOMATION]\r\nDOMAIN=example.test\r\n"
                      "FTP MSSGE=end\r\n");
        WriteSetting("USER INFOMATION", "S_DOWN", "1", settings);
        WriteBytes(folder.filePath("pda/1.snd"), "x");
        WriteBytes(folder.filePath("007.talk"), "007\r\n");
        prompt = ScriptedPrompt();
        // The only queued answer goes to the shutdown question, which is the last message shown.
        prompt.queueAnswer(answer);
        launched.clear();
        Tashin_Display frame(services());
        ASSERT_TRUE(frame.startUp(""));
        frame.close();
        EXPECT_EQ(frame.powerOffRequested(), answer == MessagePrompt::Answer::Yes);
        ASSERT_FALSE(prompt.shown().isEmpty());
        EXPECT_EQ(prompt.shown().last().text, "パソコンをシャットダウンします。　　");
        EXPECT_EQ(prompt.shown().last().title, "シャットダウン");
        EXPECT_EQ(prompt.shown().last().defaultAnswer, MessagePrompt::Answer::No);
        // The end work launches notifier with -JWEND and removes the handheld and talk files.
        EXPECT_TRUE(launched.contains("notifier -JWEND"));
        EXPECT_FALSE(QFile::exists(folder.filePath("pda/1.snd")));
        EXPECT_FALSE(QFile::exists(folder.filePath("007.talk")));
    }
}

TEST_F(StationWindowsTest, FramedWindowStoresItsSizeOnlyInMode1)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (const char *mode : {"1", "3"}) {
        writeSettings();
        WriteSetting("DISPLAY INFOMATION", "TOUCH IMAGE", mode, settings);
        // 100 is too small, so the window opens at half the screen's width.
        WriteSetting("USER INFOMATION", "WIDTH", "100", settings); // too small: half the screen
        WriteSetting("USER INFOMATION", "HEIGHT", "100", settings);
        Tashin_Display frame(services());
        ASSERT_TRUE(frame.startUp(""));
        EXPECT_EQ(frame.width(), screen->geometry().width() / 2) << mode;
        frame.close();
        const long long storedWidth = NumericValue(ReadSetting("USER INFOMATION", "WIDTH", settings));
        // In mode 1 the width is stored in units where width times dpi over 1440 gives pixels; at
        // 96 dpi, 960 pixels are stored as 14400. Mode 3 leaves the stored 100 as it was.
        if (mode == QByteArray("1"))
            EXPECT_EQ(qRound(storedWidth * screen->logicalDotsPerInchX() / 1440.0), frame.width());
        else
            EXPECT_EQ(storedWidth, 100);
    }
}

TEST_F(StationWindowsTest, ExitRequestClosesTheStation)
{
    writeSettings();
    Tashin_Display frame(services());
    ASSERT_TRUE(frame.startUp(""));
    ASSERT_TRUE(frame.isVisible());
    // Written from outside, as another program would. The frame closes and resets the flag to 0.
    WriteSetting("USER INFOMATION", "S_EXIT", "1", settings);
    EXPECT_TRUE(WaitUntil([&] { return !frame.isVisible(); }, kHungTestMs));
    EXPECT_EQ(ReadSetting("USER INFOMATION", "S_EXIT", settings), "0");
}

TEST_F(StationWindowsTest, CodesAreAppliedAtOnceNotAtTheNextTick)
{
    writeSettings();
    WriteBytes(list, record("001", "09:00:00"));
    FrameServices frameServices = services();
    // The list timer would come only after ten minutes: what takes the codes in is the
    // notice that their file changed.
    frameServices.timings.listFirstMs = frameServices.timings.listMs = 600000;
    Tashin_Display frame(frameServices);
    ASSERT_TRUE(frame.startUp(""));
    // Codes 100, 101 and 102 are handed over in turn, each only after the one before has reached
    // the list.
    for (int code = 0; code < 3; ++code) {
        const QString number = QStringLiteral("10%1").arg(code);
        ASSERT_TRUE(AppendOperationCode(folder.path(), "A0" + number + "+00000B"));
        EXPECT_TRUE(
            WaitUntil([&] { return ReadBytes(list).contains(number.toLatin1() + '\t'); }, kHungTestMs))
            << "code " << number.toStdString();
    }
}

TEST_F(StationWindowsTest, DisplayShowsCallsAndWaitingTime)
{
    QString error;
    ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString(); // the pictures
    // Keys for the DISPLAY section: waiting-time display on, a TIME CALC of " 6", and a CALL TIME
    // of 3 minutes.
    writeSettings("MACHI=1\r\nTIME CALC= 6\r\nCALL TIME=3\r\n");
    // 042 was called at 09:58 at counter 3, 041 at 09:49 with no counter, and 043 is still
    // waiting.
    WriteBytes(list, record("042", "09:50:00", "09:58:00", "3", "呼") +
                         record("041", "09:40:00", "09:49:00", "", "呼") + record("043", "09:51:00"));
    Tashin_Display frame(services());
    ASSERT_TRUE(frame.startUp(""));
    Rudodo_Display *display = frame.display();
    ASSERT_TRUE(WaitUntil([&] { return !display->gridText(1).isEmpty(); }, 3000));
    EXPECT_EQ(display->gridText(0), ""); // group 4 holds two: column 0 at rows 1 and 2
    EXPECT_EQ(display->gridText(1), "041");
    EXPECT_EQ(display->gridText(2), "042");
    // The waiting time is drawn by a step of its own, after the grid.
    EXPECT_TRUE(WaitUntil([&] { return display->waitingPictures() == "  6g.gif"; }, 3000))
        << display->waitingPictures().toStdString();
    // 042 was called two minutes ago at counter 3; 041 eleven minutes ago is not flashed.
    EXPECT_TRUE(WaitUntil([&] { return display->isCallPanelShown(); }, 3000));
    EXPECT_EQ(display->callPanelPictures(), "0r.gif 4r.gif 2r.gif  3br.gif");
}

TEST_F(StationWindowsTest, WebPageIsRefreshedByTheDisplaysClock)
{
    // When the clock's ticks make the page due is the rule's (WebRefreshRuleTest).
    writeSettings("[FTP INFOMATION]\r\nFTP USER=shop\r\nFTP CODE=20123456\r\nDOMAIN=example.test\r\n");
    Tashin_Display frame(services());
    ASSERT_TRUE(frame.startUp(""));
    EXPECT_TRUE(WaitUntil([&] { return launched.contains("notifier -JFTP"); }, kHungTestMs));
}

TEST_F(StationWindowsTest, ScannerKeysAppendTheCode)
{
    writeSettings();
    // The sound file must exist; the hook records only its name.
    WriteBytes(folder.filePath("barred.wav"), "RIFF");
    Tashin_Display frame(services());
    ASSERT_TRUE(frame.startUp(""));
    QTest::keyClicks(frame.display(), "A0012736565B");
    // The scanned keys become one code line ending in CRLF.
    EXPECT_EQ(ReadBytes(folder.filePath("hkcode.tmp")), "A0012736565B\r\n");
    EXPECT_EQ(played, QStringList{"barred.wav"});
}

TEST_F(StationWindowsTest, ConnectionDialogStates)
{
    QTemporaryDir host;
    WriteBytes(SettingsPathOf(host.path()), "[USER INFOMATION]\r\nTODAY=261212\r\n");
    // Blanks around the chosen path are dropped before HOST is stored.
    QString chooserAnswer = "  " + host.path() + "  ";
    Table_Network dialog(folder.path(), prompt, [&] { return chooserAnswer; });
    auto *ok = dialog.findChild<QPushButton *>("cmdOk");
    auto *unlink = dialog.findChild<QPushButton *>("cmdUnlink");
    auto *field = dialog.findChild<QLineEdit *>("txtHost");
    EXPECT_TRUE(field->text().isEmpty());
    // With an empty field, both OK and unlink are disabled.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(unlink->isEnabled());
    dialog.findChild<QPushButton *>("cmdBrowse")->click();
    // Browse fills the field from the chooser, which enables OK.
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(ReadSetting("TABLE INFOMATION", "HOST", settings), host.path()); // blanks dropped

    // The stored folder has gone: OK is refused and the dialog stays; unlink clears HOST.
    WriteSetting("TABLE INFOMATION", "HOST", folder.filePath("gone"), settings);
    Table_Network again(folder.path(), prompt, [] { return QString(); });
    again.show();
    again.findChild<QPushButton *>("cmdOk")->click();
    // The dialog refuses OK for a missing folder, says so and stays open.
    EXPECT_EQ(prompt.shown().last().text, "接続先指定が異なります。　");
    EXPECT_EQ(prompt.shown().last().title, "接続先設定");
    EXPECT_TRUE(again.isVisible());
    again.findChild<QPushButton *>("cmdUnlink")->click();
    EXPECT_EQ(ReadSetting("TABLE INFOMATION", "HOST", settings), "");
}

TEST_F(StationWindowsTest, WaitDialogClosesOnceTheHostAnswers)
{
    QTemporaryDir host;
    WriteBytes(SettingsPathOf(host.path()), "[USER INFOMATION]\r\nTODAY=261212\r\n");
    WriteSetting("TABLE INFOMATION", "HOST", host.path(), settings);
    Network_Wait dialog(folder.path(), 20);
    // The list starts with the bar's initial value, so the whole sequence of values can be
    // compared.
    QList<int> seen{dialog.progress()};
    QObject::connect(dialog.findChild<QProgressBar *>("prgWait"), &QProgressBar::valueChanged,
                     [&seen](int value) { seen << value; });
    dialog.show();
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, kHungTestMs));
    // Three steps: the host answers at the first, the bar then ends at the third.
    EXPECT_EQ(seen, (QList<int>{0, 11, 99, 100}));
}

TEST_F(StationWindowsTest, MailPortDialog)
{
    {
        Mail_Port dialog(folder.path());
        dialog.reject();
    }
    EXPECT_EQ(ReadSetting("MAIL INFOMATION", "PORT SMPT", settings), "25"); // written on opening
    EXPECT_EQ(ReadSetting("MAIL INFOMATION", "PORT POP3", settings), "110");
    Mail_Port dialog(folder.path());
    auto *smtp = dialog.findChild<QLineEdit *>("txtSmtp");
    auto *pop3 = dialog.findChild<QLineEdit *>("txtPop3");
    smtp->clear();
    QTest::keyClicks(smtp, "5870");
    // The field takes at most three digits, so the fourth key is dropped.
    EXPECT_EQ(smtp->text(), "587"); // no fourth digit
    pop3->setText("99 ");
    dialog.findChild<QPushButton *>("cmdOk")->click();
    EXPECT_EQ(ReadSetting("MAIL INFOMATION", "PORT SMPT", settings), "587");
    EXPECT_EQ(ReadSetting("MAIL INFOMATION", "PORT POP3", settings), "99"); // stored trimmed
}

} // namespace

namespace {

// A whole call through the real programs: codes handed over, applied, shown, announced.
TEST_F(StationWindowsTest, HandedOverCodesAreShownAndAnnounced)
{
    QString error;
    ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
    writeSettings("TALK SELECT=1\r\n");
    // Three waiting tickets: 012, 013 and 020.
    WriteBytes(list, record("012", "09:10:00") + record("013", "09:11:00") + record("020", "09:12:00"));
    // The codes are written before start-up, so the first apply takes in all three.
    WriteBytes(folder.filePath("hkcode.tmp"), "A0012736565B\r\nA0013836565B\r\nA0020+36565B\r\n");

    const QString capture = folder.filePath("capture.wav");
    const QProcessEnvironment voicerEnvironment = ProgramEnvironment(capture);
    // qputenv changes this test process's environment; it stays set for every later test in the
    // run.
    for (const QString &name : {QStringLiteral("ALSA_CONFIG_PATH"), QStringLiteral("ALSA_CAPTURE_FILE")})
        qputenv(name.toUtf8(), voicerEnvironment.value(name).toUtf8()); // voicer inherits them

    FrameServices frameServices = services();
    // The real launcher, so voicer actually runs and speaks.
    frameServices.station.launch = [this](const QString &program, const QString &switchText) {
        LaunchProgram(folder.path(), program, switchText);
    };
    Tashin_Display frame(frameServices);
    ASSERT_TRUE(frame.startUp(""));

    // At 10:00:00, 012 is called, 013 is done, and 020 keeps its record while a new called 020
    // with counter 0 and +36565 is appended.
    const QByteArray expected = record("012", "09:10:00", "10:00:00", "", "呼") +
                                record("013", "09:11:00", "10:00:00", "", "済", "10:00:00") +
                                record("020", "09:12:00") +
                                record("020", "10:00:00", "10:00:00", "0", "呼", "", "+36565");
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(list) == expected; }, 3000))
        << ReadBytes(list).toStdString();
    // MLOCK is back at 0 once the codes have been applied.
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", settings), "0");
    EXPECT_TRUE(WaitUntil([&] { return frame.display()->gridText(51) == "020"; }, 3000));
    EXPECT_EQ(frame.display()->gridText(50), "012");

    // voicer takes both requests, one after the other, and ends.
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder.path()).entryList({"*.talk"}).isEmpty(); }, 15000));
    // voicer has ended once a new SingleInstance on its lock is the first one.
    const auto voicerEnded = [&] { return SingleInstance(folder.path(), "voicer").isFirst(); };
    EXPECT_TRUE(WaitUntil(voicerEnded, 12000));
    // Two chimes of 1.9 s and two sentences, 16-bit stereo at 44.1 kHz.
    EXPECT_GT(QFileInfo(capture).size(), 2 * (1.9 + 1.5) * 44100 * 4);
    frame.close();
}

} // namespace
