/*
 * Builds the data of operation-card sheets: the code text of each card, the card numbers of a
 * print run grouped into rows of three, and the normalised values of the first-number and sheets
 * fields. `leadingValue` turns a field's text into its numeric value, and the field functions and
 * `SheetCount` all read that value. `TailSequence` keeps the only mutable state here, so calling
 * `next` in the same order always gives the same tails. `PaperText` names a paper from a fixed
 * table, or falls back to its size.
 */
#include "CardSheet.h"

#include <QHash>

// Plain A4 paper: 48 cards in 16 rows, columns at 1260, 4900 and 8600 twips, first row at 560
// twips, rows 960 twips apart, with the number line printed under the cards.
const SheetLayout kPlainA4Layout{48, 16, {1260, 4900, 8600}, 560, 960, true};
// Label sheet: 30 cards in 10 rows, first row at 1780 twips, rows 1370 twips apart, and no number
// line.
const SheetLayout kLabelLayout{30, 10, {1020, 4380, 7800}, 1780, 1370, false};

using namespace Qt::StringLiterals;

namespace {

// The highest card number; it still fits the three digits that `CardData` gives the number.
constexpr int kLastNumber = 999;
// `next` takes the state modulo this, so the number in a tail is from 0 to 30000.
constexpr int kTailRange = 30001;

// Reads the digits at the start of the trimmed text and stops at the first non-digit. "2abc" gives
// 2, " 5" gives 5, and an empty or non-numeric text gives 0.
long long leadingValue(const QString &text)
{
    long long value = 0;
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        // The cap keeps `value * 10` from overflowing on long runs of digits; any larger number
        // reads as 1000000000.
        value = std::min<long long>(value * 10 + (c.unicode() - u'0'), 1'000'000'000);
    }
    return value;
}

// Built once, at the first call, and shared by every later call. Codes that are not in the table,
// such as 106 to 108 or anything above 118, fall back to the size text in `PaperText`.
const QHash<int, QString> &paperNames()
{
    static const QHash<int, QString> names{
        {1, u"レター、8 1/2 x 11 in"_s},
        {2, u"レター スモール、8 1/2 x 11 in"_s},
        {3, u"タブロイド、11 x 17 in"_s},
        {4, u"レジャー、17 x 11 in"_s},
        {5, u"リーガル、8 1/2 x 14 in"_s},
        {6, u"ステートメント、5 1/2 x 8 1/2 in"_s},
        {7, u"エグゼクティブ、7 1/2 x 10 1/2 in"_s},
        {8, u"A3、297 x 420 mm"_s},
        {9, u"A4、210 x 297 mm"_s},
        {10, u"A4 Small、210 x 297 mm"_s},
        {11, u"A5、148 x 210 mm"_s},
        {12, u"B4、250 x 354 mm"_s},
        {13, u"B5、182 x 257 mm"_s},
        {14, u"フォリオ、8 1/2 x 13 in"_s},
        {15, u"クォート、215 x 275 mm"_s},
        {16, u"10 x 14 in"_s},
        {17, u"11 x 17 in"_s},
        {18, u"ノート、8 1/2 x 11 in"_s},
        {19, u"封筒 #9、3 7/8 x 8 7/8 in"_s},
        {20, u"封筒 #10、4 1/8 x 9 1/2 in"_s},
        {21, u"封筒 #11、4 1/2 x 10 3/8 in"_s},
        {22, u"封筒 #12、4 1/2 x 11 in"_s},
        {23, u"封筒 #14、5 x 11 1/2 in"_s},
        {24, u"C サイズ シート"_s},
        {25, u"D サイズ シート"_s},
        {26, u"E サイズ シート"_s},
        {27, u"封筒 DL、110 x 220 mm"_s},
        {28, u"封筒 C5、162 x 229 mm"_s},
        {29, u"封筒 C3、324 x 458 mm"_s},
        {30, u"封筒 C4、229 x 324 mm"_s},
        {31, u"封筒 C6、114 x 162 mm"_s},
        {32, u"封筒 C65、114 x 229 mm"_s},
        {33, u"封筒 B4、250 x 353 mm"_s},
        {34, u"封筒 B5、176 x 250 mm"_s},
        {35, u"封筒 B6、176 x 125 mm"_s},
        {36, u"封筒、110 x 230 mm"_s},
        {37, u"封筒 Monarch、3 7/8 x 7 1/2 in"_s},
        {38, u"封筒、3 5/8 x 6 1/2 in"_s},
        {39, u"14 7/8 x 11 in"_s},
        {40, u"8 1/2 x 12 in"_s},
        {41, u"8 1/2 x 13 in"_s},
        {42, u"B4(ISO) 250 x 353"_s},
        {43, u"はがき 100 x 148"_s},
        {44, u"9 x 11 in"_s},
        {45, u"10 x 11 in"_s},
        {46, u"15 x 11 in"_s},
        {47, u"220 x 220 mm"_s},
        {48, u"RESERVED-DO NOT USE"_s},
        {49, u"RESERVED-DO NOT USE"_s},
        {50, u"9/275 x 12 in"_s},
        {51, u"9/275 x 15 in"_s},
        {52, u"11.69 x 18 in"_s},
        {53, u"A4 9.27 x 12.69 in"_s},
        {54, u"8/275 x 11 in"_s},
        {55, u"A4 210 x 297 mm"_s},
        {56, u"9/275 x 12 in"_s},
        {57, u"A4 227 x 356 mm"_s},
        {58, u"A3 305 x 487 mm"_s},
        {59, u"8.5 x 12.69 in"_s},
        {60, u"A4 210 x 330 mm"_s},
        {61, u"A5 148 x 210 mm"_s},
        {62, u"B5 182 x 257 mm"_s},
        {63, u"A3 322 x 445 mm"_s},
        {64, u"A5 174 x 235 mm"_s},
        {65, u"B5 201 x 276 mm"_s},
        {66, u"A2 420 x 594 mm"_s},
        {67, u"A3 297 x 420 mm"_s},
        {68, u"A3 322 x 445 mm"_s},
        {69, u"往復はがき　200 x 148 mm"_s},
        {70, u"A6 105 x 148"_s},
        {71, u"角形２号 240 x 332"_s},
        {72, u"角形３号 216 x 277"_s},
        {73, u"長形３号 120 x 235"_s},
        {74, u"長形４号　90 x 205"_s},
        {75, u"11 x 8 1/2 11 in"_s},
        {76, u"A3 420 x 297 mm"_s},
        {77, u"A4 297 x 210 mm"_s},
        {78, u"A5 210 x 148 mm"_s},
        {79, u"B4 364 x 257 mm"_s},
        {80, u"B5 257 x 182 mm"_s},
        {81, u"はがき 148 x 100 mm"_s},
        {82, u"往復はがき 148 x 200 mm"_s},
        {83, u"148 x 105 mm"_s},
        {84, u"角形２号 Rotated"_s},
        {85, u"角形３号 Rotated"_s},
        {86, u"長形３号 Rotated"_s},
        {87, u"長形４号 Rotated"_s},
        {88, u"B6 128 x 182"_s},
        {89, u"B6 182 x 128"_s},
        {90, u"12 x 11 in"_s},
        {91, u"洋形４号 105 x 235 mm"_s},
        {92, u"洋形４号 235 x 105 mm"_s},
        {93, u"146 x 215 mm"_s},
        {94, u"97 x 151 mm"_s},
        {95, u"97 x 151 mm"_s},
        {96, u"102 x 165 mm"_s},
        {97, u"102 x 176 mm"_s},
        {98, u"125 x 176 mm"_s},
        {99, u"110 x 208 mm"_s},
        {100, u"110 x 220 mm"_s},
        {101, u"120 x 230 mm"_s},
        {102, u"160 x 230 mm"_s},
        {103, u"120 x 309 mm"_s},
        {104, u"229 x 324 mm"_s},
        {105, u"324 x 458 mm"_s},
        {109, u"165 x 102 mm"_s},
        {110, u"176 x 102 mm"_s},
        {111, u"176 x 125 mm"_s},
        {112, u"208 x 110 mm"_s},
        {113, u"220 x 110 mm"_s},
        {114, u"230 x 120 mm"_s},
        {115, u"230 x 160 mm"_s},
        {116, u"309 x 120 mm"_s},
        {117, u"324 x 229 mm"_s},
        {118, u"458 x 324 mm"_s},
    };
    return names;
}

} // namespace

// The operation character sits at the start of each card's tail and is what the card does when
// scanned.
QChar OperationCharacterOf(CardType type)
{
    switch (type) {
    case CardType::Common:
        return u'9';
    case CardType::Registration:
        return u'6';
    case CardType::CallOnly:
        return u'7';
    case CardType::CompleteOnly:
        return u'8';
    }
    // Reached only by an enum value outside the four cases; it falls back to the common card's
    // character.
    return u'9';
}

QString HeadingOf(CardType type)
{
    switch (type) {
    case CardType::Common:
        return QStringLiteral("共通コード");
    case CardType::Registration:
        return QStringLiteral("登録専用コード");
    case CardType::CallOnly:
        return QStringLiteral("呼出専用コード");
    case CardType::CompleteOnly:
        return QStringLiteral("完了専用コード");
    }
    // An enum value outside the four cases has no heading.
    return {};
}

QString TailSequence::next(QChar operationCharacter)
{
    // The minimal standard generator (Park and Miller): the same numbers on every machine.
    m_state = static_cast<std::uint32_t>((std::uint64_t(m_state) * 48271u) % 2147483647u);
    // The modulus is computed in 64 bits because the product of two 31-bit values overflows 32
    // bits. From the fixed start 48271, the first state is 2330089441 mod 2147483647 = 182605794,
    // and 182605794 mod 30001 = 19708, so the first common tail is "919708".
    return operationCharacter + QStringLiteral("%1").arg(m_state % kTailRange, 5, 10, QChar(u'0'));
}

QString CardData(int number, const QString &tail)
{
    // The width of 3 is a minimum, so 42 becomes "042" and the data for tail "901234" is
    // "0042901234".
    return u'0' + QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')) + tail;
}

QString NormaliseFirstNumber(const QString &text)
{
    // Prefixing "000" and keeping the last three characters pads and truncates in one step: 12
    // gives "012", and 1234 gives "0001234" and then "234".
    const QString normalised = (QStringLiteral("000") + QString::number(leadingValue(text))).right(3);
    // A value whose last three digits are 0 ("0", "1000", or text with no digits) gives "001", so
    // the field never shows card 000.
    return normalised.toInt() > 0 ? normalised : QStringLiteral("001");
}

QString NormaliseSheets(const QString &text)
{
    // Returns the typed text itself, spaces and trailing letters included, whenever its value is
    // above 0.
    return leadingValue(text) > 0 ? text : QStringLiteral("1");
}

QString StartPrinter(const QString &defaultPrinter, const QStringList &printers)
{
    // `value(0)` gives an empty string for an empty list, so with no printers at all the result is
    // empty.
    return defaultPrinter.isEmpty() ? printers.value(0) : defaultPrinter;
}

int SheetCount(const QString &text)
{
    // The value is clamped as a long long before narrowing, so an over-long field cannot wrap to a
    // negative int.
    return int(std::clamp<long long>(leadingValue(text), 1, 100000));
}

QList<QList<int>> CardRows(int first, int sheets, const SheetLayout &layout)
{
    QList<QList<int>> rows;
    // Computed in long long so that many sheets cannot overflow int. For first 1 and 2 A4 sheets,
    // last = 1 + 96 - 1 = 96, which gives 32 rows ending in {94, 95, 96}.
    const long long last = first + static_cast<long long>(sheets) * layout.cardsPerSheet - 1;
    // Each row starts three numbers after the previous one, so rows stay aligned to `first`, not
    // to multiples of three.
    for (long long number = first; number <= last && number <= kLastNumber; number += 3) {
        QList<int> row;
        // A row is bounded by 999 only, not by `last`, so it holds three numbers unless it reaches
        // 999.
        for (long long card = number; card < number + 3 && card <= kLastNumber; ++card)
            row.append(int(card));
        rows.append(row);
        // A row that holds 999 is the run's last: first 998 on one sheet gives just {998, 999}.
        if (row.contains(kLastNumber))
            break;
    }
    return rows;
}

QString PaperText(int windowsPaperCode, int widthMm, int heightMm)
{
    if (const auto found = paperNames().find(windowsPaperCode); found != paperNames().end())
        return found.value();
    const QString width = (QStringLiteral("　　　") + QString::number(widthMm)).right(6);
    return width + QStringLiteral(" x ") + QString::number(heightMm) + QStringLiteral(" mm");
}
