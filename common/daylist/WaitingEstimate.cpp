/*
 * Computes the two waiting figures shown to customers from the day list's records and the display
 * settings. LatestWaitSeconds collects issue-to-call seconds of the last ten handled tickets, and
 * AverageWaitMinutes turns them into minutes. The Shown* functions let a staff-set fixed time, or
 * a linked host's count, replace the station's own figures. ReadWaitingFigures chains them all.
 */
#include "daylist/WaitingEstimate.h"

#include "settings/Settings.h"
#include "text/NumericValue.h"

#include <cmath>

namespace {
constexpr int kSampleWindow = 10;
constexpr int kSecondsPerDay = 86400;
} // namespace

QTime ListTimeOf(const QString &text)
{
    // Parsed by hand: the general parser costs more than the rest of a display refresh.
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return {};
    const auto pair = [&text](int at) {
        const QChar high = text[at], low = text[at + 1];
        if (high < u'0' || high > u'9' || low < u'0' || low > u'9')
            return -1;
        // Each pair must be two ASCII digits; anything else gives -1 and an invalid time.
        return (high.unicode() - u'0') * 10 + (low.unicode() - u'0');
    };
    const int hours = pair(0), minutes = pair(3), seconds = pair(6);
    if (hours < 0 || minutes < 0 || seconds < 0)
        return {};
    return QTime(hours, minutes, seconds); // invalid beyond 23:59:59
}

QList<int> LatestWaitSeconds(const QList<ListRecord> &records)
{
    QList<int> samples;
    for (const ListRecord &record : records) {
        if (record.isWaiting() || NumericValue(record.trimmed(ListRecord::MailIssued)) > 0)
            continue;
        const QTime calledAt = ListTimeOf(record.trimmed(ListRecord::CalledAt));
        const QTime issuedAt = ListTimeOf(record.trimmed(ListRecord::IssuedAt));
        if (!calledAt.isValid() || !issuedAt.isValid())
            continue;
        // A call after midnight comes out negative: issued 23:58:00 and called 00:03:00 gives
        // -86100, plus 86400 = 300 seconds.
        int seconds = issuedAt.secsTo(calledAt);
        if (seconds < 0)
            seconds += kSecondsPerDay;
        samples.append(seconds);
        // Once an eleventh sample arrives, the oldest is dropped, so the latest ten stay in list
        // order.
        if (samples.size() > kSampleWindow)
            samples.removeFirst();
    }
    return samples;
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
    // A sample of 0 seconds is not counted. Example: 300 and 420 seconds give 720 / 2 / 60 = 6.0,
    // plus 0.5 = 6.5, which nearbyint rounds to 6 under the default ties-to-even mode.
    return static_cast<int>(std::nearbyint(double(sum) / count / 60.0 + 0.5));
}

long long ShownWaitingMinutes(const QString &timeCalc, long long averageMinutes)
{
    const long long fixed = NumericValue(timeCalc);
    // A fixed time that parses to 0 or less falls back to the average.
    return fixed > 0 ? fixed : averageMinutes;
}

int WaitingTickets(const QList<ListRecord> &records)
{
    int waiting = 0;
    for (const ListRecord &record : records)
        waiting += record.isWaiting() ? 1 : 0;
    return waiting;
}

QString ShownWaitingCount(bool linkedToHost, const QString &hostCount, int ownWaiting)
{
    return linkedToHost ? hostCount : QString::number(ownWaiting);
}

WaitingFigures ReadWaitingFigures(const Settings &settings, const QList<ListRecord> &records)
{
    // The host counts as linked when the "HOST" setting is not blank; its "MACH CONT" text is then
    // parsed into the waiting number.
    const QString count = ShownWaitingCount(!settings.text(Key::Table::Host).trimmed().isEmpty(),
                                            settings.text(Key::Display::MachCont), WaitingTickets(records));
    return {NumericValue(count), ShownWaitingMinutes(settings.text(Key::Display::TimeCalc),
                                                     AverageWaitMinutes(LatestWaitSeconds(records)))};
}
