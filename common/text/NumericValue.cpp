/*
 * Reads leading numbers from text the way setting and list fields are read. Blanks and tabs are
 * skipped, a sign is taken where allowed, and ASCII digits are read up to the first other
 * character. Nothing is reported as an error: text without digits gives 0.
 */
#include "text/NumericValue.h"

#include <algorithm>
#include <limits>

namespace {

// Stopping below this bound keeps value * 10 + 9 within long long. A longer digit run stops
// growing but is still read to its end without overflow.
constexpr long long kLargest = std::numeric_limits<long long>::max() / 10 - 10;

qsizetype skipBlanks(const QString &text, qsizetype at)
{
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads digits from `at`; a run too long for a long long stays at the largest value.
long long readDigits(const QString &text, qsizetype &at)
{
    long long value = 0;
    while (at < text.size() && isAsciiDigit(text[at])) {
        if (value < kLargest)
            value = value * 10 + (text[at].unicode() - u'0');
        ++at;
    }
    return value;
}

int readSign(const QString &text, qsizetype &at)
{
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        return text[at++] == u'-' ? -1 : 1;
    return 1;
}

} // namespace

bool IsDigitsOfLength(const QString &text, qsizetype length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

long long NumericValue(const QString &text)
{
    qsizetype at = skipBlanks(text, 0);
    return readDigits(text, at);
}

long long SignedNumericValue(const QString &text)
{
    qsizetype at = skipBlanks(text, 0);
    const int sign = readSign(text, at);
    return sign * readDigits(text, at);
}

double DecimalNumericValue(const QString &text)
{
    qsizetype at = skipBlanks(text, 0);
    const int sign = readSign(text, at);
    double value = static_cast<double>(readDigits(text, at));
    if (at < text.size() && text[at] == u'.') {
        // Each fraction digit adds digit times scale, and scale shrinks tenfold each step: "2.5"
        // gives 2 + 5 × 0.1.
        double scale = 0.1;
        for (++at; at < text.size() && isAsciiDigit(text[at]); ++at, scale /= 10)
            value += (text[at].unicode() - u'0') * scale;
    }
    return sign * value;
}
