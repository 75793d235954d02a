#include "ListingEntry.h"

#include "text/TextEncoding.h"

#include <QRegularExpression>

namespace {

constexpr int kCodeLength = 9;
const QString kSubject = QStringLiteral("Subject:");

// The yyyymmdd number of a listing date ("2026/12/12…" or "26/12/12…", the time glued to
// it once blanks are removed); 0 when unreadable.
long long dayNumberOf(const QString &dateText)
{
    static const QRegularExpression date(QStringLiteral("^(\\d{4}|\\d{2})/(\\d{1,2})/(\\d{2}|\\d(?!\\d))"));
    const QRegularExpressionMatch match = date.match(dateText);
    if (!match.hasMatch())
        return 0;
    long long year = match.captured(1).toLongLong();
    if (year < 100)
        year += 2000;
    return year * 10000 + match.captured(2).toLongLong() * 100 + match.captured(3).toLongLong();
}

long long dayNumberOf(const QDate &date)
{
    return date.year() * 10000LL + date.month() * 100 + date.day();
}

} // namespace

ListingVerdict JudgeListingEntry(const QString &listed, const QDate &today,
                                 const std::function<bool(const QString &)> &isPlainAddress)
{
    QString entry = listed.trimmed();
    entry.remove(u' ');
    if (entry.contains(kSubject + QStringLiteral("\tF"))) // an empty subject
        return {};
    entry.replace(u'\t', u' ');
    const qsizetype dateAt = entry.indexOf(QStringLiteral("Date:"));
    const qsizetype fromAt = entry.indexOf(QStringLiteral("From:"));
    // An entry without a date or a sender cannot be answered: it is only deleted.
    if (dateAt < 0 || fromAt < 0 || fromAt > dateAt)
        return {};
    const long long day = dayNumberOf(entry.mid(dateAt + 5).trimmed());
    if (day != dayNumberOf(today) && day != dayNumberOf(today.addDays(-1)))
        return {};
    const QString subject = entry.left(fromAt).trimmed();
    const QString sender = entry.mid(fromAt + 5, dateAt - fromAt - 5).trimmed();
    // A sender that is not one plain address gets no reply and is never written.
    if (subject.contains(kSubject + QStringLiteral("ZORVSYSTEM")) || !isPlainAddress(sender))
        return {};
    // The list is Shift_JIS: an address it cannot hold would be stored changed, and later
    // notices would go to somebody else. Such a registration is refused.
    if (subject.size() == kSubject.size() + kCodeLength && fromCp932(toCp932(sender)) == sender)
        return {ListingVerdict::Kind::Registration, subject.mid(kSubject.size()), sender};
    return {ListingVerdict::Kind::Refusal, QString(), sender};
}
