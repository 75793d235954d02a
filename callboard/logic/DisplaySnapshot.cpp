#include "DisplaySnapshot.h"

#include "text/NumericValue.h"

#include <cmath>

namespace {

constexpr int kSampleWindow = 10;
constexpr int kRecentSeconds = 600;
constexpr int kMaxRecent = 60;
constexpr int kSecondsPerDay = 86400;

// "HH:mm:ss" exactly, as QTime::fromString takes it with that format; an invalid time
// otherwise. Parsed by hand: the general parser costs more than the rest of a refresh.
QTime timeOf(const QString &text)
{
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return {};
    const auto pair = [&text](int at) {
        const QChar high = text[at], low = text[at + 1];
        if (high < u'0' || high > u'9' || low < u'0' || low > u'9')
            return -1;
        return (high.unicode() - u'0') * 10 + (low.unicode() - u'0');
    };
    const int hours = pair(0), minutes = pair(3), seconds = pair(6);
    if (hours < 0 || minutes < 0 || seconds < 0)
        return {};
    return QTime(hours, minutes, seconds); // invalid beyond 23:59:59
}

} // namespace

DisplaySnapshot TakeSnapshot(const QList<ListRecord> &records, const QTime &now)
{
    DisplaySnapshot snapshot;
    for (const ListRecord &record : records) {
        const QString status = record.trimmed(ListRecord::Status);
        const QTime calledAt = timeOf(record.trimmed(ListRecord::CalledAt));
        if (!status.isEmpty() && NumericValue(record.trimmed(ListRecord::MailIssued)) <= 0) {
            const QTime issuedAt = timeOf(record.trimmed(ListRecord::IssuedAt));
            if (calledAt.isValid() && issuedAt.isValid()) {
                int seconds = issuedAt.secsTo(calledAt);
                if (seconds < 0)
                    seconds += kSecondsPerDay;
                snapshot.waitSamples.append(seconds);
                if (snapshot.waitSamples.size() > kSampleWindow)
                    snapshot.waitSamples.removeFirst();
            }
        }
        if (status != StatusMark::Called)
            continue;
        const int number = static_cast<int>(NumericValue(record.trimmed(ListRecord::Number)));
        snapshot.called.append(number);
        if (calledAt.isValid() && calledAt.secsTo(now) <= kRecentSeconds &&
            snapshot.recent.size() < kMaxRecent) {
            const long long counter = NumericValue(record.trimmed(ListRecord::Counter));
            snapshot.recent.append(
                {QStringLiteral("%1").arg(number % 1000, 3, 10, QChar(u'0')),
                 counter > 0 ? QStringLiteral("%1").arg(counter % 100, 2, 10, QChar(u'0')) : QString()});
        }
    }
    return snapshot;
}

int AverageWaitMinutes(const QList<int> &samples)
{
    long long sum = 0;
    int count = 0;
    for (int sample : samples) {
        if (sample > 0) {
            sum += sample;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    return static_cast<int>(std::nearbyint(double(sum) / count / 60.0 + 0.5));
}
