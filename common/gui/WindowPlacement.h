#pragma once

#include <QRect>

class QWidget;

// Places a top-level window so that all of it, the window manager's frame included, lies
// inside `available` (a screen's available geometry): at the given corner, shrunk where it
// is larger than the area. The frame is known only once the window manager has framed the
// shown window, so the placement is made again shortly after it is shown.
void PlaceFrameInside(QWidget *window, const QRect &available, Qt::Corner corner);

// Where the keypad goes on a screen it shares with the station: a column at the right of the
// screen's available area, as tall as the keypad's proportions ask and bottom-aligned, wide
// enough for a finger and no wider than the keypad was made for. The station leaves this
// column free, so that the keypad covers nothing of the display.
QRect KeypadColumn(const QRect &available);
