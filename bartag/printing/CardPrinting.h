#pragma once

#include "CardSheet.h"

#include <QImage>
#include <QPageSize>
#include <QString>

// The drawing parameters of the barcode picture ("バーコード設定").
struct BarcodeSettings
{
    int left = 1;
    int top = 1;
    int height = 20;
    bool check = false;
};

// Renders the barcode picture of one card: white, 2865 × 620 twips at the screen's 96 dpi,
// one pixel per module, "ＭＳ ゴシック" 11.25 pt for the characters below the bars.
QImage RenderCardPicture(const QString &data, const BarcodeSettings &settings);

struct PrintRun
{
    QString printerName;
    QPageSize pageSize;
    CardType type = CardType::Common;
    const SheetLayout *layout = &kPlainA4Layout;
    int firstNumber = 1;
    int sheets = 1;
    BarcodeSettings barcode;
};

// Prints the cards of a run: the heading at the top of every page, rows of three cards,
// a new page when the rows of the layout are full, the numbers below the cards on A4
// plain paper. `onRow` (when given) runs between rows. False when the printer could not
// be opened; pages ended before a failure have gone to the printer.
bool PrintCards(const PrintRun &run, TailSequence &tails, const std::function<void()> &onRow = {});
