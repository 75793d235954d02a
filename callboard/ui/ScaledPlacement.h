#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

class QWidget;

// Keeps child widgets at fixed places of a design canvas and scales places and fonts with
// the window, so that every element keeps its place and proportion on any screen.
class ScaledPlacement
{
public:
    explicit ScaledPlacement(QSizeF designSize) : m_designSize(designSize) {}

    // `fontPixels` is the font size on the design canvas (0 keeps the font).
    void place(QWidget *widget, QRectF designRect, double fontPixels = 0);
    void apply(QSizeF actualSize) const;

private:
    struct Entry
    {
        QWidget *widget;
        QRectF rect;
        double fontPixels;
    };
    QSizeF m_designSize;
    QList<Entry> m_entries;
};
