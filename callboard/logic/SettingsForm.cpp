#include "SettingsForm.h"

#include "text/NumericValue.h"

#include <cmath>

namespace {

const QString kFtpMessageKey = QStringLiteral("FTP MSSG%1");

QString slot(const QString &section, const QString &key)
{
    return section + u'\n' + key;
}

// Reads keys into the form's record of loaded values.
class FormReader
{
public:
    FormReader(const QString &settingsPath, SettingsForm &form) : m_path(settingsPath), m_form(form) {}

    QString text(const QString &section, const char *key)
    {
        const QString name = QString::fromLatin1(key);
        const QString value = ReadSetting(section, name, m_path);
        m_form.loaded.insert(slot(section, name), value);
        return value;
    }
    // A check box: any value other than 1 leaves it clear.
    bool flag(const QString &section, const char *key) { return NumericValue(text(section, key)) == 1; }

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
    const double rounded = std::nearbyint(DecimalNumericValue(stored));
    return rounded >= 1 && rounded <= 999 ? QString::number(qint64(rounded)) : QStringLiteral("1");
}

// How many numbers after the one marked done get an approach notice: the last two
// characters of the value, blanks in front, matched against " 1" to " 9" and "10".
QString mailSenderText(const QString &stored)
{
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

const QStringList kMinutesPerPersonItems = {
    QStringLiteral("  5"), QStringLiteral(" 10"), QStringLiteral(" 15"), QStringLiteral(" 20"),
    QStringLiteral(" 25"), QStringLiteral(" 30"), QStringLiteral(" 35"), QStringLiteral(" 40"),
    QStringLiteral(" 45"), QStringLiteral(" 50"), QStringLiteral(" 55"), QStringLiteral(" 60"),
    QStringLiteral(" 90"), QStringLiteral("120"), QStringLiteral("150"), QStringLiteral("180")};

const QStringList kCallSecondsItems = {QStringLiteral("  3"), QStringLiteral("  4"), QStringLiteral("  5"),
                                       QStringLiteral("  6"), QStringLiteral("  7"), QStringLiteral("  8"),
                                       QStringLiteral("  9"), QStringLiteral(" 10"), QStringLiteral(" 15"),
                                       QStringLiteral(" 20")};

void SettingsForm::setWaitingTime(bool ticked)
{
    waitingTime = ticked;
    if (ticked)
        waitingCount = false;
}

void SettingsForm::setWaitingCount(bool ticked)
{
    waitingCount = ticked && linked;
    if (waitingCount)
        waitingTime = false;
}

void SettingsForm::setLinked(bool linkedNow)
{
    linked = linkedNow;
    if (!linked)
        waitingCount = false;
}

QString SettingsForm::loadedValue(const QString &section, const QString &key) const
{
    return loaded.value(slot(section, key));
}

SettingsForm LoadSettingsForm(const QString &settingsPath, bool powerOffOffered)
{
    SettingsForm form;
    FormReader read(settingsPath, form);

    form.shopName = read.text(Section::Rudodo1, "USER NAME");
    const long long colour = NumericValue(read.text(Section::Rudodo1, "SHOP COLOR"));
    form.shopColour = colour >= 1 && colour <= 6 ? int(colour) : 3;
    const long long screen = NumericValue(read.text(Section::User, "M_ANNAI"));
    form.screen = screen >= 0 && screen <= 2 ? int(screen) : 0;
    form.keypad = read.flag(Section::User, "K_ANNAI");
    // Every value but 0 is a framed window ("3", the first run's, keeps its size unstored):
    // the box shows it ticked, and OK leaves such a value as it was.
    form.frameButtons = NumericValue(read.text(Section::Display, "TOUCH IMAGE")) != 0;
    form.bandMessage = read.text(Section::Display, "MSSG 1");
    form.news = read.flag(Section::Display, "NEWS");
    form.scrollingMessage = read.text(Section::Display, "MSSG 2");
    form.fixedMessage = read.text(Section::Display, "MSSG 3");

    // MACHI before HOST, MACHI TIME before TIME CALC: a stored 3 loads as the count alone,
    // and without a ticket machine as nothing.
    const long long waiting = NumericValue(read.text(Section::Display, "MACHI"));
    form.linked = true;
    form.setWaitingTime(waiting & 1);
    form.setWaitingCount(waiting & 2);
    form.setLinked(!read.text(Section::Table, "HOST").isEmpty());
    form.fixedMinutes = read.flag(Section::Display, "MACHI TIME");
    const QString minutes = read.text(Section::Display, "TIME CALC");
    form.minutesPerPerson = DecimalNumericValue(minutes) > 0 ? minutes : QStringLiteral(" 10");

    form.voice = read.flag(Section::Display, "TALK SELECT");
    form.descending = read.flag(Section::Display, "NUMB");
    form.powerOffOffered = powerOffOffered;
    const bool powerOff = read.flag(Section::User, "S_DOWN");
    form.powerOff = powerOffOffered && powerOff;
    const QString seconds = read.text(Section::Display, "CALL TIME");
    form.callSeconds = DecimalNumericValue(seconds) > 0 ? seconds : QStringLiteral("  3");

    form.webAccount = read.text(Section::Ftp, "FTP USER");
    form.webAccountCode = read.text(Section::Ftp, "FTP CODE");
    for (int line = 0; line < 6; ++line)
        form.pageTexts[line] = read.text(Section::Ftp, kFtpMessageKey.arg(line).toLatin1().constData());
    form.webServiceSet = !read.text(Section::Ftp, "DOMAIN").isEmpty();

    // Carried settings: only their loaded values are kept.
    read.text(Section::Print1, "CARD PRINTER");
    for (const char *key : {"PAGE", "BAR CODE", "FIRST NO", "FIRST CLEA"})
        read.text(Section::Rudodo1, key);
    for (const char *key : {"MAIL SENDER", "MAIL AUTO", "CC TYPE", "CC MAIL", "QR MSSG", "DOMAIN"})
        read.text(Section::Mail, key);
    read.text(Section::Display, "COUNTER");
    return form;
}

QList<SettingEntry> SettingsToStore(const SettingsForm &form)
{
    QList<SettingEntry> entries;
    const auto store = [&](const QString &section, const char *key, const QString &value) {
        const QString name = QString::fromLatin1(key);
        const auto loaded = form.loaded.constFind(slot(section, name));
        if (loaded == form.loaded.cend() || *loaded != value)
            entries.append({section, name, value});
    };

    // Screen page.
    store(Section::Rudodo1, "USER NAME", form.shopName);
    store(Section::Rudodo1, "SHOP COLOR", QString::number(form.shopColour));
    store(Section::User, "M_ANNAI", QString::number(form.screen));
    store(Section::User, "K_ANNAI", flagText(form.keypad));
    const QString loadedFrame = form.loadedValue(Section::Display, QStringLiteral("TOUCH IMAGE"));
    store(Section::Display, "TOUCH IMAGE",
          !form.frameButtons               ? QStringLiteral("0")
          : NumericValue(loadedFrame) != 0 ? loadedFrame
                                           : QStringLiteral("1"));
    store(Section::Display, "MSSG 1", form.bandMessage);
    store(Section::Display, "NEWS", flagText(form.webServiceSet && form.news));
    store(Section::Display, "MSSG 2", form.scrollingMessage);
    store(Section::Display, "MSSG 3", form.fixedMessage);
    store(Section::Display, "MACHI",
          QString::number(form.waitingTime                     ? 1
                          : (form.waitingCount && form.linked) ? 2
                                                               : 0));
    if (form.fixedMinutes) {
        const double minutes = DecimalNumericValue(form.minutesPerPerson);
        store(Section::Display, "MACHI TIME", QStringLiteral("1"));
        store(Section::Display, "TIME CALC",
              minutes < 0 || minutes > 180 ? QStringLiteral(" 10") : form.minutesPerPerson);
    } else {
        store(Section::Display, "MACHI TIME", QStringLiteral("0"));
        store(Section::Display, "TIME CALC", QStringLiteral("0"));
    }
    store(Section::Display, "TALK SELECT", flagText(form.voice));
    store(Section::Display, "NUMB", flagText(form.descending));
    store(Section::User, "S_DOWN", flagText(form.powerOffOffered && form.powerOff));
    const double seconds = DecimalNumericValue(form.callSeconds);
    store(Section::Display, "CALL TIME",
          seconds <= 0 || seconds > 20 ? QStringLiteral("3") : form.callSeconds);

    // Carried settings, normalised. The ticket texts ("MSSG 1" to "MSSG 6"), the mail texts
    // and "FTP MSSGE" are carried unchanged: there is nothing to write for them.
    const auto was = [&](const QString &section, const char *key) {
        return form.loadedValue(section, QString::fromLatin1(key));
    };
    const auto wasFlag = [&](const QString &section, const char *key) {
        return flagText(NumericValue(was(section, key)) == 1);
    };
    store(Section::Print1, "CARD PRINTER", wasFlag(Section::Print1, "CARD PRINTER"));
    const long long page = NumericValue(was(Section::Rudodo1, "PAGE"));
    store(Section::Rudodo1, "PAGE", page >= 1 && page <= 4 ? QString::number(page) : QStringLiteral("2"));
    store(Section::Rudodo1, "BAR CODE", wasFlag(Section::Rudodo1, "BAR CODE"));
    store(Section::Rudodo1, "FIRST NO", firstNumberText(was(Section::Rudodo1, "FIRST NO")));
    store(Section::Rudodo1, "FIRST CLEA", wasFlag(Section::Rudodo1, "FIRST CLEA"));
    const bool mailService = !was(Section::Mail, "DOMAIN").isEmpty();
    store(Section::Mail, "MAIL SENDER", mailSenderText(was(Section::Mail, "MAIL SENDER")));
    store(Section::Mail, "MAIL AUTO",
          flagText(mailService && NumericValue(was(Section::Mail, "MAIL AUTO")) != 0));
    const QString copyAddress = was(Section::Mail, "CC MAIL");
    if (mailService && NumericValue(was(Section::Mail, "CC TYPE")) == 1 && isCopyAddress(copyAddress)) {
        store(Section::Mail, "CC TYPE", was(Section::Mail, "CC TYPE"));
        store(Section::Mail, "CC MAIL", copyAddress);
    } else {
        store(Section::Mail, "CC TYPE", QStringLiteral("0"));
        store(Section::Mail, "CC MAIL", QString());
    }
    store(Section::Mail, "QR MSSG",
          flagText(!mailService || NumericValue(was(Section::Mail, "QR MSSG")) == 1));
    const QString counter = was(Section::Display, "COUNTER").trimmed();
    store(Section::Display, "COUNTER", counter.isEmpty() ? QStringLiteral("番窓口") : counter);

    // Web page texts.
    for (int line = 0; line < 6; ++line)
        store(Section::Ftp, kFtpMessageKey.arg(line).toLatin1().constData(), form.pageTexts[line]);
    return entries;
}

QList<SettingEntry> WebAccountToStore(const QString &account, const QString &code)
{
    return {{Section::Ftp, QStringLiteral("FTP USER"), account.trimmed()},
            {Section::Ftp, QStringLiteral("FTP CODE"), code.trimmed()}};
}

bool IsWebAccountAcceptable(const QString &account, const QString &code)
{
    return !account.trimmed().isEmpty() && code.trimmed().size() == 8 &&
           code.startsWith(QStringLiteral("20"));
}
