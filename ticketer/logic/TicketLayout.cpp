/*
 * Turns a ticket's content into a list of items placed in millimetres, on roll or card paper. A
 * Column appends items to the layout's list and moves its own top down by each item's height plus
 * a gap. It estimates text height from a rough line count. Roll layouts stack everything in one
 * column and take their length from where that column ends. Card layouts have a fixed size and
 * place up to three columns at fixed positions.
 */
#include "TicketLayout.h"

#include <QtMath>

namespace {

constexpr double kCardWidthMm = 91;
constexpr double kCardHeightMm = 55;
constexpr double kRollMarginMm = 3;
constexpr double kCardMarginMm = 3;
constexpr double kLineGapMm = 1.2;
constexpr double kLineHeight = 1.5; // the line spacing of the ticket's font, in letter heights

// Lines a text takes in a box `widthMm` wide at letters `fontMm` high: a full-width letter
// is about as wide as it is high, a half-width one half that; a little is kept in hand for
// the places where Japanese line breaking may not break.
int linesOf(const QString &text, double fontMm, double widthMm)
{
    double width = 0;
    // ASCII and half-width katakana (U+FF61..U+FF9F) count as 0.55 of a letter height; any other
    // character counts as a full one.
    for (const QChar c : text)
        width += c.unicode() < 0x80 || (c.unicode() >= 0xff61 && c.unicode() <= 0xff9f) ? 0.55 : 1.0;
    // At 3 mm letters in a 48 mm box, a line holds floor(16 × 0.95) = 15 letters. So 20 full-width
    // letters take 2 lines, and an empty text still takes 1.
    const double perLine = qMax(1.0, std::floor(widthMm / fontMm * 0.95));
    return qMax(1, qCeil(width / perLine));
}

// Items stacked from the top of a column.
class Column
{
public:
    // Keeps a reference to the layout's item list, so the list must outlive the column; several
    // columns may append to one list.
    Column(QList<TicketItem> &items, double leftMm, double widthMm, double topMm)
        : m_items(items), m_left(leftMm), m_width(widthMm), m_y(topMm)
    {
    }

    double heightOf(const QString &text, double fontMm) const
    {
        return linesOf(text, fontMm, m_width) * fontMm * kLineHeight;
    }
    void text(const QString &text, double fontMm, bool bold = false)
    {
        const double height = heightOf(text, fontMm);
        m_items.append({TicketItem::Kind::Text, text, QRectF(m_left, m_y, m_width, height), fontMm, bold});
        m_y += height + kLineGapMm;
    }
    void number(const QString &digits, double fontMm)
    {
        // A number is never wrapped: it takes one line a little taller than its letters.
        const double height = fontMm * 1.15;
        m_items.append(
            {TicketItem::Kind::Number, digits, QRectF(m_left, m_y, m_width, height), fontMm, true});
        m_y += height + kLineGapMm;
    }
    void barcode(const QString &data, double heightMm, double captionMm)
    {
        m_items.append(
            {TicketItem::Kind::Barcode, data, QRectF(m_left, m_y, m_width, heightMm), captionMm, false});
        // For a barcode, the fontMm field carries the caption height, and twice the usual gap
        // follows it.
        m_y += heightMm + kLineGapMm * 2;
    }
    void qrCode(const QString &data, double sideMm)
    {
        // The code is centred across the column's width: with a 27 mm column and a 24 mm side, it
        // starts 1.5 mm in.
        m_items.append({TicketItem::Kind::QrCode, data,
                        QRectF(m_left + (m_width - sideMm) / 2, m_y, sideMm, sideMm), 0, false});
        m_y += sideMm + kLineGapMm;
    }
    void gap(double mm) { m_y += mm; }
    double bottom() const { return m_y; }

private:
    QList<TicketItem> &m_items;
    double m_left;
    double m_width;
    double m_y;
};

TicketLayout rollLayout(const TicketContent &content, TicketPaper paper)
{
    const bool wide = paper == TicketPaper::Roll80;
    const double paperWidth = wide ? 80 : 58;
    const double printable = PrintableWidthMm(paper);
    TicketLayout layout;
    layout.widthMm = paperWidth;
    // The printable band is centred on the paper: an 80 mm roll with 72 mm printable starts at 4
    // mm.
    Column column(layout.items, (paperWidth - printable) / 2, printable, kRollMarginMm);
    if (!content.shopName.trimmed().isEmpty())
        column.text(content.shopName, wide ? 6 : 4.5, true);
    column.text(QStringLiteral("受付番号"), wide ? 4 : 3.5);
    column.number(TicketNumberText(content.ticket.number), wide ? 30 : 24);
    column.text(IssueTimeText(content.ticket), wide ? 3.6 : 3);
    column.text(WaitingCountText(content.ticket), wide ? 3.6 : 3);
    column.text(WaitTimeText(content.ticket), wide ? 3.6 : 3);
    if (!content.messages.isEmpty())
        column.gap(1.5);
    for (const QString &message : content.messages)
        column.text(message, wide ? 3.2 : 2.8);
    if (content.barcode) {
        column.gap(2);
        column.barcode(TicketBarcode(content.ticket), 12, 2.5);
    }
    const double qrSide = wide ? 30 : 26;
    if (!content.mailAccount.isEmpty()) {
        column.gap(2);
        column.qrCode(MailQrText(content), qrSide);
        column.text(kMailQrNote, wide ? 3 : 2.6);
    }
    if (!content.statusPage.isEmpty()) {
        column.gap(2);
        column.qrCode(StatusPageQrText(content), qrSide);
        column.text(kStatusPageQrNote, wide ? 3 : 2.6);
    }
    // The length is where the last item ended, plus the bottom margin and 4 mm.
    layout.heightMm = column.bottom() + kRollMarginMm + 4; // room for the cutter
    return layout;
}

// Card paper: the number and texts on the left, a QR code on the right, the barcode
// along the bottom. What does not fit above the barcode is left out (messages last).
TicketLayout cardLayout(const TicketContent &content)
{
    TicketLayout layout;
    layout.widthMm = kCardWidthMm;
    layout.heightMm = kCardHeightMm;
    // The mail QR code wins when both are set. When neither is set, withQr is false and the chosen
    // text goes unused.
    const QString qr = !content.mailAccount.isEmpty() ? MailQrText(content) : StatusPageQrText(content);
    const QString qrNote = !content.mailAccount.isEmpty() ? kMailQrNote : kStatusPageQrNote;
    const bool withQr = !content.mailAccount.isEmpty() || !content.statusPage.isEmpty();
    const double qrColumn = withQr ? 27 : 0;
    // With a QR code the left column is 91 − 6 − 29 = 56 mm wide, and without one it is 85 mm. A
    // barcode keeps the texts above 41 mm.
    const double leftWidth = kCardWidthMm - 2 * kCardMarginMm - (withQr ? qrColumn + 2 : 0);
    const double bottomLimit = kCardHeightMm - kCardMarginMm - (content.barcode ? 11 : 0);

    Column column(layout.items, kCardMarginMm, leftWidth, kCardMarginMm);
    if (!content.shopName.trimmed().isEmpty())
        column.text(content.shopName, 3.8, true);
    column.number(TicketNumberText(content.ticket.number), 13);
    column.text(IssueTimeText(content.ticket), 2.6);
    column.text(WaitingText(content.ticket), 2.6);
    for (const QString &message : content.messages) {
        // The first message that would pass the limit stops the loop, so any shorter messages
        // after it are left out too.
        if (column.bottom() + column.heightOf(message, 2.3) > bottomLimit)
            break;
        column.text(message, 2.3);
    }
    if (content.barcode) {
        // The barcode sits in its own column at a fixed top of 42 mm, however far the texts
        // reached.
        Column bottom(layout.items, kCardMarginMm, leftWidth, kCardHeightMm - kCardMarginMm - 10);
        bottom.barcode(TicketBarcode(content.ticket), 7.5, 2);
    }
    if (withQr) {
        // The QR column starts 61 mm from the left and 5 mm from the top.
        Column right(layout.items, kCardWidthMm - kCardMarginMm - qrColumn, qrColumn, kCardMarginMm + 2);
        right.qrCode(qr, 24);
        right.text(qrNote, 2);
    }
    return layout;
}

} // namespace

const QString kMailQrNote = QStringLiteral(
    "このQRコードを読み取り、そのままメールを送ると、順番が近づいたときにメールでお知らせします。");
const QString kStatusPageQrNote = QStringLiteral("このQRコードから、呼び出しの状況を見られます。");

TicketLayout LayOutTicket(const TicketContent &content, TicketPaper paper)
{
    return paper == TicketPaper::Card ? cardLayout(content) : rollLayout(content, paper);
}

double PrintableWidthMm(TicketPaper paper)
{
    switch (paper) {
    case TicketPaper::Roll58:
        return 48; // 384 dots at 8 dots a millimetre
    case TicketPaper::Roll80:
        return 72; // 576 dots
    case TicketPaper::Card:
        break;
    }
    // Card paper prints between its two 3 mm margins, giving 85 mm.
    return kCardWidthMm - 2 * kCardMarginMm;
}

QString IssueTimeText(const IssuedTicket &ticket)
{
    return ticket.issuedAt.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss"));
}

QString WaitingCountText(const IssuedTicket &ticket)
{
    return QStringLiteral("お待ちの方 %1人").arg(ticket.waitingAhead);
}

QString WaitTimeText(const IssuedTicket &ticket)
{
    return QStringLiteral("待ち時間の目安 約%1分").arg(ticket.waitMinutes);
}

QString WaitingText(const IssuedTicket &ticket)
{
    return WaitingCountText(ticket) + QStringLiteral("　") + WaitTimeText(ticket);
}

QString MailQrText(const TicketContent &content)
{
    return QStringLiteral("mailto:") + content.mailAccount + QStringLiteral("?subject=") +
           RegistrationCode(content.ticket);
}

QString StatusPageQrText(const TicketContent &content)
{
    // The ticket number goes after a '#' at the end of the status page address.
    return content.statusPage + u'#' + TicketNumberText(content.ticket.number);
}

TicketContent ContentFor(const TicketerSettings &settings, const IssuedTicket &ticket)
{
    TicketContent content;
    content.shopName = settings.shopName;
    content.ticket = ticket;
    content.messages = settings.messages;
    content.barcode = settings.barcode;
    content.mailAccount = settings.mailAccount;
    content.statusPage = settings.statusPage;
    return content;
}

TicketPaper PaperFor(const TicketerSettings &settings)
{
    // Card paper with ESC/POS output is laid out on the 80 mm roll instead.
    if (settings.output == TicketOutput::EscPos && settings.paper == TicketPaper::Card)
        return TicketPaper::Roll80;
    return settings.paper;
}
