#pragma once

#include "TicketLayout.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// How handing a ticket to its printer went: `notice` (Japanese, for staff) says what is
// wrong when it did not reach the printer.
struct PrintOutcome
{
    bool printed = false;
    QString notice;
};

// A CUPS queue through Qt's printing, `copies` pages in one job; an empty queue name is the
// print system's default printer (which honours PRINTER and LPDEST). A queue that is
// missing, stopped or out of paper, as CUPS tells, gets no job.
PrintOutcome PrintOnCups(const TicketLayout &layout, int copies, const QString &queue);

// The ticket as a receipt printer's raster: 8 dots a millimetre across the printable width,
// white 0 and black 1 after a threshold.
QImage TicketRaster(const TicketLayout &layout, TicketPaper paper);

// ESC/POS for a printer without a driver: initialise, the raster as "GS v 0" bands, feed,
// cut; once per copy.
QByteArray EscPosTicket(const QImage &raster, int copies);

// Sends the bytes to a device file ("/dev/usb/lp0") or to "host:port" (port 9100 when none
// is named), giving up after `timeoutMs`.
PrintOutcome SendToReceiptPrinter(const QByteArray &bytes, const QString &device, int timeoutMs);
