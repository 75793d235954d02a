/*
 * Builds a TicketerSettings from the settings store key by key, trimming every text it compares
 * and lowercasing mode and output. A value that cannot be used falls back to a working choice and
 * adds a Japanese notice to `notices`; only a first number outside 1 to 999 sets `unusable`. The
 * three text functions return the same strings the reader compares against, so what is written and
 * what is read stay in step.
 */
#include "TicketerSettings.h"

#include "settings/Settings.h"
#include "text/NumericValue.h"

namespace {

constexpr int kMaxCopies = 4;

} // namespace

QString OutputText(TicketOutput output)
{
    switch (output) {
    case TicketOutput::Cups:
        return QStringLiteral("cups");
    case TicketOutput::EscPos:
        return QStringLiteral("escpos");
    case TicketOutput::None:
        break;
    }
    return QStringLiteral("none");
}

QString PaperText(TicketPaper paper)
{
    return paper == TicketPaper::Roll58 ? QStringLiteral("58") : QStringLiteral("80");
}

QString ModeText(KioskMode mode)
{
    return mode == KioskMode::Framed ? QStringLiteral("window") : QStringLiteral("kiosk");
}

TicketerSettings ReadTicketerSettings(const Settings &settings)
{
    TicketerSettings read;
    const QString mode = settings.text(Key::Ticketer::Mode).trimmed().toLower();
    // Any text other than "window", empty included, gives full screen.
    read.mode = mode == ModeText(KioskMode::Framed) ? KioskMode::Framed : KioskMode::FullScreen;

    const QString output = settings.text(Key::Ticketer::Output).trimmed().toLower();
    // An empty OUTPUT means CUPS, so an installation without the key still prints.
    if (output.isEmpty() || output == OutputText(TicketOutput::Cups))
        read.output = TicketOutput::Cups;
    else if (output == OutputText(TicketOutput::EscPos))
        read.output = TicketOutput::EscPos;
    else if (output == OutputText(TicketOutput::None))
        read.output = TicketOutput::None;
    else {
        read.output = TicketOutput::None;
        read.notices << QStringLiteral(
                            "印刷方法「%1」は使えません（cups、escpos、none のどれか）。印刷しません。")
                            .arg(output);
    }
    read.printer = settings.text(Key::Ticketer::Printer).trimmed();
    read.device = settings.text(Key::Ticketer::Device).trimmed();
    // ESC/POS has nowhere to send without a device, so printing is turned off here and staff are
    // told, rather than a job failing later.
    if (read.output == TicketOutput::EscPos && read.device.isEmpty()) {
        read.output = TicketOutput::None;
        read.notices << QStringLiteral(
            "レシートプリンターの接続先（DEVICE）が設定されていません。印刷しません。");
    }

    const QString paper = settings.text(Key::Ticketer::Paper).trimmed();
    read.paper = paper == PaperText(TicketPaper::Roll58) ? TicketPaper::Roll58 : TicketPaper::Roll80;
    // Only a non-empty unknown width is reported; an empty PAPER quietly means 80 mm.
    if (!paper.isEmpty() && paper != PaperText(TicketPaper::Roll58) &&
        paper != PaperText(TicketPaper::Roll80))
        read.notices
            << QStringLiteral("用紙幅「%1」は使えません（58 か 80）。80mm で印刷します。").arg(paper);
    // The card printer switch overrides whatever PAPER says.
    if (settings.isOn(Key::Print1::CardPrinter))
        read.paper = TicketPaper::Card;
    read.pin = settings.text(Key::Ticketer::Pin).trimmed();

    const QString firstNumber = settings.text(Key::Rudodo1::FirstNo).trimmed();
    const long long first = NumericValue(firstNumber);
    // For example 0 or 1000 sets `unusable`, while 1 and 999 pass.
    if (first < 1 || first > kLastTicketNumber)
        read.unusable = QStringLiteral("最初の番号（FIRST NO）「%1」が 1～999 の範囲にありません。"
                                       "設定画面で直してください。")
                            .arg(firstNumber);
    read.numbering = {static_cast<int>(first), settings.isOn(Key::Rudodo1::FirstClea)};

    const QString pageText = settings.text(Key::Rudodo1::Page).trimmed();
    const long long pages = NumericValue(pageText);
    // Clamped to 1..4: "7" gives 4 copies and a notice, "0" gives 1 and a notice; an empty PAGE
    // gives at least one copy and no notice.
    read.copies = static_cast<int>(qBound(1LL, pages, static_cast<long long>(kMaxCopies)));
    if (!pageText.isEmpty() && pages != read.copies)
        read.notices << QStringLiteral("印刷枚数（PAGE）「%1」は 1～4 の範囲にありません。%2 枚印刷します。")
                            .arg(pageText)
                            .arg(read.copies);
    read.barcode = settings.isOn(Key::Rudodo1::BarCode);
    // Six message lines; blank ones are skipped, kept ones keep their own spacing.
    for (int line = 0; line < 6; ++line) {
        const QString message = settings.text(Key::TicketMessage(line));
        if (!message.trimmed().isEmpty())
            read.messages << message;
    }

    read.shopName = settings.text(Key::Rudodo1::UserName);
    read.shopColour = NumericValue(settings.text(Key::Rudodo1::ShopColor));
    const QString userId = settings.text(Key::Mail::UserId).trimmed();
    const QString mailDomain = settings.text(Key::Mail::Domain).trimmed();
    // Needs the QR switch, a user id and a mail domain; without any of them the account stays
    // empty.
    if (settings.isOn(Key::Mail::QrMssg) && !userId.isEmpty() && !mailDomain.isEmpty())
        read.mailAccount = userId + u'@' + mailDomain;
    const QString webDomain = settings.text(Key::Ftp::Domain).trimmed();
    // Shares the mail user id, so the page stays empty without one even when WebQr is on.
    if (settings.isOn(Key::Ticketer::WebQr) && !userId.isEmpty() && !webDomain.isEmpty())
        read.statusPage = QStringLiteral("http://www.") + webDomain + QStringLiteral("/web/") + userId + u'/';
    return read;
}
