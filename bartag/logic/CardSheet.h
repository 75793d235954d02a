#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What a sheet of operation cards looks like and which codes it carries.

enum class CardType { Common, Registration, CallOnly, CompleteOnly };
QChar OperationCharacterOf(CardType type);
QString HeadingOf(CardType type);

struct SheetLayout
{
    int cardsPerSheet;
    int rows;
    int columnX[3]; // twips from the printable area's left edge
    int firstRowY;  // twips
    int rowPitch;   // twips
    bool numberLine;
    int rowY(int row) const { return (row - 1) * rowPitch + firstRowY; }
};
extern const SheetLayout kPlainA4Layout; // "A4普通用紙"
extern const SheetLayout kLabelLayout;   // "ラベルシール"

// The size of the barcode picture of one card, in twips; one pixel is one module.
constexpr int kPictureWidthTwips = 2865;
constexpr int kPictureHeightTwips = 620;

// The code tails of the cards: the operation character and a number from 0 to 30000 as
// five digits. The sequence is the same at every start, never seeded from the clock.
class TailSequence
{
public:
    QString next(QChar operationCharacter);

private:
    std::uint32_t m_state = 48271; // the minimal standard generator, a fixed start
};

// A card's data between the start and stop characters: "0", the number as three digits,
// and its tail.
QString CardData(int number, const QString &tail);

// The first-number field after leaving it: the last three digits of its value ("12" is
// "012", "1234" is "234"); "001" when that is 0.
QString NormaliseFirstNumber(const QString &text);
// The sheets field after leaving it: "1" when its value is not above 0.
QString NormaliseSheets(const QString &text);

// How many sheets the sheets field asks for: its numeric value (leading digits, "2abc"
// is 2), at least 1 and at most 100000.
int SheetCount(const QString &text);

// The printer the window starts with: the system's default printer, or the first of the
// list when there is no default (so that printing works without choosing one).
QString StartPrinter(const QString &defaultPrinter, const QStringList &printers);

// The numbers of one print run, row by row (up to three each; none above 999).
QList<QList<int>> CardRows(int first, int sheets, const SheetLayout &layout);

// The text of a paper in the paper list: its name by Windows paper code, or its size.
QString PaperText(int windowsPaperCode, int widthMm, int heightMm);
