/*
 * Builds what the number display shows from the day records. The waiting estimate functions supply
 * the wait samples and the waiting tickets. A single pass over the records takes every record with
 * the Called status into `called`, and the first 60 of those whose call time is valid and no more
 * than 600 seconds before `now` into `recent`.
 */
#include "DisplaySnapshot.h"

#include "daylist/WaitingEstimate.h"
#include "text/NumericValue.h"

namespace {

constexpr int kRecentSeconds = 600;
constexpr int kMaxRecent = 60;

} // namespace

DisplaySnapshot TakeSnapshot(const QList<ListRecord> &records, const QTime &now)
{
    DisplaySnapshot snapshot;
    snapshot.waitSamples = LatestWaitSeconds(records);
    snapshot.waiting = WaitingTickets(records);
    for (const ListRecord &record : records) {
        const QString status = record.trimmed(ListRecord::Status);
        if (status != StatusMark::Called)
            continue;
        const int number = static_cast<int>(NumericValue(record.trimmed(ListRecord::Number)));
        snapshot.called.append(number);
        const QTime calledAt = ListTimeOf(record.trimmed(ListRecord::CalledAt));
        // `secsTo` is negative for a call time later than `now`, so such a call counts as recent.
        if (calledAt.isValid() && calledAt.secsTo(now) <= kRecentSeconds &&
            snapshot.recent.size() < kMaxRecent) {
            const long long counter = NumericValue(record.trimmed(ListRecord::Counter));
            // The digits are the number modulo 1000, padded to three (7 gives "007"); the counter
            // is modulo 100, padded to two (123 gives "23"). A counter of 0 or less gives an empty
            // string.
            snapshot.recent.append(
                {QStringLiteral("%1").arg(number % 1000, 3, 10, QChar(u'0')),
                 counter > 0 ? QStringLiteral("%1").arg(counter % 100, 2, 10, QChar(u'0')) : QString()});
        }
    }
    return snapshot;
}
