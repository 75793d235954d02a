#include "CardPrinting.h"

#include "cBarcode.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kScreenDpi = 96.0;
// The number under a card: a small gap below the card's picture, and a size that fits
// between the rows (a row is 960 twips, a picture 620).
constexpr double kNumberGapTwips = 20;
constexpr int kNumberPointSize = 14;
const QString kHeadingFont = QStringLiteral("ＭＳ Ｐ明朝");
const QString kNumberFont = QStringLiteral("ＭＳ Ｐゴシック");
const QString kPictureFont = QStringLiteral("ＭＳ ゴシック");

QString fullWidthDigits(int number)
{
    QString text = QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
    for (QChar &c : text)
        c = QChar(c.unicode() - u'0' + 0xFF10);
    return text;
}

// Text runs from the top-left corner of the page line by line, each line one em high, the
// height of its font; pictures do not move it.
class TextLines
{
public:
    explicit TextLines(QPainter &painter) : m_painter(painter) {}

    void reset() { m_y = 0; }
    // Text at a text column, counted from 1, each as wide as the font's average character.
    void put(const QFont &font, int column, const QString &text)
    {
        m_painter.setFont(font);
        const QFontMetricsF metrics(font, m_painter.device());
        m_painter.drawText(QPointF((column - 1) * metrics.averageCharWidth(), baseline(metrics, font)), text);
    }
    void endLine(const QFont &font) { m_y += lineHeight(font); }

private:
    double baseline(const QFontMetricsF &metrics, const QFont &font) const
    {
        return m_y + std::min(metrics.ascent(), lineHeight(font));
    }
    double lineHeight(const QFont &font) const
    {
        return font.pointSizeF() * m_painter.device()->logicalDpiY() / 72.0;
    }

    QPainter &m_painter;
    double m_y = 0;
};

} // namespace

QImage RenderCardPicture(const QString &data, const BarcodeSettings &settings)
{
    const int width = qRound(kPictureWidthTwips * kScreenDpi / kTwipsPerInch);
    const int height = qRound(kPictureHeightTwips * kScreenDpi / kTwipsPerInch);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.setDotsPerMeterX(qRound(kScreenDpi / 0.0254));
    picture.setDotsPerMeterY(qRound(kScreenDpi / 0.0254));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(kPictureFont);
    font.setPointSizeF(11.25);
    painter.setFont(font);
    painter.setPen(Qt::black);
    cBarcode barcode;
    barcode.Target = &painter;
    barcode.Block = 1;
    barcode.Left = settings.left;
    barcode.Top = settings.top;
    barcode.Height = settings.height;
    barcode.Code = data;
    barcode.StartChr = QStringLiteral("A");
    barcode.StopChr = QStringLiteral("B");
    barcode.Check = settings.check;
    barcode.PrintBar();
    return picture;
}

bool PrintCards(const PrintRun &run, TailSequence &tails, const std::function<void()> &onRow)
{
    QPrinter printer(QPrinterInfo::printerInfo(run.printerName), QPrinter::HighResolution);
    if (!printer.isValid())
        return false;
    printer.setPageSize(run.pageSize);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);
    printer.setDocName(QStringLiteral("bartag"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;

    const double scaleX = printer.logicalDpiX() / kTwipsPerInch;
    const double scaleY = printer.logicalDpiY() / kTwipsPerInch;
    QFont heading(kHeadingFont);
    heading.setPointSize(12);
    QFont boldNumber(kNumberFont);
    boldNumber.setPointSize(kNumberPointSize);
    boldNumber.setBold(true);

    TextLines lines(painter);
    const auto printHeading = [&] {
        lines.put(heading, 2, u'◆' + HeadingOf(run.type));
        lines.endLine(heading);
        lines.endLine(heading);
    };
    printHeading();

    const SheetLayout &layout = *run.layout;
    const QChar operation = OperationCharacterOf(run.type);
    int row = 1;
    for (const QList<int> &numbers : CardRows(run.firstNumber, run.sheets, layout)) {
        if (onRow)
            onRow();
        const QString rowTails[3] = {tails.next(operation), tails.next(operation), tails.next(operation)};
        if (row > layout.rows) {
            printer.newPage();
            row = 1;
            lines.reset();
            printHeading();
        }
        for (int column = 0; column < numbers.size(); ++column) {
            const QImage picture =
                RenderCardPicture(CardData(numbers[column], rowTails[column]), run.barcode);
            // Each pixel stays a crisp module: no smoothing when it is enlarged for the printer.
            const QRectF target(layout.columnX[column] * scaleX, layout.rowY(row) * scaleY,
                                kPictureWidthTwips * scaleX, kPictureHeightTwips * scaleY);
            painter.drawImage(target, picture);
        }
        if (layout.numberLine) {
            // Each number stands under its own card, at the card's left edge. Beside the card
            // (where Windows puts it, at text columns) it would stand in the quiet zone that a
            // Codabar symbol needs on both sides, and the scanner could not read the card.
            for (int column = 0; column < numbers.size(); ++column) {
                const QPointF topLeft(layout.columnX[column] * scaleX,
                                      (layout.rowY(row) + kPictureHeightTwips + kNumberGapTwips) * scaleY);
                painter.setFont(boldNumber);
                const QFontMetricsF metrics(boldNumber, painter.device());
                painter.drawText(topLeft + QPointF(0, metrics.ascent()), fullWidthDigits(numbers[column]));
            }
        }
        ++row;
    }
    return painter.end();
}
