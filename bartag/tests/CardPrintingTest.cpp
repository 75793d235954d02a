// Printing card sheets through the print system onto a PDF printer, and reading the cards
// back with a barcode reader. The test script sets up the printer (scripts/test.sh).
#include "CardPaper.h"
#include "PrintedPages.h"
#include "Waiting.h"
#include "cBarcode.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The codes the reader found on one page of the PDF.
struct Page
{
    QStringList codes;
};

class CardPrintingTest : public testing::Test
{
protected:
    // Both variables come from the test script; without them every test in the fixture is skipped.
    void SetUp() override
    {
        printer = qEnvironmentVariable("RUDODO_TEST_PRINTER");
        outFolder = qEnvironmentVariable("RUDODO_TEST_PDF_OUT");
        if (printer.isEmpty() || outFolder.isEmpty())
            GTEST_SKIP() << "no test printer: run through scripts/test.sh";
    }

    // Prints with the window and answers the codes found on each page of the PDF, read at
    // each of `resolutions` (dots per inch); the reads at every resolution must agree.
    QList<Page> printAndRead(CardPaper &paper, const QList<int> &resolutions = {300})
    {
        // Old PDFs are removed first so that the wait picks up only the file from this print.
        for (const QString &old : QDir(outFolder).entryList({"*.pdf"}, QDir::Files))
            QFile::remove(QDir(outFolder).filePath(old));
        EXPECT_TRUE(paper.print());
        // Waits up to 60 seconds for the PDF printer to write its file.
        const QString pdf = WaitForPrintedPdf(outFolder, printer, 60000);
        if (pdf.isEmpty()) {
            ADD_FAILURE() << "no PDF came out of the printer";
            return {};
        }
        QList<Page> first;
        for (int dpi : resolutions) {
            const QList<Page> pages = readPages(pdf, dpi);
            if (first.isEmpty())
                first = pages;
            EXPECT_EQ(pages.size(), first.size()) << dpi << " dpi";
            // Limited to the shorter list so that a page-count mismatch, already reported above,
            // does not index past the end.
            for (qsizetype page = 0; page < std::min(pages.size(), first.size()); ++page)
                EXPECT_EQ(pages[page].codes, first[page].codes) << dpi << " dpi, page " << page + 1;
        }
        return first;
    }

    static QList<Page> readPages(const QString &pdf, int dpi)
    {
        QList<Page> result;
        for (const QStringList &codes : CodesOnPdfPages(pdf, dpi))
            result.append({codes});
        return result;
    }

    static QStringList numbersOf(const Page &page)
    {
        QStringList numbers;
        // A code reads "A0" followed by the three-digit number, so characters 2 to 4 are the
        // number: "A0042901234B" gives "042".
        for (const QString &code : page.codes)
            numbers << code.mid(2, 3);
        return numbers;
    }
    static QStringList range(int first, int last)
    {
        QStringList numbers;
        for (int number = first; number <= last; ++number)
            numbers << QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
        return numbers;
    }

    CardPaper *openWindow()
    {
        // Warnings are collected into `warnings` instead of shown, so that a test can assert none
        // came.
        window =
            std::make_unique<CardPaper>([this](const QString &, const QString &text) { warnings << text; });
        window->show();
        QCoreApplication::processEvents(); // the lists are filled by work queued at the first showing
        // The printer is chosen by typing its name into the editable list.
        window->findChild<QComboBox *>("cmbPrinter")->setEditText(printer);
        return window.get();
    }
    void setFields(const QString &first, const QString &sheets)
    {
        window->findChild<QLineEdit *>("txtFirst")->setText(first);
        window->findChild<QLineEdit *>("txtSheets")->setText(sheets);
    }

    QString printer;
    QString outFolder;
    std::unique_ptr<CardPaper> window;
    QStringList warnings;
};

TEST_F(CardPrintingTest, SheetsOfCardsScanBackToTheirCodes)
{
    openWindow();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(window->findChild<QComboBox *>("cmbPaper")->currentText(), "A4、210 x 297 mm");

    // A4 plain paper, common cards 001 to 048 on one page.
    setFields("001", "1");
    QList<Page> pages = printAndRead(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(numbersOf(pages[0]), range(1, 48));
    // Start A, "0", three digits, the common operation character 9, five tail digits, and stop B.
    const QRegularExpression commonCard("^A0\\d{3}9\\d{5}B$");
    for (const QString &code : pages[0].codes)
        EXPECT_TRUE(commonCard.match(code).hasMatch()) << code.toStdString();

    // Two sheets: the second page begins again and holds 049 to 096.
    setFields("001", "2");
    pages = printAndRead(*window);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(numbersOf(pages[0]), range(1, 48));
    EXPECT_EQ(numbersOf(pages[1]), range(49, 96));

    // The run ends at 999.
    setFields("997", "5");
    pages = printAndRead(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(numbersOf(pages[0]), range(997, 999));

    // Label sheet, call cards: 30 on one page.
    window->findChild<QRadioButton *>("optLabels")->click();
    // The button name carries the enum's integer value, so the call-only button is found by that
    // value.
    window->findChild<QRadioButton *>(QStringLiteral("optCard%1").arg(int(CardType::CallOnly)))->click();
    setFields("001", "1");
    pages = printAndRead(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(numbersOf(pages[0]), range(1, 30));
    for (const QString &code : pages[0].codes)
        EXPECT_EQ(code.at(5), u'7') << code.toStdString();
}

TEST_F(CardPrintingTest, EveryCardScansWithAndWithoutTheCheckCharacter)
{
    openWindow();
    struct Case
    {
        const char *paper;
        bool check;
        int cards;
    };
    for (const Case c : {Case{"optPlainA4", false, 48}, Case{"optPlainA4", true, 48},
                         Case{"optLabels", false, 30}, Case{"optLabels", true, 30}}) {
        window->findChild<QRadioButton *>(c.paper)->click();
        window->findChild<QCheckBox *>("chkCheck")->setChecked(c.check);
        setFields("001", "1");
        // Reads each PDF at 300 and 200 dpi; `printAndRead` fails the test if the two reads
        // differ.
        const QList<Page> pages = printAndRead(*window, {300, 200});
        ASSERT_EQ(pages.size(), 1) << c.paper << c.check;
        EXPECT_EQ(numbersOf(pages[0]), range(1, c.cards)) << c.paper << " check " << c.check;
        for (const QString &code : pages[0].codes) {
            // Strips the start and stop characters, leaving the data and the check character, if
            // any.
            const QString data = code.mid(1, code.size() - 2);
            // Start, ten data characters and stop make 12; the check character makes 13.
            EXPECT_EQ(code.size(), c.check ? 13 : 12) << code.toStdString();
            // The check character makes the sum of all characters a multiple of 16.
            if (c.check) {
                // Recomputes the check character over the code without it, with start A and stop
                // B, and compares it with the one read.
                EXPECT_EQ(cBarcode::checkCharacter("A" + data.chopped(1) + "B"), data.back())
                    << code.toStdString();
            }
        }
    }
}

TEST_F(CardPrintingTest, PlaceIsWhereThePrinterIsAttached)
{
    openWindow();
    QString places;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().startsWith("場所"))
            places += label->text();
    }
    // The test printer's queue device URI, shown on the place label.
    EXPECT_EQ(places, "場所 : cups-pdf:/rudodo");
}

TEST_F(CardPrintingTest, PartOfThePrinterNameIsEnough)
{
    openWindow();
    // Only the first eight characters of the printer name are typed, and printing must still
    // produce a full page of 48 cards.
    window->findChild<QComboBox *>("cmbPrinter")->setEditText(printer.left(8));
    setFields("100", "1");
    const QList<Page> pages = printAndRead(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].codes.size(), 48);
}

} // namespace
