#pragma once

#include <QString>

// Our speech layer in place of the Windows speech library: the phonetic text in, speed 100
// the normal rate; returns when the sentence has been spoken. Synthesised with
// libespeak-ng's Japanese voice into memory and played through the common sound output.
// A failure of the engine is written to standard error and otherwise ignored.
void SpeakSync(const QString &phonetic, int speed);
