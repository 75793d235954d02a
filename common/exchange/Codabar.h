#pragma once

#include <QString>

// Codabar (NW-7): the characters of a barcode and its bars, apart from any drawing.

// Every character is 14 modules wide (its bars and the gap after it).
constexpr int kCodabarModulesPerCharacter = 14;

// The characters encoded: start, code, the modulus-16 check character when asked for
// (computed over start, code and stop), stop; in capitals.
QString CodabarText(const QString &code, bool check, const QString &start, const QString &stop);

// The characters of `text` that Codabar has, in order (others are left out of the bars).
QString CodabarEncodable(const QString &text);

// "1" black and "0" white, 14 modules per encodable character of `text`.
QString CodabarModules(const QString &text);

// The check character of a text (start and stop included), of "0123456789-$:/.+".
QChar CodabarCheckCharacter(const QString &text);
