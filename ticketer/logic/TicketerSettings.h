#pragma once

#include "TicketNumbering.h"

#include <QString>
#include <QStringList>

class Settings;

enum class KioskMode { FullScreen, Framed };
enum class TicketOutput { Cups, EscPos, None };
enum class TicketPaper { Roll58, Roll80, Card };

// Everything the ticket issuer takes from "rudodo.ini", read afresh for every ticket (staff
// change settings while the kiosk runs). Values it cannot use are replaced by the nearest
// usable one and said in `notices`, for staff; a value that leaves no sensible ticket
// (`unusable`) stops issuing.
struct TicketerSettings
{
    KioskMode mode = KioskMode::FullScreen;
    TicketOutput output = TicketOutput::Cups;
    QString printer; // CUPS queue; empty: the default printer
    QString device;  // ESC/POS: a device file, or host:port
    TicketPaper paper = TicketPaper::Roll80;
    QString pin; // empty: staff need no PIN

    NumberingRule numbering;
    int copies = 1;
    bool barcode = false;
    QStringList messages; // "MSSG 1" to "MSSG 6", empty lines left out

    QString shopName;
    long long shopColour = 3;
    QString mailAccount; // "USER ID@DOMAIN" with the QR note asked for and the mail service set up
    QString statusPage;  // the status page's address with its QR code asked for, else empty

    QStringList notices;
    QString unusable;
};

TicketerSettings ReadTicketerSettings(const Settings &settings);

// The texts "OUTPUT", "PAPER" and "MODE" hold, as the settings dialog writes them.
QString OutputText(TicketOutput output);
QString PaperText(TicketPaper paper); // "58" or "80"; card paper is "CARD PRINTER"
QString ModeText(KioskMode mode);
