/*
 * Records each widget's rectangle on the design canvas, then scales every rectangle separately
 * along each axis and every chosen font by the smaller of the two axis factors.
 */
#include "ScaledPlacement.h"

#include <QWidget>

void ScaledPlacement::place(QWidget *widget, QRectF designRect, double fontPixels)
{
    m_entries.append({widget, designRect, fontPixels});
}

void ScaledPlacement::apply(QSizeF actualSize) const
{
    const double scaleX = actualSize.width() / m_designSize.width();
    const double scaleY = actualSize.height() / m_designSize.height();
    const double fontScale = std::min(scaleX, scaleY);
    for (const Entry &entry : m_entries) {
        const QRectF &r = entry.rect;
        entry.widget->setGeometry(
            QRectF(r.x() * scaleX, r.y() * scaleY, r.width() * scaleX, r.height() * scaleY).toAlignedRect());
        if (entry.fontPixels > 0) {
            QFont font = entry.widget->font();
            // Rounded to the nearest pixel and never below one, so 12 px at factors 0.5 and 0.75
            // gives 6.
            font.setPixelSize(std::max(1, int(entry.fontPixels * fontScale + 0.5)));
            entry.widget->setFont(font);
        }
    }
}
