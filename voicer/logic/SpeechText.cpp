/*
 * Rewrites the speech notation as plain hiragana: each number tag is replaced by the reading
 * KanaNumber builds from per-digit tables, then the accent marks are stripped.
 */
#include "SpeechText.h"

#include "text/NumericValue.h"

#include <QRegularExpression>

namespace {

const char16_t *const kOnes[] = {u"",   u"いち", u"に",   u"さん", u"よん",
                                 u"ご", u"ろく", u"なな", u"はち", u"きゅう"};
const char16_t *const kTens[] = {u"",         u"じゅう",     u"にじゅう",   u"さんじゅう", u"よんじゅう",
                                 u"ごじゅう", u"ろくじゅう", u"ななじゅう", u"はちじゅう", u"きゅうじゅう"};
// The tables are indexed by the digit; the hundreds and thousands rows carry their sound changes,
// such as ろっぴゃく for 6 and はっせん for 8.
const char16_t *const kHundreds[] = {u"",           u"ひゃく",      u"にひゃく",   u"さんびゃく",
                                     u"よんひゃく", u"ごひゃく",    u"ろっぴゃく", u"ななひゃく",
                                     u"はっぴゃく", u"きゅうひゃく"};
const char16_t *const kThousands[] = {u"",       u"せん",     u"にせん",   u"さんぜん", u"よんせん",
                                      u"ごせん", u"ろくせん", u"ななせん", u"はっせん", u"きゅうせん"};

} // namespace

QString KanaNumber(long long number)
{
    // 0 reads ぜろ; negatives and numbers above 9999 fall back to their decimal digits, since the
    // tables cover only four places.
    if (number <= 0 || number > 9999)
        return number == 0 ? QStringLiteral("ぜろ") : QString::number(number);
    const int value = static_cast<int>(number);
    // 3000 gives さんぜん plus three empty entries, so zero places stay silent.
    return QString::fromUtf16(kThousands[value / 1000]) + QString::fromUtf16(kHundreds[value / 100 % 10]) +
           QString::fromUtf16(kTens[value / 10 % 10]) + QString::fromUtf16(kOnes[value % 10]);
}

QString SpeechTextOf(const QString &phonetic)
{
    static const QRegularExpression numberTag(QStringLiteral("<NUMK VAL=([^>]*)>"));
    QString text;
    qsizetype from = 0;
    for (auto match = numberTag.globalMatch(phonetic); match.hasNext();) {
        const auto tag = match.next();
        text += phonetic.mid(from, tag.capturedStart() - from);
        text += KanaNumber(NumericValue(tag.captured(1)));
        from = tag.capturedEnd();
    }
    text += phonetic.mid(from);
    text.remove(u'\'');
    return text;
}
