/*
 * Builds the spoken form of a three-character request number, adding one tag for each nonzero
 * place and ending with the phrase as soon as every remaining place is 0.
 */
#include "NumberSentence.h"

#include "text/NumericValue.h"

std::optional<QString> NumberSentence(const QString &numberText, const QString &phrase)
{
    if (numberText.isEmpty())
        return std::nullopt;
    const QString hundreds = numberText.left(1);
    const QString tens = numberText.mid(1, 1);
    const QString ones = numberText.right(1);

    // The sentence is complete once the last digit that is not 0 has been added.
    QString text;
    // Example "105": "100" is above 0 and "05" is not 0, so the tens and ones still follow; tens
    // "00" adds nothing, and ones 5 gives "<NUMK VAL=100>、ごP".
    if (NumericValue(hundreds + QStringLiteral("00")) > 0) {
        text = QStringLiteral("<NUMK VAL=") + hundreds + QStringLiteral("00>");
        if (NumericValue(numberText.right(2)) == 0)
            return text + phrase;
    }
    if (NumericValue(tens + u'0') > 0) {
        text += QStringLiteral("、<NUMK VAL=") + tens + QStringLiteral("0>");
        if (NumericValue(ones) == 0)
            return text + phrase;
    }
    const long long onesValue = NumericValue(ones);
    if (onesValue > 0) {
        if (onesValue == 5)
            text += QStringLiteral("、ご");
        else if (onesValue == 7)
            text += QStringLiteral("、なな'");
        else
            text += QStringLiteral("、<NUMK VAL=") + ones + u'>';
        return text + phrase;
    }
    return std::nullopt;
}
