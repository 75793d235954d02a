/*
 * The same `cBarcode` interface, with the character set, check character and module strings all
 * delegated to the Codabar functions. `PrintBar` here draws only what `CodabarModules` and
 * `CodabarEncodable` give.
 */
#include "cBarcode.h"

#include "exchange/Codabar.h"

#include <QPainter>

QChar cBarcode::checkCharacter(const QString &text)
{
    return CodabarCheckCharacter(text);
}

QString cBarcode::fullText() const
{
    // Start, code, optional check character and stop are assembled by `CodabarText`.
    return CodabarText(Code, Check, StartChr, StopChr);
}

QString cBarcode::moduleString() const
{
    return CodabarModules(fullText());
}

void cBarcode::PrintBar() const
{
    if (!Target || !Target->isActive())
        return;
    QPen pen = Target->pen();
    pen.setWidth(Block);
    Target->setPen(pen);

    // The characters that made it into the bars, in order, for the line below them.
    const QString encoded = CodabarEncodable(fullText());
    const QString modules = moduleString();
    const QFontMetrics metrics = Target->fontMetrics();
    for (int index = 1; index <= modules.size(); ++index) {
        const int x = Left + (index - 1) * Block;
        if (modules[index - 1] == u'1')
            Target->fillRect(x, Top, Block, Height, Qt::black);
        // After each complete group of modules, its character is drawn centred under the group,
        // one pixel below the bars.
        if (index % kCodabarModulesPerCharacter == 0) {
            const QString character = encoded.mid(index / kCodabarModulesPerCharacter - 1, 1);
            const int slotWidth = kCodabarModulesPerCharacter * Block;
            const int slotStart = x - slotWidth;
            const int textLeft = slotStart + (slotWidth - metrics.horizontalAdvance(character)) / 2;
            Target->drawText(textLeft, Top + Height + 1 + metrics.ascent(), character);
        }
    }
}
