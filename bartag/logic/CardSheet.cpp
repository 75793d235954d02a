#include "CardSheet.h"

#include <QHash>

const SheetLayout kPlainA4Layout{48, 16, {1260, 4900, 8600}, 560, 960, true};
const SheetLayout kLabelLayout{30, 10, {1020, 4380, 7800}, 1780, 1370, false};

namespace {

constexpr int kLastNumber = 999;
constexpr int kTailRange = 30001;

long long leadingValue(const QString &text)
{
    long long value = 0;
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<long long>(value * 10 + (c.unicode() - u'0'), 1'000'000'000);
    }
    return value;
}

const QHash<int, QString> &paperNames()
{
    static const QHash<int, QString> names{
        {1, "レター、8 1/2 x 11 in"},
        {2, "レター スモール、8 1/2 x 11 in"},
        {3, "タブロイド、11 x 17 in"},
        {4, "レジャー、17 x 11 in"},
        {5, "リーガル、8 1/2 x 14 in"},
        {6, "ステートメント、5 1/2 x 8 1/2 in"},
        {7, "エグゼクティブ、7 1/2 x 10 1/2 in"},
        {8, "A3、297 x 420 mm"},
        {9, "A4、210 x 297 mm"},
        {10, "A4 Small、210 x 297 mm"},
        {11, "A5、148 x 210 mm"},
        {12, "B4、250 x 354 mm"},
        {13, "B5、182 x 257 mm"},
        {14, "フォリオ、8 1/2 x 13 in"},
        {15, "クォート、215 x 275 mm"},
        {16, "10 x 14 in"},
        {17, "11 x 17 in"},
        {18, "ノート、8 1/2 x 11 in"},
        {19, "封筒 #9、3 7/8 x 8 7/8 in"},
        {20, "封筒 #10、4 1/8 x 9 1/2 in"},
        {21, "封筒 #11、4 1/2 x 10 3/8 in"},
        {22, "封筒 #12、4 1/2 x 11 in"},
        {23, "封筒 #14、5 x 11 1/2 in"},
        {24, "C サイズ シート"},
        {25, "D サイズ シート"},
        {26, "E サイズ シート"},
        {27, "封筒 DL、110 x 220 mm"},
        {28, "封筒 C5、162 x 229 mm"},
        {29, "封筒 C3、324 x 458 mm"},
        {30, "封筒 C4、229 x 324 mm"},
        {31, "封筒 C6、114 x 162 mm"},
        {32, "封筒 C65、114 x 229 mm"},
        {33, "封筒 B4、250 x 353 mm"},
        {34, "封筒 B5、176 x 250 mm"},
        {35, "封筒 B6、176 x 125 mm"},
        {36, "封筒、110 x 230 mm"},
        {37, "封筒 Monarch、3 7/8 x 7 1/2 in"},
        {38, "封筒、3 5/8 x 6 1/2 in"},
        {39, "14 7/8 x 11 in"},
        {40, "8 1/2 x 12 in"},
        {41, "8 1/2 x 13 in"},
        {42, "B4(ISO) 250 x 353"},
        {43, "はがき 100 x 148"},
        {44, "9 x 11 in"},
        {45, "10 x 11 in"},
        {46, "15 x 11 in"},
        {47, "220 x 220 mm"},
        {48, "RESERVED-DO NOT USE"},
        {49, "RESERVED-DO NOT USE"},
        {50, "9/275 x 12 in"},
        {51, "9/275 x 15 in"},
        {52, "11.69 x 18 in"},
        {53, "A4 9.27 x 12.69 in"},
        {54, "8/275 x 11 in"},
        {55, "A4 210 x 297 mm"},
        {56, "9/275 x 12 in"},
        {57, "A4 227 x 356 mm"},
        {58, "A3 305 x 487 mm"},
        {59, "8.5 x 12.69 in"},
        {60, "A4 210 x 330 mm"},
        {61, "A5 148 x 210 mm"},
        {62, "B5 182 x 257 mm"},
        {63, "A3 322 x 445 mm"},
        {64, "A5 174 x 235 mm"},
        {65, "B5 201 x 276 mm"},
        {66, "A2 420 x 594 mm"},
        {67, "A3 297 x 420 mm"},
        {68, "A3 322 x 445 mm"},
        {69, "往復はがき　200 x 148 mm"},
        {70, "A6 105 x 148"},
        {71, "角形２号 240 x 332"},
        {72, "角形３号 216 x 277"},
        {73, "長形３号 120 x 235"},
        {74, "長形４号　90 x 205"},
        {75, "11 x 8 1/2 11 in"},
        {76, "A3 420 x 297 mm"},
        {77, "A4 297 x 210 mm"},
        {78, "A5 210 x 148 mm"},
        {79, "B4 364 x 257 mm"},
        {80, "B5 257 x 182 mm"},
        {81, "はがき 148 x 100 mm"},
        {82, "往復はがき 148 x 200 mm"},
        {83, "148 x 105 mm"},
        {84, "角形２号 Rotated"},
        {85, "角形３号 Rotated"},
        {86, "長形３号 Rotated"},
        {87, "長形４号 Rotated"},
        {88, "B6 128 x 182"},
        {89, "B6 182 x 128"},
        {90, "12 x 11 in"},
        {91, "洋形４号 105 x 235 mm"},
        {92, "洋形４号 235 x 105 mm"},
        {93, "146 x 215 mm"},
        {94, "97 x 151 mm"},
        {95, "97 x 151 mm"},
        {96, "102 x 165 mm"},
        {97, "102 x 176 mm"},
        {98, "125 x 176 mm"},
        {99, "110 x 208 mm"},
        {100, "110 x 220 mm"},
        {101, "120 x 230 mm"},
        {102, "160 x 230 mm"},
        {103, "120 x 309 mm"},
        {104, "229 x 324 mm"},
        {105, "324 x 458 mm"},
        {109, "165 x 102 mm"},
        {110, "176 x 102 mm"},
        {111, "176 x 125 mm"},
        {112, "208 x 110 mm"},
        {113, "220 x 110 mm"},
        {114, "230 x 120 mm"},
        {115, "230 x 160 mm"},
        {116, "309 x 120 mm"},
        {117, "324 x 229 mm"},
        {118, "458 x 324 mm"},
    };
    return names;
}

} // namespace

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
    return {};
}

QString TailSequence::next(QChar operationCharacter)
{
    // The minimal standard generator (Park and Miller): the same numbers on every machine.
    m_state = static_cast<std::uint32_t>((std::uint64_t(m_state) * 48271u) % 2147483647u);
    return operationCharacter + QStringLiteral("%1").arg(m_state % kTailRange, 5, 10, QChar(u'0'));
}

QString CardData(int number, const QString &tail)
{
    return u'0' + QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')) + tail;
}

QString NormaliseFirstNumber(const QString &text)
{
    const QString normalised = (QStringLiteral("000") + QString::number(leadingValue(text))).right(3);
    return normalised.toInt() > 0 ? normalised : QStringLiteral("001");
}

QString NormaliseSheets(const QString &text)
{
    return leadingValue(text) > 0 ? text : QStringLiteral("1");
}

QString StartPrinter(const QString &defaultPrinter, const QStringList &printers)
{
    return defaultPrinter.isEmpty() ? printers.value(0) : defaultPrinter;
}

int SheetCount(const QString &text)
{
    return int(std::clamp<long long>(leadingValue(text), 1, 100000));
}

QList<QList<int>> CardRows(int first, int sheets, const SheetLayout &layout)
{
    QList<QList<int>> rows;
    const long long last = first + static_cast<long long>(sheets) * layout.cardsPerSheet - 1;
    for (long long number = first; number <= last && number <= kLastNumber; number += 3) {
        QList<int> row;
        for (long long card = number; card < number + 3 && card <= kLastNumber; ++card)
            row.append(int(card));
        rows.append(row);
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
