#pragma once

#include "TicketLayout.h"

class QPainter;

// Draws a laid-out ticket with `painter`, at `dotsPerMm` device pixels a millimetre, from
// the device's top left corner. Bars and QR modules are whole pixels wide wherever the
// resolution allows, so that a receipt printer's raster scans as well as a PDF.
void PaintTicket(QPainter &painter, const TicketLayout &layout, double dotsPerMm);
