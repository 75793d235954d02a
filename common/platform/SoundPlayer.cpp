#include "platform/SoundPlayer.h"

#include "files/PathResolver.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr unsigned kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr snd_pcm_uframes_t kChunkFrames = 1024;
// After a clip that others may follow (a chime before its sentence), the device goes on
// playing silence for up to this long. A device that runs dry must start again, and a
// sound server may take seconds for that: the sentence would come late.
constexpr size_t kKeepRunningFrames = 2 * kOutputRate;

// Interleaved stereo 16-bit frames at the output rate.
using Frames = std::vector<short>;

short toSample(float value)
{
    value = std::clamp(value, -1.0f, 1.0f);
    return static_cast<short>(value * 32767.0f);
}

// Resamples to the output rate and stereo with a windowed-sinc filter, so that speech
// made at 22050 Hz does not carry mirror images of itself into the upper band.
Frames toOutputFrames(const std::vector<float> &input, int channels, int rate)
{
    Frames frames;
    if (channels <= 0 || rate <= 0 || input.empty())
        return frames;
    const long inputFrames = static_cast<long>(input.size() / static_cast<size_t>(channels));
    const auto sampleAt = [&](long frame, int channel) {
        return frame < 0 || frame >= inputFrames ? 0.0f
                                                 : input[frame * channels + std::min(channel, channels - 1)];
    };
    const size_t outputFrames = static_cast<size_t>(double(inputFrames) * kOutputRate / rate);
    frames.reserve(outputFrames * kOutputChannels);
    if (static_cast<unsigned>(rate) == kOutputRate) {
        for (size_t index = 0; index < outputFrames; ++index)
            for (int channel = 0; channel < kOutputChannels; ++channel)
                frames.push_back(toSample(sampleAt(static_cast<long>(index), channel)));
        return frames;
    }

    constexpr int kHalfTaps = 16;
    const double step = double(rate) / kOutputRate;
    const double cutoff = std::min(1.0, 1.0 / step) * 0.95; // of the input's Nyquist frequency
    const double reach = kHalfTaps / cutoff;
    for (size_t index = 0; index < outputFrames; ++index) {
        const double position = index * step;
        const long first = static_cast<long>(std::ceil(position - reach));
        const long last = static_cast<long>(std::floor(position + reach));
        for (int channel = 0; channel < kOutputChannels; ++channel) {
            double sum = 0;
            for (long frame = first; frame <= last; ++frame) {
                const double distance = frame - position;
                const double x = distance * cutoff;
                const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
                const double window = 0.5 + 0.5 * std::cos(M_PI * distance / reach); // Hann
                sum += sampleAt(frame, channel) * cutoff * sinc * window;
            }
            frames.push_back(toSample(static_cast<float>(sum)));
        }
    }
    return frames;
}

Frames loadWave(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(ResolvePath(path)).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
    return toOutputFrames(samples, info.channels, info.samplerate);
}

class AudioOutput
{
public:
    static AudioOutput &instance()
    {
        static AudioOutput output;
        return output;
    }

    enum class Start {
        Replace,    // stop what plays and what waits, play this at once
        AfterOthers // play this once what plays and what waits have been played
    };

    // Queues a clip; answers its ticket.
    quint64 play(std::shared_ptr<const Frames> clip, bool drainAfter, Start start)
    {
        std::lock_guard lock(m_mutex);
        const quint64 ticket = ++m_ticket;
        if (m_stopping) { // after shutdown nothing plays any more
            m_finished = ticket;
            return ticket;
        }
        ensureThread();
        if (start == Start::Replace) {
            m_queue.clear();
            ++m_generation;
        }
        m_queue.push_back({std::move(clip), ticket, drainAfter});
        m_notify.notify_all();
        return ticket;
    }

    // Waits until the clip of `ticket` has been played or replaced, letting pending
    // window events run meanwhile. Answers whether it was played.
    bool waitFor(quint64 ticket)
    {
        std::unique_lock lock(m_mutex);
        // A program asked to end by a signal stops waiting (its sound is cut at the end).
        while (m_finished < ticket && !TerminationRequested()) {
            m_notify.wait_for(lock, std::chrono::milliseconds(20));
            if (m_finished < ticket && QCoreApplication::instance()) {
                lock.unlock();
                QCoreApplication::processEvents();
                lock.lock();
            }
        }
        return std::find(m_recentlyPlayed.begin(), m_recentlyPlayed.end(), ticket) != m_recentlyPlayed.end();
    }

    void shutdown()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_notify.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    ~AudioOutput() { shutdown(); }

private:
    struct Request
    {
        std::shared_ptr<const Frames> clip;
        quint64 ticket = 0;
        bool drainAfter = false;
    };

    AudioOutput() = default;

    void ensureThread()
    {
        if (!m_thread.joinable() && !m_stopping)
            m_thread = std::thread([this] { run(); });
    }

    bool openDevice()
    {
        if (m_pcm)
            return true;
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            m_pcm = nullptr;
            return false;
        }
        if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kOutputChannels,
                               kOutputRate, 1, 200000) < 0) {
            snd_pcm_close(m_pcm);
            m_pcm = nullptr;
            return false;
        }
        return true;
    }

    void closeDevice()
    {
        if (!m_pcm)
            return;
        snd_pcm_drain(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }

    // Plays silence until a request comes, or for at most kKeepRunningFrames, so that the
    // next clip follows without the device running dry; then lets the device drain.
    void keepRunningUntilNext()
    {
        static const Frames silence(kChunkFrames * kOutputChannels, 0);
        for (size_t done = 0; done < kKeepRunningFrames;) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_queue.empty() || m_stopping)
                    return;
            }
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, silence.data(), kChunkFrames);
            if (written < 0)
                written = snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0 ? -1 : 0;
            if (written < 0)
                return;
            done += static_cast<size_t>(written);
        }
        snd_pcm_drain(m_pcm);
        snd_pcm_prepare(m_pcm);
    }

    // Writes the clip in chunks; false when a newer request replaced it meanwhile.
    bool writeClip(const Frames &clip, quint64 generation)
    {
        const size_t totalFrames = clip.size() / kOutputChannels;
        for (size_t done = 0; done < totalFrames;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_generation != generation)
                    return false;
            }
            const snd_pcm_uframes_t count = std::min<snd_pcm_uframes_t>(kChunkFrames, totalFrames - done);
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, clip.data() + done * kOutputChannels, count);
            if (written < 0)
                written = snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0 ? -1 : 0;
            if (written < 0)
                return false;
            done += static_cast<size_t>(written);
        }
        return true;
    }

    void run()
    {
        for (;;) {
            Request request;
            quint64 generation = 0;
            {
                std::unique_lock lock(m_mutex);
                m_notify.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty() && m_stopping)
                    break;
                request = std::move(m_queue.front());
                m_queue.pop_front();
                generation = m_generation;
            }
            bool played = false;
            if (request.clip->empty() && m_pcm) {
                snd_pcm_drop(m_pcm); // a stop request: discard what is still buffered
                snd_pcm_prepare(m_pcm);
            } else if (!request.clip->empty() && openDevice()) {
                played = writeClip(*request.clip, generation);
                if (!played) {
                    snd_pcm_drop(m_pcm); // stop the replaced sound at once
                    snd_pcm_prepare(m_pcm);
                } else if (request.drainAfter) {
                    snd_pcm_drain(m_pcm);
                    snd_pcm_prepare(m_pcm);
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_finished = std::max(m_finished, request.ticket);
                if (played) {
                    m_recentlyPlayed.push_back(request.ticket);
                    if (m_recentlyPlayed.size() > 16)
                        m_recentlyPlayed.pop_front();
                }
                m_notify.notify_all();
            }
            if (played && !request.drainAfter)
                keepRunningUntilNext();
        }
        closeDevice();
    }

    std::mutex m_mutex;
    std::condition_variable m_notify;
    std::thread m_thread;
    std::deque<Request> m_queue;
    std::deque<quint64> m_recentlyPlayed;
    bool m_stopping = false;
    quint64 m_ticket = 0;
    quint64 m_finished = 0;
    quint64 m_generation = 0;   // counts replacements: a clip being written stops when it changes
    snd_pcm_t *m_pcm = nullptr; // used by the audio thread only
};

bool isWavePath(const QString &path)
{
    return !path.isEmpty() && path.toLower().contains(QStringLiteral(".wav"));
}

} // namespace

void PlaySoundFile(const QString &path)
{
    auto clip = std::make_shared<Frames>();
    if (isWavePath(path))
        *clip = loadWave(path);
    // An empty clip replaces (and so stops) whatever plays.
    AudioOutput::instance().play(std::move(clip), false, AudioOutput::Start::Replace);
}

bool PlaySamplesSync(const std::vector<short> &samples, int sampleRate)
{
    std::vector<float> input(samples.size());
    std::transform(samples.begin(), samples.end(), input.begin(), [](short s) { return s / 32768.0f; });
    auto clip = std::make_shared<Frames>(toOutputFrames(input, 1, sampleRate));
    if (clip->empty())
        return false;
    // Speech follows what plays (the chime before it is heard to its end, also where the
    // device took long to start), and is not cut by it.
    AudioOutput &output = AudioOutput::instance();
    return output.waitFor(output.play(std::move(clip), true, AudioOutput::Start::AfterOthers));
}

void ShutdownSound()
{
    AudioOutput::instance().shutdown();
}
