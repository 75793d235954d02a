/*
 * Builds the status web page. BuildStatusPage checks for the template and the FTP BACK time, then
 * gathers the called numbers and shop texts into PageTexts. It stamps FTP BACK and writes the
 * filled template under the name PageName picks. The other functions are the pieces it uses, plus
 * ApplyEndMessage, which rewrites a page for the end of reception.
 */
#include "StatusPage.h"

#include "NotifierContext.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFreshMinutes = 15;

} // namespace

QString CalledNumbersText(const QString &listPath)
{
    // Indices 0–1000 are recorded, but only 1–999 are printed, so 0 and 1000 never appear.
    std::array<bool, 1001> called{};
    for (const ListRecord &record : ReadListRecords(listPath)) {
        if (record.trimmed(ListRecord::Status) != StatusMark::Called)
            continue;
        const long long number = NumericValue(record.field(ListRecord::Number));
        if (number >= 0 && number <= 1000)
            called[size_t(number)] = true;
    }
    QString text;
    for (int number = 1; number <= 999; ++number) {
        if (called[size_t(number)])
            text += QStringLiteral("%1 ").arg(number, 3, 10, QChar(u'0'));
    }
    return text.trimmed().isEmpty() ? QStringLiteral("---") : text;
}

int MinuteBoundariesBetween(const QTime &from, const QTime &to)
{
    // Seconds are dropped before subtracting: 10:00:59 → 10:15:00 gives 615 − 600 = 15.
    return (to.hour() * 60 + to.minute()) - (from.hour() * 60 + from.minute());
}

bool PageIsFresh(const QString &ftpBack, const QTime &now)
{
    // Any value of another length, including an empty FTP BACK, counts as stale, so emptying it
    // lets the next build go ahead.
    if (ftpBack.size() != 8)
        return false;
    const QTime built = QTime::fromString(ftpBack, QStringLiteral("HH:mm:ss"));
    if (!built.isValid())
        return false;
    const int passed = MinuteBoundariesBetween(built, now);
    // A negative count, from a page built before midnight and checked after it, also counts as
    // stale.
    return passed >= 0 && passed < kFreshMinutes;
}

QString PageColour(const QString &shopColour)
{
    double value = DecimalNumericValue(shopColour);
    // Zero, negatives and values above 6 fall back to colour 3.
    if (value <= 0 || value > 6)
        value = 3;
    static const QStringList colours{u"ffd9ff"_s, u"bfdfff"_s, u"b5daff"_s,
                                     u"c8ffc8"_s, u"ffffbb"_s, u"ffe3c8"_s};
    const int whole = int(value);
    // A whole value picks its colour, so 4 gives "c8ffc8". A fraction inside the range, such as
    // 2.5, gives the first colour, not colour 3.
    return whole == value ? colours[whole - 1] : QStringLiteral("ffd9ff");
}

QString TelephonePart(const QString &telephone)
{
    if (telephone.isEmpty())
        return {};
    // Numbers without a hyphen, and texts of 16 characters or more, are returned as typed.
    if (!telephone.contains(u'-') || telephone.size() >= 16)
        return telephone;
    QString digits = telephone;
    // The href gets the number without hyphens or brackets, so "03-1234-5678" becomes
    // tel:0312345678, while the link text keeps the number as typed.
    digits.remove(u'-').remove(u'(').remove(u')');
    QString link = QStringLiteral("電話:<a href=\"tel:ITel\">Imssg5</a>");
    link.replace(QStringLiteral("Imssg5"), telephone);
    link.replace(QStringLiteral("ITel"), digits);
    return link;
}

QString FillPageTemplate(QString page, const PageTexts &texts)
{
    const auto put = [&page](const char *placeholder, const QString &value) {
        page.replace(QLatin1String(placeholder), value);
    };
    // Each replace also searches the values put in by earlier ones, so the order of these calls is
    // part of the result.
    put("BColor", texts.colour);
    put("Imm", texts.now.toString(QStringLiteral("MM")));
    put("Idd", texts.now.toString(QStringLiteral("dd")));
    put("Ihh", texts.now.toString(QStringLiteral("HH")));
    put("Inn", texts.now.toString(QStringLiteral("mm")));
    put("Ititle", texts.shopName);
    put("Iname", texts.pageName);
    put("Imssg1", texts.messages.value(0));
    put("Imssg2", texts.messages.value(1));
    put("Imssg3", texts.messages.value(2));
    put("Imssg4", texts.messages.value(3));
    put("Imaciban", QString());
    put("Imssg5", TelephonePart(texts.telephone));
    // Inban is first wrapped in its styled tag, which still holds the word Inban. The next call
    // then replaces that word with the numbers, so the numbers end up inside the tag.
    put("Inban", QStringLiteral("<FONT color=#ff0080 size=-2><B>Inban</B></FONT>"));
    put("Inban", texts.calledNumbers);
    put("Ibmsg", texts.displayMessage);
    return page;
}

QString ApplyEndMessage(const QString &page, const QString &marker, const QString &endMessage)
{
    if (marker.isEmpty())
        return page;
    QStringList lines = page.split(u'\n');
    // Without this, a final newline would leave an empty last element that gains an extra CR LF.
    if (page.endsWith(u'\n'))
        lines.removeLast();
    QString result;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(marker))
            line = QStringLiteral("<TR><TD>") + endMessage + QStringLiteral("</TD></TR>");
        // Every line, kept or replaced, ends in CR LF whatever line ends the input had.
        result += line + QStringLiteral("\r\n");
    }
    return result;
}

QString PageName(const QString &installationFolder)
{
    // Canonical paths make different spellings of the same folder compare equal.
    const QString own = QFileInfo(installationFolder).canonicalFilePath();
    const QDir parent = QFileInfo(own).dir();
    for (const char *name : {"rudodo2", "rudodo3", "rudodo"}) {
        const QString other = ResolvePath(parent.filePath(QLatin1String(name)));
        // This installation itself is skipped, so it never selects annai.htm on its own.
        if (QFileInfo(other).canonicalFilePath() == own)
            continue;
        const QString settings = SettingsPathOf(other);
        if (!QFileInfo::exists(settings))
            continue;
        // All three FTP settings must be non-empty in the sibling's settings file.
        const auto filled = [&](const SettingKey &key) { return !ReadSettingOnce(key, settings).isEmpty(); };
        if (filled(Key::Ftp::FtpUser) && filled(Key::Ftp::FtpCode) && filled(Key::Ftp::Domain))
            return QStringLiteral("annai.htm");
    }
    return QStringLiteral("index.htm");
}

QString BuildStatusPage(const NotifierContext &context)
{
    const QString folder = context.installationFolder;
    QByteArray pageTemplate;
    // Without the template nothing is built, and FTP BACK keeps its value.
    if (ReadWholeFile(ResolvePath(JoinPath(folder, QStringLiteral("index.htm_"))), pageTemplate) !=
        ReadResult::Ok)
        return QStringLiteral("index.htm");
    const QDateTime now = context.now();
    if (PageIsFresh(context.settings().text(Key::Ftp::FtpBack), now.time()))
        return QStringLiteral("index.htm");
    PageTexts texts;
    texts.calledNumbers = CalledNumbersText(TodayListPath(folder));
    // FTP BACK is stamped before the page file is written, and the write's outcome is not checked,
    // so an unwritten page still holds off rebuilds for the 15-minute window.
    context.writeSetting(Key::Ftp::FtpBack, now.toString(QStringLiteral("HH:mm:ss")));
    texts.colour = PageColour(context.settings().text(Key::Rudodo1::ShopColor));
    texts.now = now;
    texts.shopName = context.settings().text(Key::Rudodo1::UserName);
    texts.pageName = context.settings().text(Key::Ftp::FtpMssg0);
    for (int line = 1; line <= 4; ++line)
        texts.messages << context.settings().text(Key::FtpPageText(line));
    texts.telephone = context.settings().text(Key::Ftp::FtpMssg5);
    texts.displayMessage = context.settings().text(Key::Display::Mssg2);
    const QString pageName = PageName(folder);
    ReplaceFileAtomically(ResolvePath(JoinPath(folder, pageName)),
                          toCp932(FillPageTemplate(fromCp932(pageTemplate), texts)));
    return pageName;
}
