#pragma once

#include <QString>

#include <optional>

// The sentence spoken for a talk request: the number in the speech notation, digit by
// digit ("<NUMK VAL=100>、<NUMK VAL=20>、<NUMK VAL=3>" for 123; the ones 5 and 7 written
// out as "、ご" and "、なな'" to fix their reading), followed by the phrase.
// nullopt when nothing is spoken (all digits 0).
std::optional<QString> NumberSentence(const QString &numberText, const QString &phrase);
