/*
 * Loads the settings dialog's form from the settings file and turns the edited form back into the
 * entries its OK writes. Every read goes through FormReader, which records the raw text of each
 * key in the form's `loaded` map. SettingsToStore normalises each value and compares it against
 * that record, leaving out keys that did not change. Carried keys the dialog has no control for
 * are rebuilt from the record alone. The waiting setters keep the two waiting displays exclusive
 * and make the count depend on a ticket machine.
 */
#include "SettingsForm.h"

#include "text/NumericValue.h"

#include <cmath>

namespace {

// Loading and storing both build the record's key here, so a value read under a key is found again
// under the same key.
QString slot(const SettingKey &key)
{
    return key.section + u'\n' + key.key();
}

// Reads keys into the form's record of loaded values.
class FormReader
{
public:
    // Holds a reference to the form, so it is used only while LoadSettingsForm's local form lives.
    FormReader(const QString &settingsPath, SettingsForm &form) : m_path(settingsPath), m_form(form) {}

    QString text(const SettingKey &key)
    {
        // The raw text is recorded before any load rule touches it; reading a key twice keeps the
        // later text.
        const QString value = ReadSetting(key, m_path);
        m_form.loaded.insert(slot(key), value);
        return value;
    }
    // A check box: any value other than 1 leaves it clear.
    bool flag(const SettingKey &key) { return NumericValue(text(key)) == 1; }

private:
    QString m_path;
    SettingsForm &m_form;
};

QString flagText(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

// The first ticket number: rounded to the nearest whole number, a half to the even one.
QString firstNumberText(const QString &stored)
{
    // With the default rounding, 12.5 becomes 12 and 999.5 becomes 1000, which is out of range and
    // falls back to "1", as does 0.4.
    const double rounded = std::nearbyint(DecimalNumericValue(stored));
    return rounded >= 1 && rounded <= 999 ? QString::number(qint64(rounded)) : QStringLiteral("1");
}

// How many numbers after the one marked done get an approach notice: the last two
// characters of the value, blanks in front, matched against " 1" to " 9" and "10".
QString mailSenderText(const QString &stored)
{
    // For example, "7" is padded to " 7" and yields "7", and "x10" yields "10"; "11" or an empty
    // value matches nothing and yields an empty string.
    const QString lastTwo = stored.trimmed().right(2).rightJustified(2, u' ');
    for (int count = 1; count <= 10; ++count)
        if (lastTwo == QString::number(count).rightJustified(2, u' '))
            return QString::number(count);
    return QString();
}

bool isCopyAddress(const QString &stored)
{
    const QString address = stored.trimmed();
    return address.size() > 5 && address.contains(u'@') && address.contains(u'.');
}

} // namespace

const QStringList kKioskModes = {QStringLiteral("kiosk"), QStringLiteral("window")};
const QStringList kTicketOutputs = {QStringLiteral("cups"), QStringLiteral("escpos"), QStringLiteral("none")};
const QStringList kTicketPapers = {QStringLiteral("80"), QStringLiteral("58")};

// The leading blanks pad each item to three characters, so a loaded " 10" equals an item's text.
const QStringList kMinutesPerPersonItems = {
    QStringLiteral("  5"), QStringLiteral(" 10"), QStringLiteral(" 15"), QStringLiteral(" 20"),
    QStringLiteral(" 25"), QStringLiteral(" 30"), QStringLiteral(" 35"), QStringLiteral(" 40"),
    QStringLiteral(" 45"), QStringLiteral(" 50"), QStringLiteral(" 55"), QStringLiteral(" 60"),
    QStringLiteral(" 90"), QStringLiteral("120"), QStringLiteral("150"), QStringLiteral("180")};

// Padded the same way; the load default "  3" is the first item.
const QStringList kCallSecondsItems = {QStringLiteral("  3"), QStringLiteral("  4"), QStringLiteral("  5"),
                                       QStringLiteral("  6"), QStringLiteral("  7"), QStringLiteral("  8"),
                                       QStringLiteral("  9"), QStringLiteral(" 10"), QStringLiteral(" 15"),
                                       QStringLiteral(" 20")};

void SettingsForm::setWaitingTime(bool ticked)
{
    // Unticking the time leaves the count as it was.
    waitingTime = ticked;
    if (ticked)
        waitingCount = false;
}

void SettingsForm::setWaitingCount(bool ticked)
{
    // Ticking the count without a ticket machine leaves it clear and does not clear the time.
    waitingCount = ticked && waitingCountOffered();
    if (waitingCount)
        waitingTime = false;
}

void SettingsForm::setLinked(bool linkedNow)
{
    linked = linkedNow;
    // With a kiosk of the installation's own, the count survives losing the link.
    if (!waitingCountOffered())
        waitingCount = false;
}

QString SettingsForm::loadedValue(const SettingKey &key) const
{
    // A key never read yields an empty string.
    return loaded.value(slot(key));
}

SettingsForm LoadSettingsForm(const QString &settingsPath, bool powerOffOffered, bool ownIssuer)
{
    SettingsForm form;
    form.ownIssuer = ownIssuer;
    FormReader read(settingsPath, form);

    form.shopName = read.text(Key::Rudodo1::UserName);
    const long long colour = NumericValue(read.text(Key::Rudodo1::ShopColor));
    // A colour outside 1 to 6 falls back to 3, and a screen outside 0 to 2 falls back to 0.
    form.shopColour = colour >= 1 && colour <= 6 ? int(colour) : 3;
    const long long screen = NumericValue(read.text(Key::User::MAnnai));
    form.screen = screen >= 0 && screen <= 2 ? int(screen) : 0;
    form.keypad = read.flag(Key::User::KAnnai);
    // Every value but 0 is a framed window ("3", the first run's, keeps its size unstored):
    // the box shows it ticked, and OK leaves such a value as it was.
    form.frameButtons = NumericValue(read.text(Key::Display::TouchImage)) != 0;
    form.bandMessage = read.text(Key::Display::Mssg1);
    form.news = read.flag(Key::Display::News);
    form.scrollingMessage = read.text(Key::Display::Mssg2);
    form.fixedMessage = read.text(Key::Display::Mssg3);

    // MACHI before HOST, MACHI TIME before TIME CALC: a stored 3 loads as the count alone,
    // and without a ticket machine (linked, or a kiosk of its own) as nothing.
    const long long waiting = NumericValue(read.text(Key::Display::Machi));
    // Linked is assumed first so the count bit is accepted before HOST is read; setLinked then
    // clears the count when there is neither a host nor an own issuer.
    form.linked = true;
    form.setWaitingTime(HasBit(waiting, MachiBit::WaitingTime));
    form.setWaitingCount(HasBit(waiting, MachiBit::WaitingCount));
    form.setLinked(!read.text(Key::Table::Host).isEmpty());
    form.fixedMinutes = read.flag(Key::Display::MachiTime);
    const QString minutes = read.text(Key::Display::TimeCalc);
    // A positive value keeps its raw text, such as " 6"; zero or below gives " 10".
    form.minutesPerPerson = DecimalNumericValue(minutes) > 0 ? minutes : QStringLiteral(" 10");

    form.voice = read.flag(Key::Display::TalkSelect);
    form.descending = read.flag(Key::Display::Numb);
    form.powerOffOffered = powerOffOffered;
    const bool powerOff = read.flag(Key::User::SDown);
    // Without the power-off offer, the box is clear whatever the file holds.
    form.powerOff = powerOffOffered && powerOff;
    const QString seconds = read.text(Key::Display::CallTime);
    // A positive value keeps its text; anything else gives "  3".
    form.callSeconds = DecimalNumericValue(seconds) > 0 ? seconds : QStringLiteral("  3");

    form.webAccount = read.text(Key::Ftp::FtpUser);
    form.webAccountCode = read.text(Key::Ftp::FtpCode);
    for (int line = 0; line < 6; ++line)
        form.pageTexts[line] = read.text(Key::FtpPageText(line));
    // Only the presence of the web section's DOMAIN is checked.
    form.webServiceSet = !read.text(Key::Ftp::Domain).isEmpty();

    // Ticket page, loaded with the rules OK has always normalised them by.
    form.cardPaper = read.flag(Key::Print1::CardPrinter);
    const long long page = NumericValue(read.text(Key::Rudodo1::Page));
    // A copy count outside 1 to 4 falls back to 2.
    form.copies = page >= 1 && page <= 4 ? int(page) : 2;
    form.barcode = read.flag(Key::Rudodo1::BarCode);
    form.firstNumber = firstNumberText(read.text(Key::Rudodo1::FirstNo));
    form.restartEachDay = read.flag(Key::Rudodo1::FirstClea);
    for (int line = 0; line < 6; ++line)
        form.ticketTexts[line] = read.text(Key::TicketMessage(line));
    // The issuer's texts are kept as read, without checking them against kKioskModes or the other
    // lists.
    form.kioskMode = read.text(Key::Ticketer::Mode);
    form.output = read.text(Key::Ticketer::Output);
    form.printer = read.text(Key::Ticketer::Printer);
    form.device = read.text(Key::Ticketer::Device);
    form.paper = read.text(Key::Ticketer::Paper);
    form.pin = read.text(Key::Ticketer::Pin);
    form.webQr = read.flag(Key::Ticketer::WebQr);

    // Carried settings: only their loaded values are kept.
    for (const SettingKey *key : {&Key::Mail::MailSender, &Key::Mail::MailAuto, &Key::Mail::CcType,
                                  &Key::Mail::CcMail, &Key::Mail::QrMssg, &Key::Mail::Domain})
        read.text(*key);
    // Both values come from the record filled by the loop above, since these keys have no fields
    // of their own.
    form.mailServiceSet = !form.loadedValue(Key::Mail::Domain).isEmpty();
    form.mailQr = NumericValue(form.loadedValue(Key::Mail::QrMssg)) == 1;
    // Read only so that its loaded text is on record for SettingsToStore.
    read.text(Key::Display::Counter);
    return form;
}

QList<SettingEntry> SettingsToStore(const SettingsForm &form)
{
    QList<SettingEntry> entries;
    // A key missing from the record is always written; a recorded key is written only when its new
    // text differs.
    const auto store = [&](const SettingKey &key, const QString &value) {
        const auto loaded = form.loaded.constFind(slot(key));
        if (loaded == form.loaded.cend() || *loaded != value)
            entries.append({key, value});
    };

    // Screen page.
    store(Key::Rudodo1::UserName, form.shopName);
    store(Key::Rudodo1::ShopColor, QString::number(form.shopColour));
    store(Key::User::MAnnai, QString::number(form.screen));
    store(Key::User::KAnnai, flagText(form.keypad));
    const QString loadedFrame = form.loadedValue(Key::Display::TouchImage);
    // Unticked stores "0"; ticked keeps a loaded non-zero value such as "3" (so nothing is
    // written) and otherwise stores "1".
    store(Key::Display::TouchImage, !form.frameButtons               ? QStringLiteral("0")
                                    : NumericValue(loadedFrame) != 0 ? loadedFrame
                                                                     : QStringLiteral("1"));
    store(Key::Display::Mssg1, form.bandMessage);
    // A ticked news box stores "0" when no web service is set.
    store(Key::Display::News, flagText(form.webServiceSet && form.news));
    store(Key::Display::Mssg2, form.scrollingMessage);
    store(Key::Display::Mssg3, form.fixedMessage);
    // MACHI gets 1 for the time, 2 for an offered count and 0 otherwise, never both bits.
    store(Key::Display::Machi, QString::number(form.waitingTime                                    ? 1
                                               : (form.waitingCount && form.waitingCountOffered()) ? 2
                                                                                                   : 0));
    if (form.fixedMinutes) {
        const double minutes = DecimalNumericValue(form.minutesPerPerson);
        store(Key::Display::MachiTime, QStringLiteral("1"));
        // Values from 0 to 180 keep their text; below or above that range, " 10" is stored.
        store(Key::Display::TimeCalc,
              minutes < 0 || minutes > 180 ? QStringLiteral(" 10") : form.minutesPerPerson);
    } else {
        // With the average of waits, both keys are reset to "0".
        store(Key::Display::MachiTime, QStringLiteral("0"));
        store(Key::Display::TimeCalc, QStringLiteral("0"));
    }
    store(Key::Display::TalkSelect, flagText(form.voice));
    store(Key::Display::Numb, flagText(form.descending));
    store(Key::User::SDown, flagText(form.powerOffOffered && form.powerOff));
    const double seconds = DecimalNumericValue(form.callSeconds);
    // Above 0 and up to 20, the text is kept; otherwise "3" is stored without the leading blanks
    // of the load default.
    store(Key::Display::CallTime, seconds <= 0 || seconds > 20 ? QStringLiteral("3") : form.callSeconds);

    // Ticket page, normalised.
    store(Key::Print1::CardPrinter, flagText(form.cardPaper));
    store(Key::Rudodo1::Page, QString::number(form.copies >= 1 && form.copies <= 4 ? form.copies : 2));
    store(Key::Rudodo1::BarCode, flagText(form.barcode));
    // The typed number goes through the same rounding and range as the load, so "1000" is stored
    // as "1".
    store(Key::Rudodo1::FirstNo, firstNumberText(form.firstNumber));
    store(Key::Rudodo1::FirstClea, flagText(form.restartEachDay));
    for (int line = 0; line < 6; ++line)
        store(Key::TicketMessage(line), form.ticketTexts[line]);
    // The issuer's own keys are written only when staff changed what the page showed.
    const auto was = [&](const SettingKey &key) { return form.loadedValue(key); };
    const auto storeChanged = [&](const SettingKey &key, const QString &value, const QString &shown) {
        if (value != shown)
            entries.append({key, value});
    };
    storeChanged(Key::Ticketer::Mode, form.kioskMode, was(Key::Ticketer::Mode));
    storeChanged(Key::Ticketer::Output, form.output, was(Key::Ticketer::Output));
    // Both sides are trimmed, so a change only in surrounding blanks writes nothing; a real change
    // stores the trimmed text.
    storeChanged(Key::Ticketer::Printer, form.printer.trimmed(), was(Key::Ticketer::Printer).trimmed());
    storeChanged(Key::Ticketer::Device, form.device.trimmed(), was(Key::Ticketer::Device).trimmed());
    storeChanged(Key::Ticketer::Paper, form.paper, was(Key::Ticketer::Paper));
    storeChanged(Key::Ticketer::Pin, form.pin.trimmed(), was(Key::Ticketer::Pin).trimmed());
    // The comparison is by flag, so a loaded "2" shows clear and stays in the file while the box
    // stays clear.
    storeChanged(Key::Ticketer::WebQr, flagText(form.webQr),
                 flagText(NumericValue(was(Key::Ticketer::WebQr)) == 1));

    // Carried settings, normalised. The mail texts and "FTP MSSGE" are carried unchanged:
    // there is nothing to write for them.
    const bool mailService = !was(Key::Mail::Domain).isEmpty();
    // For example, a loaded "7" stays as it is and writes nothing, while a loaded "15" is replaced
    // by an empty value.
    store(Key::Mail::MailSender, mailSenderText(was(Key::Mail::MailSender)));
    store(Key::Mail::MailAuto, flagText(mailService && NumericValue(was(Key::Mail::MailAuto)) != 0));
    const QString copyAddress = was(Key::Mail::CcMail);
    // The kept branch writes nothing, since both values equal what was loaded; any other case
    // resets the type to "0" and clears the address.
    if (mailService && NumericValue(was(Key::Mail::CcType)) == 1 && isCopyAddress(copyAddress)) {
        store(Key::Mail::CcType, was(Key::Mail::CcType));
        store(Key::Mail::CcMail, copyAddress);
    } else {
        store(Key::Mail::CcType, QStringLiteral("0"));
        store(Key::Mail::CcMail, QString());
    }
    // The QR flag is forced to "1" when no mail service is set.
    store(Key::Mail::QrMssg, flagText(!mailService || form.mailQr));
    const QString counter = was(Key::Display::Counter).trimmed();
    // A blank counter suffix is restored to the first-run text; otherwise its trimmed text is
    // stored.
    store(Key::Display::Counter, counter.isEmpty() ? QStringLiteral("番窓口") : counter);

    // Web page texts.
    for (int line = 0; line < 6; ++line)
        store(Key::FtpPageText(line), form.pageTexts[line]);
    return entries;
}

QList<SettingEntry> WebAccountToStore(const QString &account, const QString &code)
{
    return {{Key::Ftp::FtpUser, account.trimmed()}, {Key::Ftp::FtpCode, code.trimmed()}};
}

bool IsWebAccountAcceptable(const QString &account, const QString &code)
{
    // Length is checked after trimming, but the "20" prefix is checked on the text as typed, so a
    // leading blank fails.
    return !account.trimmed().isEmpty() && code.trimmed().size() == 8 &&
           code.startsWith(QStringLiteral("20"));
}
