/*
 * Speaks a phonetic sentence: it is converted to kana, synthesised by espeak-ng into a sample
 * vector, then played at the engine's rate. The engine is set up on the first call; collectSamples
 * appends to whatever g_samples points at, which SpeakSync sets only around its espeak_Synth call.
 */
#include "Speech.h"

#include "SpeechText.h"
#include "platform/SoundPlayer.h"

#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kNormalWordsPerMinute = 175;

std::vector<short> *g_samples = nullptr;

int collectSamples(short *samples, int count, espeak_EVENT *)
{
    if (samples && count > 0 && g_samples)
        g_samples->insert(g_samples->end(), samples, samples + count);
    return 0;
}

// The sample rate of the engine, or 0 when it could not be set up.
int engineSampleRate()
{
    // The static local runs this setup once; a failure is kept as 0, so later calls report it
    // again without retrying.
    static const int rate = [] {
        const int sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (sampleRate <= 0)
            return 0;
        espeak_SetSynthCallback(collectSamples);
        if (espeak_SetVoiceByName("ja") != EE_OK)
            return 0;
        return sampleRate;
    }();
    return rate;
}

} // namespace

void SpeakSync(const QString &phonetic, int speed)
{
    const int sampleRate = engineSampleRate();
    if (sampleRate == 0) {
        std::fprintf(stderr, "voicer: the speech engine could not be started\n");
        return;
    }
    // Speed 100 gives 175 words per minute; speed 150 gives 262 by integer division.
    espeak_SetParameter(espeakRATE, kNormalWordsPerMinute * speed / 100, 0);

    const QByteArray text = SpeechTextOf(phonetic).toUtf8();
    std::vector<short> samples;
    g_samples = &samples;
    const espeak_ERROR result = espeak_Synth(text.constData(), static_cast<size_t>(text.size()) + 1, 0,
                                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_samples = nullptr;
    if (result != EE_OK) {
        std::fprintf(stderr, "voicer: the speech engine failed on \"%s\"\n", text.constData());
        return;
    }
    PlaySamplesSync(samples, sampleRate);
}
