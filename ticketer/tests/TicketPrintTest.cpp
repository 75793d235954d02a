// Printed tickets read back as a customer's phone and the station's scanner read them: the
// PDF a printer gets, a CUPS queue (a PDF printer set up by scripts/test.sh) and a receipt
// printer spoken to in ESC/POS.
#include "EscPosReceiver.h"
#include "PaintTicket.h"
#include "PrintedPages.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "TicketLayout.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TicketContent sampleContent()
{
    TicketContent content;
    content.shopName = "さくら薬局 駅前店";
    content.ticket = {123, QDateTime(QDate(2026, 12, 13), QTime(9, 15, 2)), "912345", 14, 25};
    content.messages = {"番号をお呼びするまでお待ちください。", "本日はご来店ありがとうございます。"};
    content.barcode = true;
    content.mailAccount = "sakura@example.jp";
    content.statusPage = "http://www.example.jp/web/sakura/";
    return content;
}

// The ticket's PDF, as Qt hands it to a printer: its texts and its codes read back, on each
// paper. The card carries one QR code, the registration's.
TEST(TicketPaperTest, EachPaperReadsBackToItsTextsAndCodes)
{
    const TicketContent content = sampleContent();
    const QStringList rollCodes{"A0123091502B", "http://www.example.jp/web/sakura/#123",
                                "mailto:sakura@example.jp?subject=123912345"};
    for (TicketPaper paper : {TicketPaper::Roll58, TicketPaper::Roll80, TicketPaper::Card}) {
        const TicketLayout layout = LayOutTicket(content, paper);
        QTemporaryDir out;
        const QString pdf = out.filePath("ticket.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setFullPage(true);
            printer.setPageSize(QPageSize(QSizeF(layout.widthMm, layout.heightMm), QPageSize::Millimeter));
            printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            QPainter painter(&printer);
            PaintTicket(painter, layout, printer.resolution() / 25.4);
        }
        // Compared as a reader sees them: the PDF may name a glyph that a radical shares with
        // its ideograph ("⽉" for "月") by the radical.
        const QString text =
            RunTool("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
        // The card leaves out the caption and what does not fit: the second message.
        QStringList texts{"さくら薬局 駅前店", "123",    "2026年12月13日 09:15:02",
                          "お待ちの方 14人",   "約25分", "番号をお呼びするまで",
                          "QRコード"};
        if (paper != TicketPaper::Card)
            texts << "受付番号"
                  << "ご来店ありがとうございます";
        for (const QString &expected : texts)
            EXPECT_TRUE(text.contains(expected.normalized(QString::NormalizationForm_KC)))
                << int(paper) << ": " << expected.toStdString() << "\n"
                << text.toStdString();
        const QList<QStringList> pages = CodesOnPdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        const QStringList expected =
            paper == TicketPaper::Card ? QStringList{rollCodes[0], rollCodes[2]} : rollCodes;
        EXPECT_EQ(pages[0], expected) << int(paper);
    }
}

class TicketPrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        today = QDate::currentDate().toString("yyMMdd");
    }
    // rudodo.ini for the ticket: `ticketer` lines in its [TICKETER] section, `rudodo` lines
    // in [RUDODO1 INFOMATION] and further `sections`.
    void settings(const QByteArray &ticketer, const QByteArray &rudodo = {}, const QByteArray &sections = {})
    {
        WriteBytes(
            folder.filePath("rudodo.ini"),
            Sjis("[USER INFOMATION]\r\nTODAY=") + today.toLatin1() +
                Sjis("\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=さくら薬局\r\nFIRST NO=1\r\nFIRST CLEA=1\r\n"
                     "BAR CODE=1\r\nMSSG 1=お待ちください。\r\n") +
                rudodo + "[MAIL INFOMATION]\r\nUSER ID=sakura\r\nDOMAIN=example.jp\r\nQR MSSG=1\r\n" +
                sections + "[TICKETER]\r\n" + ticketer);
    }
    // Runs "ticketer -issue"; its exit status, with what it said.
    int issue(QString *said = nullptr, const std::function<void()> &meanwhile = {})
    {
        QProcess issuer;
        issuer.setProcessEnvironment(ProgramEnvironment());
        issuer.start(folder.filePath("ticketer"), {"-issue"});
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (meanwhile)
                    meanwhile();
                return issuer.state() == QProcess::NotRunning;
            },
            kHungTestMs));
        if (said)
            *said = QString::fromUtf8(issuer.readAllStandardOutput() + issuer.readAllStandardError());
        return issuer.exitCode();
    }
    // The codes the last ticket of the list must carry: its barcode and its registration QR.
    QStringList expectedCodes()
    {
        const QList<ListRecord> records = ReadListRecords(folder.filePath("temp/" + today + ".tmp"));
        if (records.isEmpty())
            return {};
        const ListRecord &last = records.last();
        const QString number = last.trimmed(ListRecord::Number);
        QStringList codes{"A0" + number + last.trimmed(ListRecord::IssuedAt).remove(':') + "B",
                          "mailto:sakura@example.jp?subject=" + number +
                              last.trimmed(ListRecord::TicketCode)};
        codes.sort();
        return codes;
    }

    TestInstallationFolder folder;
    QString today;
};

// On a CUPS queue: every paper's PDF scans back to the ticket's own codes, "PAGE" copies.
TEST_F(TicketPrintTest, TicketsFromTheQueueScanBackToTheirCodes)
{
    const QString printer = qEnvironmentVariable("RUDODO_TEST_PRINTER");
    const QString outFolder = qEnvironmentVariable("RUDODO_TEST_PDF_OUT");
    if (printer.isEmpty() || outFolder.isEmpty())
        GTEST_SKIP() << "no test printer: run through scripts/test.sh";
    struct Case
    {
        const char *name;
        QByteArray paper;
        QByteArray rudodo;
        QByteArray sections;
        QSizeF sizeMm; // the width alone for a roll
    };
    const Case cases[] = {{"58 mm", "PAPER=58\r\n", "", "", {58, 0}},
                          {"80 mm", "PAPER=80\r\n", "PAGE=2\r\n", "", {80, 0}},
                          {"card", "", "", "[PRINT1 INFOMATION]\r\nCARD PRINTER=1\r\n", {91, 55}}};
    for (const Case &c : cases) {
        for (const QString &old : QDir(outFolder).entryList({"*.pdf"}, QDir::Files))
            QFile::remove(QDir(outFolder).filePath(old));
        settings("OUTPUT=cups\r\nPRINTER=" + printer.toLatin1() + "\r\n" + c.paper, c.rudodo, c.sections);
        QString said;
        ASSERT_EQ(issue(&said), 0) << c.name << ": " << said.toStdString();
        const QString pdf = WaitForPrintedPdf(outFolder, printer, 60000);
        ASSERT_FALSE(pdf.isEmpty()) << c.name;
        const QStringList size = RunTool("pdfinfo", {pdf}).section("Page size:", 1).simplified().split(' ');
        const auto points = [](double mm) { return mm * 72 / 25.4; };
        EXPECT_NEAR(size.value(0).toDouble(), points(c.sizeMm.width()), 1.5) << c.name;
        if (c.sizeMm.height() > 0) {
            EXPECT_NEAR(size.value(2).toDouble(), points(c.sizeMm.height()), 1.5) << c.name;
        }
        const QList<QStringList> pages = CodesOnPdfPages(pdf);
        ASSERT_EQ(pages.size(), c.rudodo.contains("PAGE=2") ? 2 : 1) << c.name;
        for (const QStringList &page : pages)
            EXPECT_EQ(page, expectedCodes()) << c.name;
    }
}

// A queue that does not exist: the ticket is issued all the same and the fault is said.
TEST_F(TicketPrintTest, AMissingQueueIsSaidAndTheTicketStays)
{
    settings("OUTPUT=cups\r\nPRINTER=NO_SUCH_QUEUE\r\n");
    QString said;
    EXPECT_EQ(issue(&said), 0);
    EXPECT_TRUE(said.contains("発券しました：001")) << said.toStdString();
    EXPECT_TRUE(said.contains("「NO_SUCH_QUEUE」が見つかりません")) << said.toStdString();
    EXPECT_EQ(ReadListRecords(folder.filePath("temp/" + today + ".tmp")).size(), 1);
}

// A receipt printer on host:port gets the raster and the cut, once per copy; the raster
// scans back to the ticket's codes. One that does not answer is said, and the ticket stays.
TEST_F(TicketPrintTest, AReceiptPrinterGetsARasterThatScans)
{
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    QByteArray received;
    QList<QTcpSocket *> connections;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = printer.nextPendingConnection()) {
            connections << socket;
            QObject::connect(socket, &QTcpSocket::readyRead,
                             [&received, socket] { received += socket->readAll(); });
        }
    });
    for (const QByteArray paper : {"58", "80"}) {
        received.clear();
        settings("OUTPUT=escpos\r\nPAPER=" + paper +
                     "\r\nDEVICE=127.0.0.1:" + QByteArray::number(printer.serverPort()) + "\r\n",
                 "PAGE=2\r\n");
        QString said;
        ASSERT_EQ(issue(&said), 0) << said.toStdString();
        EXPECT_FALSE(said.contains("印刷できません")) << said.toStdString();
        ASSERT_TRUE(
            WaitUntil([&] { return received.endsWith(QByteArray("\x1d\x56\x42\x00", 4)); }, kHungTestMs));
        const ReceivedTickets tickets = ReadEscPos(received);
        EXPECT_TRUE(tickets.initialised);
        ASSERT_EQ(tickets.tickets.size(), 2);
        EXPECT_EQ(tickets.tickets[0].width(), paper == "58" ? 384 : 576);
        QTemporaryDir out;
        tickets.tickets[1].save(out.filePath("ticket.png"));
        EXPECT_EQ(CodesOnImage(out.filePath("ticket.png")), expectedCodes()) << paper.constData();
    }

    const quint16 port = printer.serverPort();
    printer.close();
    settings("OUTPUT=escpos\r\nDEVICE=127.0.0.1:" + QByteArray::number(port) + "\r\n");
    QString said;
    EXPECT_EQ(issue(&said), 0);
    EXPECT_TRUE(said.contains("応答しません")) << said.toStdString();
    EXPECT_EQ(ReadListRecords(folder.filePath("temp/" + today + ".tmp")).size(), 3);
}

} // namespace
