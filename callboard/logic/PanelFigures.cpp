/*
 * Maps waiting times, waiting counts, counters and called numbers to the picture file each digit
 * place of a display panel shows. Every picture name is the last digit of a character's numeric
 * value followed by a colour set and ".gif". An empty string leaves a place blank.
 */
#include "PanelFigures.h"

#include "settings/SettingKeys.h"
#include "text/NumericValue.h"

namespace {

// Above 150 minutes the time panel shows dashes; above 40 its digits turn orange, so 40 is still
// green and 41 is orange.
constexpr long long kDashAbove = 150;
constexpr long long kOrangeAbove = 40;

QString digitPicture(const QString &character, const char *set)
{
    // Only the last digit of the value is used, so one character always names one of ten pictures
    // per set.
    return QString::number(NumericValue(character) % 10) + QString::fromLatin1(set) + QStringLiteral(".gif");
}

} // namespace

DigitPlaces WaitingTimePlaces(long long minutes)
{
    DigitPlaces places;
    if (minutes > kDashAbove) {
        places.fill(QStringLiteral("-g.gif"));
        return places;
    }
    // Padding to three places, 7 becomes "  7" and fills only the last place with "7g.gif"; 120
    // gives "1o.gif", "2o.gif", "0o.gif".
    const QString text = QString::number(minutes).rightJustified(3, u' ');
    const char *set = minutes > kOrangeAbove ? "o" : "g";
    for (int place = 0; place < 3; ++place) {
        if (text[place] != u' ')
            places[place] = digitPicture(text.mid(place, 1), set);
    }
    return places;
}

DigitPlaces WaitingCountPlaces(const QString &count)
{
    DigitPlaces places;
    // A longer count keeps only its first three characters; "5" is placed last, giving offset 2.
    const QString shown = count.left(3);
    const int offset = 3 - int(shown.size());
    for (int index = 0; index < shown.size(); ++index)
        places[offset + index] = digitPicture(shown.mid(index, 1), "b");
    return places;
}

std::array<QString, 2> CounterPlaces(const QString &counter)
{
    std::array<QString, 2> places;
    // With fewer than two characters both places stay blank; beyond two, only the first two are
    // used: "05" gives blank and "5br.gif".
    if (counter.size() < 2)
        return places;
    if (counter[0] != u'0')
        places[0] = digitPicture(counter.left(1), "br");
    places[1] = digitPicture(counter.mid(1, 1), "br");
    return places;
}

DigitPlaces CalledNumberPlaces(const QString &digits)
{
    DigitPlaces places;
    // Unlike the count, these fill from the left: "42" shows in the first two places and leaves
    // the third blank.
    for (int place = 0; place < 3 && place < digits.size(); ++place)
        places[place] = digitPicture(digits.mid(place, 1), "r");
    return places;
}

WaitingPanel WaitingPanelOf(long long machi)
{
    // With both bits set, the time panel wins.
    if (HasBit(machi, MachiBit::WaitingTime))
        return WaitingPanel::Time;
    return HasBit(machi, MachiBit::WaitingCount) ? WaitingPanel::Count : WaitingPanel::None;
}
