#pragma once

#include <QString>

// Where a printer is attached, the nearest thing on CUPS to a Windows printer port: the
// device URI of its queue ("usb://…", "ipp://…", "socket://…"). Empty when the print
// system does not tell (a remote queue, no print system).
QString PrinterPlace(const QString &printerName);
