#pragma once

#include <QRect>

class QWidget;

// Places a top-level window so that all of it, the window manager's frame included, lies
// inside `available` (a screen's available geometry): at the given corner, shrunk where it
// is larger than the area. The frame is known only once the window manager has framed the
// shown window, so the placement is made again shortly after it is shown.
void PlaceFrameInside(QWidget *window, const QRect &available, Qt::Corner corner);
