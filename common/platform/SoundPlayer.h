#pragma once

#include <QString>

#include <vector>

// Sound output through ALSA (device "default"). The audio layer plays on a thread of its
// own; the calling program's logic stays on its window thread. One output stream is kept
// open for the life of the program, so that consecutive sounds form one recording when
// the device is a capture file. Every error is ignored: a missing sound card means silence.

// Starts a ".wav" file playing and returns at once; a new sound replaces the one playing.
// An empty path, or one whose lower-cased text holds no ".wav", stops the current sound.
void PlaySoundFile(const QString &path);

// Plays 16-bit mono samples after what plays now and returns when they have been played
// (speech: the chime before it is never cut).
bool PlaySamplesSync(const std::vector<short> &samples, int sampleRate);

// Plays what is queued to its end and closes the output; call before the program ends.
void ShutdownSound();
