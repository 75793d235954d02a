#pragma once

#include "TicketIssue.h"
#include "TicketerSettings.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// What one ticket says, before it is laid out on paper.
struct TicketContent
{
    QString shopName;
    IssuedTicket ticket;
    QStringList messages;
    bool barcode = false;
    QString mailAccount; // the registration QR code when not empty
    QString statusPage;  // the status page QR code when not empty
};

// One thing on the ticket, in millimetres from the paper's top left corner.
struct TicketItem
{
    enum class Kind { Text, Number, Barcode, QrCode };
    Kind kind = Kind::Text;
    QString text;      // what is written, or what the barcode or QR code holds
    QRectF areaMm;     // where it is drawn; text is centred in it, wrapped where it must
    double fontMm = 0; // the height of the text's letters
    bool bold = false;
};

struct TicketLayout
{
    double widthMm = 0;
    double heightMm = 0;
    QList<TicketItem> items;
};

// The ticket laid out on its paper: rolls of 58 mm and 80 mm are as long as their content,
// card paper is 91 × 55 mm. One layout serves the printer's page and the receipt
// printer's raster alike.
TicketLayout LayOutTicket(const TicketContent &content, TicketPaper paper);

// The texts of the ticket, shared by the layout and the kiosk's screen.
QString IssueTimeText(const IssuedTicket &ticket);
QString WaitingCountText(const IssuedTicket &ticket); // "お待ちの方 N人"
QString WaitTimeText(const IssuedTicket &ticket);     // "待ち時間の目安 約M分"
QString WaitingText(const IssuedTicket &ticket);      // both on one line
QString MailQrText(const TicketContent &content);     // mailto:…?subject=<registration code>
QString StatusPageQrText(const TicketContent &content);
extern const QString kMailQrNote;
extern const QString kStatusPageQrNote;

// The printable width of a roll, in millimetres (the print head is narrower than the paper).
double PrintableWidthMm(TicketPaper paper);

// What a ticket of these settings says.
TicketContent ContentFor(const TicketerSettings &settings, const IssuedTicket &ticket);

// The paper the ticket is laid out on: a receipt printer without a driver prints on its
// roll even where card paper is set (card printers have drivers).
TicketPaper PaperFor(const TicketerSettings &settings);
