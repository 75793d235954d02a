#pragma once

#include <QString>

// The value of a text's leading decimal digits, after leading blanks; 0 when there are none.
// Every numeric setting and list field is read this way (" 6" is 6, "abc" and "" are 0).
long long NumericValue(const QString &text);

// Exactly `length` ASCII digits and nothing else: the form of a ticket number (3) or a day
// key (6) that may name a file.
bool IsDigitsOfLength(const QString &text, qsizetype length);

// As NumericValue, but an optional "+" or "-" may come before the digits
// (handheld names carry a minus sign).
long long SignedNumericValue(const QString &text);

// Leading blanks, optional sign, digits and an optional fraction ("2.5" is 2.5);
// 0 when the text does not begin with a number.
double DecimalNumericValue(const QString &text);
