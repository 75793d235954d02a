/*
 * Draws Codabar barcodes with a painter. The text to encode is start character, code, optional
 * check character and stop character. Each recognised character becomes a 14-module group taken
 * from `kPatterns`, which is indexed the same way as `kCharacters`. `PrintBar` draws the black
 * modules as boxes and writes each encoded character under its group.
 */
#include "cBarcode.h"

#include <QPainter>

namespace {

const QString kCharacters = QStringLiteral("0123456789-$:/.+ABCD");
const char *const kPatterns[] = {
    "10101000111000", "10101110001000", "10100010111000", "11100010101000", "10111010001000",
    "11101010001000", "10001010111000", "10001011101000", "10001110101000", "11101000101000",
    "10100011101000", "10111000101000", "11101011101110", "11101110101110", "11101110111010",
    "10111011101110", "10111000100010", "10001000101110", "10100010001110", "10100011100010",
};
constexpr int kModulesPerCharacter = 14;

int valueOf(QChar character)
{
    // Upper-cases first, so "a" to "d" encode like "A" to "D". A character outside the set gives
    // -1.
    return int(kCharacters.indexOf(character.toUpper()));
}

} // namespace

QChar cBarcode::checkCharacter(const QString &text)
{
    int sum = 0;
    for (QChar character : text)
        sum += std::max(0, valueOf(character));
    const int remainder = sum % 16;
    // A sum that is already a multiple of 16 selects '0', not index 16.
    return kCharacters[remainder == 0 ? 0 : 16 - remainder];
}

QString cBarcode::fullText() const
{
    QString text = StartChr + Code;
    // The check character is computed over start, code and stop, but it is placed before the stop
    // character.
    if (Check)
        text += checkCharacter(StartChr + Code + StopChr);
    return (text + StopChr).toUpper();
}

QString cBarcode::moduleString() const
{
    QString modules;
    for (QChar character : fullText()) {
        const int value = valueOf(character);
        if (value >= 0)
            modules += QString::fromLatin1(kPatterns[value]);
    }
    return modules;
}

void cBarcode::PrintBar() const
{
    if (!Target || !Target->isActive())
        return;
    QPen pen = Target->pen();
    pen.setWidth(Block);
    Target->setPen(pen);

    // The characters that made it into the bars, in order, for the line below them.
    QString encoded;
    for (QChar character : fullText()) {
        if (valueOf(character) >= 0)
            encoded += character;
    }
    const QString modules = moduleString();
    const QFontMetrics metrics = Target->fontMetrics();
    for (int index = 1; index <= modules.size(); ++index) {
        const int x = Left + (index - 1) * Block;
        if (modules[index - 1] == u'1')
            Target->fillRect(x, Top, Block, Height, Qt::black);
        // After the last module of each group, the group's character is centred under it, one
        // pixel below the bars, with its baseline an ascent lower.
        if (index % kModulesPerCharacter == 0) {
            const QString character = encoded.mid(index / kModulesPerCharacter - 1, 1);
            const int slotWidth = kModulesPerCharacter * Block;
            const int slotStart = x - slotWidth;
            const int textLeft = slotStart + (slotWidth - metrics.horizontalAdvance(character)) / 2;
            Target->drawText(textLeft, Top + Height + 1 + metrics.ascent(), character);
        }
    }
}
