/*
 * Looks up a CUPS queue by name and returns its "device-uri" option, or an empty string when there
 * is no such queue or option.
 */
#include "PrinterPlace.h"

#include <cups/cups.h>

QString PrinterPlace(const QString &printerName)
{
    cups_dest_t *destinations = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinations);
    QString place;
    const QByteArray name = printerName.toUtf8();
    // A null instance selects the queue's default instance; a name not in the list gives null and
    // leaves `place` empty.
    if (cups_dest_t *printer = cupsGetDest(name.constData(), nullptr, count, destinations)) {
        if (const char *uri = cupsGetOption("device-uri", printer->num_options, printer->options))
            place = QString::fromUtf8(uri);
    }
    // Frees the list on every path; `place` already holds its own copy of the URI.
    cupsFreeDests(count, destinations);
    return place;
}
