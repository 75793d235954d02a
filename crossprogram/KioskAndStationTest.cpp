// A shop on its own, on a desktop with a window manager (testsupport/on-desktop.sh): a
// customer draws a ticket at the kiosk, the station counts it, scanning the printed ticket
// calls it, and the QR code's mail signs the customer up for the approach notice.
#include "EscPosReceiver.h"
#include "KioskWindow.h"
#include "MailServers.h"
#include "PrintedPages.h"
#include "Rudodo_Display.h"
#include "ScriptedPrompt.h"
#include "Tashin_Display.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"
#include "platform/Clock.h"
#include "settings/IniRedWrt.h"

#include <QRegularExpression>

#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Zv123456"); // prefix of other hosts + last six of the code

// A tool's output, its last line end taken off.
QString run(const QString &program, const QStringList &arguments)
{
    return RunTool(program, arguments).trimmed();
}

TEST(KioskAndStationTest, ATicketIsCountedCalledAndSignedUpForMail)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || !QFile::exists("/usr/sbin/dovecot"))
        GTEST_SKIP() << "needs a desktop and the mail servers: run through scripts/test.sh";
    TestInstallationFolder folder;
    ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
    MailServers servers(kPassword);
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    QTcpServer printer; // a receipt printer without a driver
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    QByteArray printed;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = printer.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead,
                             [&printed, socket] { printed += socket->readAll(); });
    });

    const QDate today = QDate::currentDate();
    const QString list = folder.filePath("temp/" + today.toString("yyMMdd") + ".tmp");
    WriteBytes(folder.filePath("hkserver.ini"), "0001 127.0.0.1\r\n0002 127.0.0.1\r\n0003 zorvmail.test\r\n");
    WriteBytes(
        SettingsPathOf(folder.path()),
        Sjis("[USER INFOMATION]\r\nTODAY=\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=さくら薬局\r\n"
             "FIRST NO=1\r\nFIRST CLEA=1\r\nBAR CODE=1\r\n[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\n"
             "MACHI=2\r\nTALK SELECT=0\r\n[MAIL INFOMATION]\r\nUSER ID=shop\r\nUSER CODE=ABC123456\r\n"
             "DOMAIN=zorvmail.test\r\nQR MSSG=1\r\nPORT SMPT=") +
            QByteArray::number(servers.smtpPort()) +
            "\r\nPORT POP3=" + QByteArray::number(servers.pop3Port()) +
            "\r\n[TICKETER]\r\nMODE=window\r\nOUTPUT=escpos\r\nDEVICE=127.0.0.1:" +
            QByteArray::number(printer.serverPort()) + "\r\n");

    ScriptedPrompt prompt;
    FrameServices services;
    services.station = {folder.path(), [] { return QTime::currentTime(); },
                        [](const QString &, const QString &) {}, [](const QString &) {}};
    services.prompt = &prompt;
    services.waitForHost = [] {};
    services.chooseHost = [] {};
    services.today = [today] { return today; };
    Tashin_Display station(services);
    ASSERT_TRUE(station.startUp(""));
    ASSERT_TRUE(
        WaitUntil([&] { return station.display()->waitingPictures().contains("0b.gif"); }, kHungTestMs))
        << station.display()->waitingPictures().toStdString();

    // The customer presses the kiosk's button; its key reaches the kiosk as X11 events.
    quint32 code = 4711;
    KioskWindow kiosk(folder.path(), Clock::system(), [&] { return code++; });
    kiosk.showAsSet();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !run("xdotool", {"search", "--name", "^発券機$"}).isEmpty();
        },
        kHungTestMs));
    const QString kioskWindow = run("xdotool", {"search", "--name", "^発券機$"}).section('\n', 0, 0);
    run("xdotool", {"windowactivate", "--sync", kioskWindow, "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return kiosk.shownNumber() == "001"; }, kHungTestMs));
    EXPECT_TRUE(
        WaitUntil([&] { return station.display()->waitingPictures().contains("1b.gif"); }, kHungTestMs))
        << station.display()->waitingPictures().toStdString();

    // The printed ticket's codes, read as a scanner and a phone read them.
    ASSERT_TRUE(WaitUntil([&] { return printed.endsWith(QByteArray("\x1d\x56\x42\x00", 4)); }, kHungTestMs));
    QTemporaryDir out;
    const ReceivedTickets tickets = ReadEscPos(printed);
    ASSERT_EQ(tickets.tickets.size(), 1);
    tickets.tickets[0].save(out.filePath("ticket.png"));
    const QStringList codes = CodesOnImage(out.filePath("ticket.png"));
    ASSERT_EQ(codes.size(), 2) << codes.join(' ').toStdString();
    const QString barcode = codes.filter(QRegularExpression("^A0001\\d{6}B$")).value(0);
    const QString mailto = codes.filter("mailto:").value(0);
    ASSERT_FALSE(barcode.isEmpty());
    ASSERT_TRUE(mailto.startsWith("mailto:shop@zorvmail.test?subject=001")) << mailto.toStdString();

    // The barcode typed into the station as the scanner types it calls the ticket.
    const QString stationWindow =
        run("xdotool", {"search", "--name", "^" + kStationCaption + "$"}).section('\n', 0, 0);
    run("xdotool", {"windowactivate", "--sync", stationWindow, "type", barcode});
    const auto record = [&] { return ReadListRecords(list).value(0); };
    EXPECT_TRUE(
        WaitUntil([&] { return record().trimmed(ListRecord::Status) == StatusMark::Called; }, kHungTestMs));
    EXPECT_TRUE(WaitUntil(
        [&] { return station.display()->gridText(50) == "001" || station.display()->gridText(0) == "001"; },
        kHungTestMs));

    // The QR code's mail, taken in by the notifier, signs the customer up on that ticket.
    servers.put({QJsonObject{{"from", "taro@example.jp"},
                             {"subject", mailto.section("subject=", 1)},
                             {"date", QDateTime::currentDateTime().toString(Qt::RFC2822Date)},
                             {"id", "signup"}}});
    QProcess notifier;
    notifier.setProcessEnvironment(ProgramEnvironment());
    notifier.start(folder.filePath("notifier"), {"-JRV"});
    EXPECT_TRUE(WaitUntil([&] { return notifier.state() == QProcess::NotRunning; }, kHungTestMs * 2));
    EXPECT_EQ(record().trimmed(ListRecord::MailAddress), "taro@example.jp");
    EXPECT_EQ(record().trimmed(ListRecord::TicketCode), mailto.section("subject=", 1).mid(3));
}

} // namespace
