/*
 * Draws a TicketLayout item by item, converting each millimetre rectangle to device pixels. Text
 * and numbers are centred and wrapped in their area; barcodes and QR codes are filled black
 * rectangles of a whole-pixel module width, so the same code serves a printer's resolution and a
 * raster image.
 */
#include "PaintTicket.h"

#include "QrSymbol.h"
#include "exchange/Codabar.h"

#include <QFont>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int kBarcodeQuietModules = 10;
constexpr int kQrQuietModules = 4;

QFont ticketFont(double pixels, bool bold)
{
    // A sans-serif Japanese face whose zero has no slash, so that "0" never reads as "8".
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

// Scales every edge by the resolution, e.g. 10 mm at 8 dots a millimetre is 80 pixels.
QRect pixelsOf(const QRectF &mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm)
        .toRect();
}

void paintBarcode(QPainter &painter, const TicketItem &item, double dotsPerMm)
{
    const QString modules = CodabarModules(item.text);
    const QRect area = pixelsOf(item.areaMm, dotsPerMm);
    // The caption takes 1.2 font heights at the bottom of the area; the bars fill the rest.
    const int captionHeight = qRound(item.fontMm * dotsPerMm * 1.2);
    const int total = static_cast<int>(modules.size()) + 2 * kBarcodeQuietModules;
    // Quiet zones count in the width: a 400-pixel area with 100 modules gives 120 in total and 3
    // pixels a module, never less than 1.
    const int module = qMax(1, area.width() / total);
    // Only the bars are centred, so the quiet zones are whatever space is left on each side.
    int x = area.left() + (area.width() - static_cast<int>(modules.size()) * module) / 2;
    const int barHeight = area.height() - captionHeight;
    for (const QChar bar : modules) {
        if (bar == u'1')
            painter.fillRect(x, area.top(), module, barHeight, Qt::black);
        x += module;
    }
    painter.setFont(ticketFont(item.fontMm * dotsPerMm, false));
    painter.drawText(QRect(area.left(), area.top() + barHeight, area.width(), captionHeight), Qt::AlignCenter,
                     item.text);
}

void paintQr(QPainter &painter, const TicketItem &item, double dotsPerMm)
{
    const QrSymbol symbol = EncodeQr(item.text.toUtf8());
    // A text that cannot be encoded leaves its area blank.
    if (symbol.side == 0)
        return;
    const QRect area = pixelsOf(item.areaMm, dotsPerMm);
    const int total = symbol.side + 2 * kQrQuietModules;
    // The smaller side decides: 25 modules plus 8 quiet ones in a 200-pixel square give 6 pixels a
    // module.
    const int module = qMax(1, qMin(area.width(), area.height()) / total);
    const int left = area.left() + (area.width() - symbol.side * module) / 2;
    const int top = area.top() + (area.height() - symbol.side * module) / 2;
    for (int y = 0; y < symbol.side; ++y)
        for (int x = 0; x < symbol.side; ++x)
            if (symbol.dark(x, y))
                painter.fillRect(left + x * module, top + y * module, module, module, Qt::black);
}

} // namespace

void PaintTicket(QPainter &painter, const TicketLayout &layout, double dotsPerMm)
{
    // Saved and restored so the caller's pen and font are left as they were.
    painter.save();
    painter.setPen(Qt::black);
    for (const TicketItem &item : layout.items) {
        switch (item.kind) {
        case TicketItem::Kind::Text:
        case TicketItem::Kind::Number:
            painter.setFont(ticketFont(item.fontMm * dotsPerMm, item.bold));
            painter.drawText(pixelsOf(item.areaMm, dotsPerMm), Qt::AlignCenter | Qt::TextWordWrap, item.text);
            break;
        case TicketItem::Kind::Barcode:
            paintBarcode(painter, item, dotsPerMm);
            break;
        case TicketItem::Kind::QrCode:
            paintQr(painter, item, dotsPerMm);
            break;
        }
    }
    painter.restore();
}
