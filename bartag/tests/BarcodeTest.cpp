/*
 * Unit tests for the Codabar drawing and the card-sheet logic. They check module strings and check
 * characters, that a block of 2 doubles every bar and space, and that an external reader
 * (`zbarimg`) decodes rendered symbols. They also cover the card picture size, the field
 * normalisation, the printer choice, paper texts, run rows, and the fixed tail sequence.
 */
#include "CardPrinting.h"
#include "CardSheet.h"
#include "TestFiles.h"
#include "cBarcode.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// No target painter is set; `moduleString` needs none.
QString modulesOf(const QString &code, const QString &start, const QString &stop, bool check)
{
    cBarcode barcode;
    barcode.Code = code;
    barcode.StartChr = start;
    barcode.StopChr = stop;
    barcode.Check = check;
    return barcode.moduleString();
}

TEST(CodabarTest, ModulesAndCheckCharacter)
{
    const QString digits = modulesOf("0123456789", "A", "A", false);
    // The start, ten digits and the stop make 12 groups.
    EXPECT_EQ(digits.size(), 168); // 12 characters of 14 modules
    // The symbol opens with the start character's group, followed by those of 0 and 1.
    EXPECT_TRUE(digits.startsWith("10111000100010"
                                  "10101000111000"
                                  "10101110001000"));
    EXPECT_TRUE(digits.endsWith("11101000101000"
                                "10111000100010"));

    cBarcode card;
    card.Code = "0042901234";
    card.StartChr = "A";
    card.StopChr = "B";
    card.Check = true;
    EXPECT_EQ(card.fullText(), "A00429012346B"); // sum 58, 58 mod 16 = 10, 16 - 10 = 6
    // 13 characters, the check character included, of 14 modules each.
    EXPECT_EQ(card.moduleString().size(), 182);
    EXPECT_EQ(cBarcode::checkCharacter("A0000B"), QChar(u'+')); // 33 mod 16 = 1: value 15
    EXPECT_EQ(cBarcode::checkCharacter("A"), QChar(u'0'));      // 16 mod 16 = 0: value 0
    // Lower-case start, stop and letters in the code encode exactly like upper case.
    EXPECT_EQ(modulesOf("a1b", "a", "b", false), modulesOf("A1B", "A", "B", false));
    EXPECT_EQ(modulesOf("1x2", "A", "B", false),
              modulesOf("12", "A", "B", false)); // outside the set: left out
}

// Renders a symbol with `block` pixels per module and a quiet zone around it.
QImage render(const QString &code, bool check, int block)
{
    // 200 modules of room per block width, plus a 20-pixel margin on each side as a quiet zone for
    // the reader.
    QImage image(200 * block + 40, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QFont("ＭＳ ゴシック", 8));
    cBarcode barcode;
    barcode.Target = &painter;
    barcode.Left = 20;
    barcode.Top = 4;
    barcode.Block = block;
    barcode.Height = 30;
    barcode.Code = code;
    barcode.StartChr = "A";
    barcode.StopChr = "B";
    barcode.Check = check;
    barcode.PrintBar();
    return image;
}

// The runs of black and white along the middle of the bars.
QList<int> runs(const QImage &image)
{
    QList<int> lengths;
    bool black = false;
    int length = 0;
    // Scanning starts at `Left`, where the first black module is, along row 10, inside the bars
    // (rows 4 to 33). The run still going at the right edge is never appended.
    for (int x = 20; x < image.width(); ++x) {
        const bool pixel = qGray(image.pixel(x, 10)) < 128;
        if (pixel == black) {
            ++length;
            continue;
        }
        // Skips the empty run before the first pixel, so the list starts with a black run.
        if (length)
            lengths << length;
        black = pixel;
        length = 1;
    }
    return lengths;
}

TEST(CodabarTest, BlockTwoDoublesEveryModule)
{
    QList<int> single = runs(render("0042901234", false, 1));
    QList<int> doubled = runs(render("0042901234", false, 2));
    // Both lists are trimmed the same way before the run lengths are compared.
    single.removeLast(); // the trailing white differs in length
    doubled.removeLast();
    ASSERT_EQ(single.size(), doubled.size());
    for (int index = 0; index < single.size(); ++index)
        EXPECT_EQ(doubled[index], 2 * single[index]) << index;
}

// Needs `zbarimg` on the path. `--raw` prints only the decoded data, start and stop characters
// included, and each image is written at block 2.
TEST(CodabarTest, AnIndependentReaderDecodesTheSymbols)
{
    QTemporaryDir folder;
    struct Case
    {
        const char *code;
        bool check;
        const char *decoded;
    };
    for (const Case &c :
         {Case{"0042901234", false, "A0042901234B"}, Case{"0105829999", false, "A0105829999B"},
          Case{"0042901234", true, "A00429012346B"}, Case{"0123456789", false, "A0123456789B"}}) {
        const QString png = folder.filePath(QString(c.code) + (c.check ? "c" : "") + ".png");
        ASSERT_TRUE(render(c.code, c.check, 2).save(png));
        QProcess zbar;
        zbar.start("zbarimg", {"--nodbus", "--raw", "-q", png});
        // Allows 20 seconds for each decode before the test fails.
        ASSERT_TRUE(zbar.waitForFinished(20000));
        EXPECT_EQ(QString::fromLatin1(zbar.readAllStandardOutput()).trimmed(), c.decoded) << c.code;
    }
}

TEST(CodabarTest, CardPictureCarriesTheOperationCode)
{
    const QImage picture = RenderCardPicture(CardData(1, "912345"), BarcodeSettings{});
    // 2865 × 96 / 1440 = 191 and 620 × 96 / 1440 ≈ 41.3, rounded to 41.
    EXPECT_EQ(picture.width(), 191); // 2865 × 620 twips at 96 dpi
    EXPECT_EQ(picture.height(), 41);
    // The first black module is one pixel from the left and top edges.
    EXPECT_LT(qGray(picture.pixel(1, 1)), 128);
    EXPECT_GT(qGray(picture.pixel(0, 1)), 128);
    EXPECT_GT(qGray(picture.pixel(1, 0)), 128);
}

TEST(CardSheetTest, NumberFields)
{
    struct Case
    {
        const char *typed;
        const char *first;
        const char *sheets;
    };
    for (const Case &c : {Case{"7", "007", "7"}, Case{"12", "012", "12"}, Case{"1234", "234", "1234"},
                          Case{"abc", "001", "1"}, Case{"0", "001", "1"}, Case{"", "001", "1"},
                          Case{"1000", "001", "1000"}, Case{" 5", "005", " 5"}}) {
        EXPECT_EQ(NormaliseFirstNumber(c.typed), c.first) << c.typed;
        EXPECT_EQ(NormaliseSheets(c.typed), c.sheets) << c.typed;
    }
    // The sheets printed are the field's numeric value, as the field shows it.
    for (const auto &[typed, sheets] :
         {std::pair{"2abc", 2}, {"abc", 1}, {"0", 1}, {" 3", 3}, {"999999", 100000}})
        EXPECT_EQ(SheetCount(typed), sheets) << typed;
}

TEST(CardSheetTest, StartPrinterIsTheDefaultOrTheFirst)
{
    EXPECT_EQ(StartPrinter("B", {"A", "B"}), "B");
    EXPECT_EQ(StartPrinter("", {"A", "B"}), "A");
    EXPECT_EQ(StartPrinter("", {}), "");
}

TEST(CardSheetTest, PaperTexts)
{
    EXPECT_EQ(PaperText(9, 210, 297), "A4、210 x 297 mm");
    EXPECT_EQ(PaperText(69, 200, 148), "往復はがき　200 x 148 mm");
    EXPECT_EQ(PaperText(0, 100, 148), "　　　100 x 148 mm");
    // Neither 119 nor 106 is in the paper table, so both give the size text.
    EXPECT_EQ(PaperText(119, 100, 148), "　　　100 x 148 mm");
    EXPECT_EQ(PaperText(106, 5, 7), "　　　5 x 7 mm");
    EXPECT_EQ(PaperText(256, 1234567, 9), "234567 x 9 mm"); // the last six characters
}

TEST(CardSheetTest, RowsOfARun)
{
    EXPECT_EQ(CardRows(1, 1, kPlainA4Layout).size(), 16);
    EXPECT_EQ(CardRows(1, 1, kLabelLayout).size(), 10);
    EXPECT_EQ(CardRows(1, 2, kPlainA4Layout).last(), (QList<int>{94, 95, 96}));
    // The run would end far above 999, but it stops at the row that holds 999.
    EXPECT_EQ(CardRows(997, 5, kPlainA4Layout), (QList<QList<int>>{{997, 998, 999}}));
    EXPECT_EQ(CardRows(998, 1, kPlainA4Layout), (QList<QList<int>>{{998, 999}}));
}

TEST(CardSheetTest, TailsAreTheSameAtEveryStart)
{
    TailSequence first, second;
    QStringList tails;
    for (int index = 0; index < 100; ++index) {
        tails << first.next(u'9');
        EXPECT_EQ(tails.last(), second.next(u'9'));
        EXPECT_EQ(tails.last().size(), 6);
        // `next` takes the state modulo 30001, so no tail can exceed 30000.
        EXPECT_LE(tails.last().mid(1).toInt(), 30000);
    }
    tails.removeDuplicates();
    // Over 100 draws, the tails are expected to be mostly distinct, not a repeated value.
    EXPECT_GT(tails.size(), 90); // they do vary
    EXPECT_EQ(CardData(42, "901234"), "0042901234");
}

} // namespace
