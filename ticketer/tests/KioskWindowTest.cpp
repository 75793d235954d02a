// The kiosk as customers and staff use it: a press issues one ticket, a double tap still
// one; the window cannot be closed but by staff with their PIN; a printer fault is a notice
// and the number stays on the screen.
#include "KioskWindow.h"
#include "TestFiles.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"
#include "platform/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KioskWindowTest : public testing::Test
{
protected:
    void SetUp() override { settings(today()); }
    static QByteArray today() { return QDate::currentDate().toString("yyMMdd").toLatin1(); }
    void settings(const QByteArray &dayKey, const QByteArray &ticketer = "OUTPUT=none\r\n")
    {
        WriteBytes(
            folder.filePath("rudodo.ini"),
            Sjis("[USER INFOMATION]\r\nTODAY=") + dayKey +
                Sjis("\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=さくら薬局\r\nFIRST NO=1\r\nFIRST CLEA=1\r\n"
                     "[TICKETER]\r\nMODE=window\r\n") +
                ticketer);
    }
    std::unique_ptr<KioskWindow> open()
    {
        auto window =
            std::make_unique<KioskWindow>(folder.path(), Clock::system(), [this] { return ++lastCode; });
        window->showAsSet();
        return window;
    }
    qsizetype tickets() { return ReadListRecords(folder.filePath("temp/" + today() + ".tmp")).size(); }
    static void press(KioskWindow &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&window, key, modifiers);
    }

    QTemporaryDir folder;
    quint32 lastCode = 0;
};

TEST_F(KioskWindowTest, APressIssuesOneTicketAndADoubleTapIsOne)
{
    auto window = open();
    EXPECT_EQ(window->findChild<QLabel *>("shopName")->text(), "さくら薬局");
    EXPECT_TRUE(window->findChild<QLabel *>("figures")->text().contains("お待ちの方　0人"));
    press(*window, Qt::Key_Return);
    press(*window, Qt::Key_Space); // the same tap
    EXPECT_EQ(tickets(), 1);
    EXPECT_EQ(window->shownNumber(), "001");
    EXPECT_TRUE(window->findChild<QLabel *>("issuedText")->isVisible());
    // Once the second has passed, the next press is the next customer's.
    EXPECT_TRUE(WaitUntil(
        [&] {
            window->findChild<QPushButton *>("nextIssueButton")->click(); // below the number shown
            return tickets() == 2;
        },
        kHungTestMs));
    EXPECT_EQ(window->shownNumber(), "002");
}

TEST_F(KioskWindowTest, OnlyStaffWithTheirPinEndTheKiosk)
{
    settings(today(), "OUTPUT=none\r\nPIN=2468\r\n");
    auto window = open();
    EXPECT_FALSE(window->close()); // Alt+F4, the window manager's close
    press(*window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    press(*window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    auto *pin = window->findChild<QLineEdit *>("pin");
    auto *leave = window->findChild<QPushButton *>("leave");
    ASSERT_TRUE(pin->isVisible());
    EXPECT_FALSE(leave->isVisible());
    press(*window, Qt::Key_Return); // no ticket while the staff panel is open
    EXPECT_EQ(tickets(), 0);
    QTest::keyClicks(pin, "1111");
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_EQ(window->findChild<QLabel *>("pinMessage")->text(), "暗証番号が違います");
    EXPECT_FALSE(leave->isVisible());
    QTest::keyClicks(pin, "2468");
    QTest::keyClick(pin, Qt::Key_Return);
    ASSERT_TRUE(leave->isVisible());
    leave->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KioskWindowTest, NothingIsIssuedBeforeTheDayIsOpened)
{
    settings("261212");
    auto window = open();
    EXPECT_TRUE(window->findChild<QLabel *>("stopped")->isVisible());
    EXPECT_EQ(window->findChild<QLabel *>("stopped")->text(), "ただいま受付を停止しています");
    press(*window, Qt::Key_Return);
    EXPECT_EQ(tickets(), 0);
    // The station opens the day: the kiosk takes it up without a restart.
    settings(today());
    EXPECT_TRUE(
        WaitUntil([&] { return window->findChild<QPushButton *>("issueButton")->isVisible(); }, kHungTestMs));
}

TEST_F(KioskWindowTest, APrinterFaultIsANoticeAndTheNumberStays)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    settings(today(), "OUTPUT=escpos\r\nDEVICE=127.0.0.1:" + QByteArray::number(port) + "\r\n");
    auto window = open();
    press(*window, Qt::Key_Return);
    EXPECT_EQ(window->shownNumber(), "001");
    EXPECT_TRUE(WaitUntil([&] { return window->noticeText().contains("応答しません"); }, kHungTestMs))
        << window->noticeText().toStdString();
    EXPECT_EQ(window->shownNumber(), "001");
    EXPECT_EQ(tickets(), 1);
}

} // namespace
