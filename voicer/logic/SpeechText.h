#pragma once

#include <QString>

// Our speech engine reads kana, not the phonetic notation of the announcement texts.
// This turns the notation into plain kana text: accent marks "'" are dropped, "、" stays
// as a pause, and every "<NUMK VAL=n>" becomes the reading of n in hiragana.
QString SpeechTextOf(const QString &phonetic);

// The hiragana reading of a whole number from 0 to 9999 ("さんびゃく" for 300).
QString KanaNumber(long long number);
