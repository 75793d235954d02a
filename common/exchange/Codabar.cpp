/*
 * Turns text into Codabar characters and module strings: a character's index in kCharacters picks
 * its 14-module pattern, and the check character is the modulus-16 complement of those indices
 * summed.
 */
#include "exchange/Codabar.h"

#include <algorithm>

namespace {

const QString kCharacters = QStringLiteral("0123456789-$:/.+ABCD");
const char *const kPatterns[] = {
    "10101000111000", "10101110001000", "10100010111000", "11100010101000", "10111010001000",
    "11101010001000", "10001010111000", "10001011101000", "10001110101000", "11101000101000",
    "10100011101000", "10111000101000", "11101011101110", "11101110101110", "11101110111010",
    "10111011101110", "10111000100010", "10001000101110", "10100010001110", "10100011100010",
};

// Case-insensitive; -1 for a character Codabar lacks.
int valueOf(QChar character)
{
    return int(kCharacters.indexOf(character.toUpper()));
}

} // namespace

QChar CodabarCheckCharacter(const QString &text)
{
    int sum = 0;
    // Characters Codabar lacks count as zero.
    for (QChar character : text)
        sum += std::max(0, valueOf(character));
    const int remainder = sum % 16;
    // For "A123B": 16+1+2+3+17 = 39, and 39 % 16 = 7, so the index is 16 - 7 = 9, the character
    // "9"; a sum divisible by 16 gives "0".
    return kCharacters[remainder == 0 ? 0 : 16 - remainder];
}

QString CodabarText(const QString &code, bool check, const QString &start, const QString &stop)
{
    QString text = start + code;
    if (check)
        text += CodabarCheckCharacter(start + code + stop);
    return (text + stop).toUpper();
}

QString CodabarEncodable(const QString &text)
{
    QString encodable;
    for (QChar character : text) {
        if (valueOf(character) >= 0)
            encodable += character;
    }
    return encodable;
}

QString CodabarModules(const QString &text)
{
    QString modules;
    for (QChar character : text) {
        const int value = valueOf(character);
        if (value >= 0)
            modules += QString::fromLatin1(kPatterns[value]);
    }
    return modules;
}
