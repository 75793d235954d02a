#pragma once

#include <QString>

class QPainter;

// Codabar (NW-7) barcodes drawn: the bars of a text (the encoding is Codabar.h's),
// optionally with the modulus-16 check character, and the human-readable characters below.
class cBarcode
{
public:
    // Draws onto `Target` (a painter on a picture) with its font: one `Block`-wide box per
    // black module from row `Top` for `Height` rows, and every character centred in its
    // 14-module slot one pixel below the bars. Nothing happens without a target.
    void PrintBar() const;

    QPainter *Target = nullptr;
    int Top = 0;
    int Left = 0;
    int Block = 0;
    int Height = 0;
    QString Code;
    bool Check = false;
    QString StartChr = QStringLiteral("A");
    QString StopChr = QStringLiteral("A");

    // The characters encoded: start, code, check character (when asked for), stop.
    QString fullText() const;
    // "1" black and "0" white, 14 modules per character; characters outside the set are
    // left out.
    QString moduleString() const;

    // The check character of a text (start and stop included), of "0123456789-$:/.+".
    static QChar checkCharacter(const QString &text);
};
