// The keypad window in this process.
#include "KeypadFixture.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using KeypadWindowTest = KeypadFixture;

TEST_F(KeypadWindowTest, CallsAndCompletes)
{
    auto pad = openPad();
    pressDigits(*pad, "1234");
    press(*pad, "cmdCall");
    // Typing 1234 leaves 234, and the file gets the code followed by CR LF. The number label then
    // shows what was called.
    EXPECT_EQ(handedOver(), "A0234736565B\r\n");
    EXPECT_EQ(pad->findChild<QLabel *>("lblNinzu")->text(), "234");

    // Removing the file lets the next check see only new codes: the repeated call of 7 adds one
    // line.
    QFile::remove(folder.filePath("hkcode.tmp"));
    pressDigits(*pad, "7");
    press(*pad, "cmdCall");
    press(*pad, "cmdCall");
    EXPECT_EQ(handedOver(), "A0007736565B\r\n");
}

TEST_F(KeypadWindowTest, DeleteAsksFirst)
{
    auto pad = openPad();
    // Answers are taken in queue order. The first delete is cancelled and writes no file, and the
    // second is confirmed.
    prompt.queueAnswer(MessagePrompt::Answer::Cancel);
    prompt.queueAnswer(MessagePrompt::Answer::Ok);
    pressDigits(*pad, "12");
    press(*pad, "cmdDelete");
    EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.tmp")));
    press(*pad, "cmdDelete");
    EXPECT_EQ(handedOver(), "A0012836565B\r\n");
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown()[0].text, "受付リストから削除しますか？　　");
    EXPECT_EQ(prompt.shown()[0].title, "番号管理");
    EXPECT_EQ(prompt.shown()[0].defaultAnswer, MessagePrompt::Answer::Cancel);
}

TEST_F(KeypadWindowTest, RangeRunIsMarkedWhileItIsWritten)
{
    auto pad = openPad();
    // The mode button switches to range mode and changes its caption.
    press(*pad, "cmdMode");
    EXPECT_EQ(pad->findChild<QPushButton *>("cmdMode")->text(), "単指定");
    pressDigits(*pad, "5");
    // Clicking lblIkkatsu1 moves typing to the second bound, giving the range 5 to 8.
    QTest::mouseClick(pad->findChild<QLabel *>("lblIkkatsu1"), Qt::LeftButton);
    pressDigits(*pad, "8");
    // Look at the marker between the codes while they are appended.
    bool plockHeldAtEveryCode = true;
    int codesSeen = 0;
    QTimer probe;
    // A zero-interval timer fires whenever the pad lets events run between codes. Each new code
    // before the fourth must find PLOCK still "1".
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const int codes = int(handedOver().count("\r\n"));
        if (codes > codesSeen && codes < 4 && ReadSetting("USER INFOMATION", "PLOCK", settings) != "1")
            plockHeldAtEveryCode = false;
        codesSeen = codes;
    });
    probe.start(0);
    press(*pad, "cmdComplete");
    probe.stop();
    EXPECT_EQ(handedOver(), "A0005836565B\r\nA0006836565B\r\nA0007836565B\r\nA0008836565B\r\n");
    EXPECT_TRUE(plockHeldAtEveryCode);
    // Proves the probe ran at least once during the run.
    EXPECT_GT(codesSeen, 0);
    // After the run, the marker is written empty.
    EXPECT_TRUE(ReadBytes(settings).contains("PLOCK=\r\n"));

    // 8 to 5 hands over nothing.
    QFile::remove(folder.filePath("hkcode.tmp"));
    // lblIkkatsu0 brings typing back to the first bound, which is cleared before 8 is typed.
    QTest::mouseClick(pad->findChild<QLabel *>("lblIkkatsu0"), Qt::LeftButton);
    press(*pad, "cmdClear");
    pressDigits(*pad, "8");
    QTest::mouseClick(pad->findChild<QLabel *>("lblIkkatsu1"), Qt::LeftButton);
    pressDigits(*pad, "5");
    press(*pad, "cmdCall");
    EXPECT_FALSE(QFile::exists(folder.filePath("hkcode.tmp")));
}

TEST_F(KeypadWindowTest, WaitingTimeChoiceIsStored)
{
    auto pad = openPad();
    auto *selector = pad->findChild<QComboBox *>("cmbWaitingTime");
    EXPECT_EQ(selector->currentText(), "  6"); // what the settings hold
    const int index = selector->findText(" 15");
    ASSERT_GE(index, 0);
    selector->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the user's choice is simulated by emitting it
    // here.
    emit selector->activated(index);
    EXPECT_TRUE(ReadBytes(settings).contains("TIME CALC= 15\r\n"));
}

TEST_F(KeypadWindowTest, ScannerKeysAreTakenAndSwallowed)
{
    auto pad = openPad();
    // A twelve-character scanned code is handed over as typed and plays the scan sound. Its
    // characters 3 to 5 show in the number label.
    QTest::keyClicks(pad.get(), "A0042901234B");
    EXPECT_EQ(handedOver(), "A0042901234B\r\n");
    EXPECT_EQ(played, QStringList{"barred.wav"});
    EXPECT_EQ(pad->findChild<QLabel *>("lblNinzu")->text(), "042");
    // Digits typed outside a scan are swallowed; a long run never becomes a code.
    QTest::keyClicks(pad.get(), "9A00429012345B");
    // The file still holds only the first code.
    EXPECT_EQ(handedOver(), "A0042901234B\r\n");
}

TEST_F(KeypadWindowTest, ClosingAsksWhetherTheStationEndsToo)
{
    for (auto answer : {MessagePrompt::Answer::No, MessagePrompt::Answer::Yes}) {
        WriteSetting("USER INFOMATION", "S_EXIT", "0", settings);
        auto pad = openPad();
        // Waits until the opened pad has set FORM to 2.
        ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "2"; }, 3000));
        prompt.queueAnswer(answer);
        // Closing shows the question. Only Yes writes S_EXIT=1, and either way FORM returns to 0.
        pad->close();
        EXPECT_EQ(prompt.shown().last().text, "番号案内表示も終了しますか？　　");
        EXPECT_EQ(prompt.shown().last().title, "処理終了");
        EXPECT_EQ(ReadSetting("USER INFOMATION", "S_EXIT", settings),
                  answer == MessagePrompt::Answer::Yes ? "1" : "0");
        EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "0");
    }
}

TEST_F(KeypadWindowTest, SecondStartEndsAndResetsTheExitRequest)
{
    QString error;
    ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
    // The held callpad lock makes the started process a second instance.
    SingleInstance running(folder.path(), "callpad"); // a keypad already runs
    WriteSetting("USER INFOMATION", "S_EXIT", "1", settings);
    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment());
    second.start(folder.filePath("callpad"), {"-qx"});
    EXPECT_TRUE(second.waitForFinished(5000));
    // main resets S_EXIT before it checks the lock, so even the refused start clears it.
    EXPECT_EQ(ReadSetting("USER INFOMATION", "S_EXIT", settings), "0");
}

TEST_F(KeypadWindowTest, ACallWithoutAStationIsKeptAndStaffAreToldOnce)
{
    // Releasing the callboard lock means no station runs.
    station.reset();
    auto pad = openPad();
    press(*pad, "cmdMode");
    pressDigits(*pad, "5");
    QTest::mouseClick(pad->findChild<QLabel *>("lblIkkatsu1"), Qt::LeftButton);
    pressDigits(*pad, "8");
    prompt.queueAnswer(MessagePrompt::Answer::Ok);
    press(*pad, "cmdCall"); // a range: four codes, one notice
    // Runs pending events before the checks.
    QCoreApplication::processEvents();
    // All four range codes are still written, and staff see one notice rather than one per code.
    EXPECT_EQ(handedOver().count("\r\n"), 4);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().front().text.startsWith("番号案内表示（番号呼出）が起動していません。"));
}

} // namespace
