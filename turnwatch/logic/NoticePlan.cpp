/*
 * Reads the notice rule from the settings and selects tickets from the day's list records.
 * NearTheirTurn walks the records in list order. WantingNotice filters its result down to records
 * with an address and a zero notice count. The remaining functions build the journal key and the
 * "sender.tmp" line of a record.
 */
#include "NoticePlan.h"

#include "settings/Settings.h"
#include "text/NumericValue.h"

namespace {
constexpr int kMostAhead = 10;
constexpr int kLongestAddress = 200;
} // namespace

NoticeRule ReadNoticeRule(const Settings &settings)
{
    NoticeRule rule;
    rule.nextWaiting = settings.text(Key::Mail::MailAuto).trimmed() == u"1";
    bool read = false;
    const int ahead = settings.text(Key::Mail::MailSender).trimmed().toInt(&read);
    // Anything unreadable or out of range falls back to 1: "0", "11" or "abc" give 1, while "3"
    // gives 3.
    rule.ahead = read && ahead >= 1 && ahead <= kMostAhead ? ahead : 1;
    return rule;
}

QString TicketKey(const ListRecord &record)
{
    return record.trimmed(ListRecord::Number) + u'\t' + record.trimmed(ListRecord::IssuedAt);
}

bool IsHandableAddress(const QString &address)
{
    return address.contains(u'@') && address.size() <= kLongestAddress && !address.contains(u'\r') &&
           !address.contains(u'\n') && !address.contains(u'\t');
}

QList<ListRecord> NearTheirTurn(const QList<ListRecord> &records, const NoticeRule &rule)
{
    QList<ListRecord> near;
    for (const ListRecord &record : records) {
        if (rule.nextWaiting) {
            if (!record.isWaiting())
                continue;
            near.append(record);
            // The walk stops once `ahead` waiting records are taken. With ahead 2, only the first
            // two waiting tickets count, and those after them are left for later passes.
            if (near.size() == rule.ahead)
                break;
        } else if (record.trimmed(ListRecord::Status) == StatusMark::Called) {
            near.append(record);
        }
    }
    return near;
}

QList<ListRecord> WantingNotice(const QList<ListRecord> &records, const NoticeRule &rule)
{
    QList<ListRecord> wanting;
    for (const ListRecord &record : NearTheirTurn(records, rule)) {
        // The field as stored: an address with blanks inside is no plain address either.
        const QString address = record.field(ListRecord::MailAddress).trimmed();
        // An empty or unreadable notice count counts as zero only as far as NumericValue makes it
        // so; any count above zero means a notice has already gone out.
        if (!address.isEmpty() && NumericValue(record.trimmed(ListRecord::NoticeCount)) == 0)
            wanting.append(record);
    }
    return wanting;
}

QString SenderLine(const ListRecord &record)
{
    // There are no separators: the 8-character time and the 3-digit number are read back apart by
    // position, from the first 11 characters of the line.
    return record.trimmed(ListRecord::IssuedAt) + record.trimmed(ListRecord::Number) +
           record.field(ListRecord::MailAddress).trimmed();
}
