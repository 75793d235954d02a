// voicer as a program: requests worked off in order, each with the chime and a sentence,
// heard through an ALSA capture file.
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>

namespace {

// Mono samples of a WAV file (the first channel) and its rate.
struct Sound
{
    std::vector<float> samples;
    int rate = 0;
};
Sound readSound(const QString &path)
{
    Sound sound;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return sound;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    for (size_t frame = 0; frame < static_cast<size_t>(info.frames); ++frame)
        sound.samples.push_back(interleaved[frame * info.channels]);
    sound.rate = info.samplerate;
    return sound;
}

// Where the chime starts in the capture: the positions whose next samples equal the chime's.
std::vector<size_t> chimeStarts(const Sound &capture, const Sound &chime)
{
    std::vector<size_t> starts;
    const size_t probe = 2000;
    for (size_t at = 0; at + probe < capture.samples.size(); ++at) {
        size_t k = 0;
        while (k < probe && std::abs(capture.samples[at + k] - chime.samples[k]) < 1e-3f)
            ++k;
        if (k == probe) {
            starts.push_back(at);
            at += chime.samples.size();
        }
    }
    return starts;
}

// Seconds of sound (20 ms blocks louder than silence) in [from, to).
double loudSeconds(const Sound &sound, size_t from, size_t to)
{
    const size_t block = static_cast<size_t>(sound.rate / 50);
    size_t loudBlocks = 0;
    for (size_t at = from; at + block <= to; at += block) {
        double energy = 0;
        for (size_t k = at; k < at + block; ++k)
            energy += sound.samples[k] * sound.samples[k];
        if (std::sqrt(energy / block) > 0.01)
            ++loudBlocks;
    }
    return loudBlocks / 50.0;
}

// Share of the energy in [from, to) that lies at `frequency` (Goertzel).
double shareAt(const Sound &sound, double frequency, size_t from, size_t to)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / sound.rate);
    double previous = 0, beforePrevious = 0, energy = 0;
    for (size_t k = from; k < to && k < sound.samples.size(); ++k) {
        const double current = sound.samples[k] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        energy += sound.samples[k] * sound.samples[k];
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    const double count = double(std::min(to, sound.samples.size()) - from);
    return energy > 0 ? 2 * power / (count * energy) : 0;
}

// The stretches of sound, as [first, last) sample positions, parted by at least `gap`
// seconds of silence.
std::vector<std::pair<size_t, size_t>> soundStretches(const Sound &sound, double gap)
{
    std::vector<std::pair<size_t, size_t>> stretches;
    const size_t block = static_cast<size_t>(sound.rate / 50);
    size_t quietBlocks = 0;
    for (size_t at = 0; at + block <= sound.samples.size(); at += block) {
        double energy = 0;
        for (size_t k = at; k < at + block; ++k)
            energy += sound.samples[k] * sound.samples[k];
        const bool loud = std::sqrt(energy / block) > 0.005;
        if (loud && (stretches.empty() || quietBlocks * 0.02 >= gap))
            stretches.push_back({at, at + block});
        else if (loud)
            stretches.back().second = at + block;
        quietBlocks = loud ? 0 : quietBlocks + 1;
    }
    return stretches;
}

class VoicerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.installed()) << folder.error().toStdString(); }

    // Runs voicer with its sound captured; answers whether it ended by itself in time.
    bool runVoicer(int milliseconds)
    {
        voicer.setProcessEnvironment(ProgramEnvironment(capture));
        voicer.start(folder.filePath("voicer"), {"-zorv"});
        return voicer.waitForFinished(milliseconds);
    }

    TestInstallationFolder folder;
    QString capture = folder.filePath("capture.wav");
    QProcess voicer;
};

TEST_F(VoicerTest, AnnouncesEveryRequestInOrderAndEnds)
{
    const QByteArray settings = "; shop settings\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=" + Sjis("さくら歯科") +
                                "\r\n\r\n[DISPLAY INFOMATION]\r\nTALK SELECT=1\r\n";
    WriteBytes(SettingsPathOf(folder.path()), settings);
    for (const char *number : {"010", "002", "101"})
        WriteBytes(folder.filePath(QString(number) + ".talk"), QByteArray(number) + "\r\n");

    ASSERT_TRUE(runVoicer(40000)) << "voicer did not end by itself";
    EXPECT_EQ(voicer.exitCode(), 0);
    // The pauses between chime, sentence and the next request are the announcer's
    // (AnnouncerTest); here the sound is heard in its order.

    EXPECT_TRUE(QDir(folder.path()).entryList({"*.talk"}).isEmpty());
    EXPECT_EQ(ReadBytes(SettingsPathOf(folder.path())),
              "; shop settings\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=" + Sjis("さくら歯科") +
                  "\r\nCALL TALK=" + Sjis("ばんのかた、お'またせし'まし'た") +
                  "\r\n\r\n[DISPLAY INFOMATION]\r\nTALK SELECT=1\r\n");

    const Sound heard = readSound(capture);
    const Sound chime = readSound(folder.filePath("chime.wav"));
    ASSERT_EQ(heard.rate, chime.rate);
    const std::vector<size_t> chimes = chimeStarts(heard, chime);
    ASSERT_EQ(chimes.size(), 3u) << "chimes heard";
    EXPECT_EQ(chimes[0], 0u);

    // After each chime a sentence of its own: "に…", "じゅう…", "ひゃく、いち…" with the phrase.
    std::vector<double> sentences;
    for (size_t index = 0; index < chimes.size(); ++index) {
        const size_t from = chimes[index] + chime.samples.size();
        const size_t to = index + 1 < chimes.size() ? chimes[index + 1] : heard.samples.size();
        sentences.push_back(loudSeconds(heard, from, to));
        EXPECT_GT(sentences.back(), 1.2) << "sentence " << index;
        EXPECT_LT(sentences.back(), 4.0) << "sentence " << index;
    }
    ASSERT_EQ(sentences.size(), 3u);
    EXPECT_LT(sentences[0], sentences[2]); // 002 is shorter to say than 101
}

TEST_F(VoicerTest, ASignalEndsItWithinMomentsAndKeepsTheRequestsNotYetAnnounced)
{
    const QStringList numbers{"011", "012", "013", "014", "015", "016"};
    for (const QString &number : numbers)
        WriteBytes(folder.filePath(number + ".talk"), number.toLatin1() + "\r\n");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const QStringList before = QDir(folder.path()).entryList({"*.talk"}, QDir::Files);
        voicer.setProcessEnvironment(ProgramEnvironment(capture));
        voicer.start(folder.filePath("voicer"), {"-zorv"});
        ASSERT_TRUE(WaitUntil(
            [&] { return QDir(folder.path()).entryList({"*.talk"}, QDir::Files).size() < before.size(); },
            kHungTestMs));
        ::kill(static_cast<pid_t>(voicer.processId()), signal);
        ASSERT_TRUE(voicer.waitForFinished(kHungTestMs));
        EXPECT_EQ(voicer.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(voicer.exitCode(), 0) << signal;
        // One request was taken (at most one more had its chime and stays): the others wait
        // for the next start instead of being announced after the signal.
        const int left = int(QDir(folder.path()).entryList({"*.talk"}, QDir::Files).size());
        EXPECT_GE(left, int(before.size()) - 2) << signal;
        EXPECT_LT(left, int(before.size())) << signal;
    }
}

TEST_F(VoicerTest, NumberZeroGetsTheChimeOnly)
{
    WriteBytes(folder.filePath("000.talk"), "000\r\n");
    ASSERT_TRUE(runVoicer(20000));
    EXPECT_FALSE(QFile::exists(folder.filePath("000.talk")));
    const Sound heard = readSound(capture);
    const Sound chime = readSound(folder.filePath("chime.wav"));
    EXPECT_EQ(chimeStarts(heard, chime).size(), 1u);
    // After the chime the device may go on in silence for a while (it keeps running for a
    // sentence that could follow), but nothing is said.
    ASSERT_GE(heard.samples.size(), chime.samples.size());
    EXPECT_EQ(loudSeconds(heard, chime.samples.size(), heard.samples.size()), 0.0);
}

TEST_F(VoicerTest, NoRequestEndsAtOnceInSilence)
{
    // A look that finds nothing ends the announcer without a pause (AnnouncerTest).
    ASSERT_TRUE(runVoicer(kHungTestMs));
    EXPECT_EQ(voicer.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(capture)); // nothing was played
}

// On a sink that plays in real time (a PulseAudio null sink, recorded from its monitor),
// where a sound takes as long as it lasts and the stream takes a while to start: each
// request is the whole chime, then its sentence, and the chime is never cut.
TEST_F(VoicerTest, ChimeThenSentenceInRealTime)
{
    for (const char *tool : {"pulseaudio", "parecord"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is missing: run through scripts/test.sh";
    }
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("HOME", runtime.path());
    environment.insert("PULSE_RUNTIME_PATH", runtime.filePath("pulse"));
    QProcess server, recorder;
    server.setProcessEnvironment(environment);
    server.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n",
                                "--load=module-null-sink sink_name=cap", "--load=module-native-protocol-unix",
                                "--log-target=file:" + runtime.filePath("pulse.log")});
    ASSERT_TRUE(server.waitForStarted(5000));
    QProcess info;
    info.setProcessEnvironment(environment);
    const auto serverAnswers = [&] {
        info.start("pactl", {"info"});
        return info.waitForFinished(2000) && info.exitCode() == 0;
    };
    ASSERT_TRUE(WaitUntil(serverAnswers, 10000)) << "no sound server";
    const QString recording = runtime.filePath("heard.wav");
    recorder.setProcessEnvironment(environment);
    recorder.start("parecord", {"-d", "cap.monitor", "--file-format=wav", recording});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    // The recorder writes the sink's silence once it records: then voicer may start.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(recording).size() >= 44100; }, 10000))
        << "the recorder does not record";

    WriteBytes(runtime.filePath("asound.conf"), "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    environment.insert("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + runtime.filePath("asound.conf"));
    WriteBytes(folder.filePath("012.talk"), "012\r\n");
    voicer.setProcessEnvironment(environment);
    voicer.start(folder.filePath("voicer"), {"-zorv"});
    // The second call comes while the first is being spoken, as calls come one by one.
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(folder.filePath("012.talk")); }, 20000));
    WriteBytes(folder.filePath("013.talk"), "013\r\n");
    ASSERT_TRUE(voicer.waitForFinished(40000)) << "voicer did not end by itself";
    // The last sound on its way through the server is recorded too: half a second more
    // (16-bit stereo at 44.1 kHz) is in the file before the recorder stops.
    const qint64 recordedAtEnd = QFileInfo(recording).size();
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(recording).size() >= recordedAtEnd + 88200; }, 10000));
    ::kill(static_cast<pid_t>(recorder.processId()), SIGINT); // parecord completes its file
    recorder.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);

    const Sound heard = readSound(recording);
    ASSERT_GT(heard.rate, 0) << "nothing was recorded";
    // The stretches of sound that begin with the ding are the chimes: one a request. Each
    // holds its dong whole (a cut chime stops after the ding), and a sentence follows it
    // (on a busy machine after a pause of its own).
    const auto stretches = soundStretches(heard, 1.0);
    const auto pieces = soundStretches(heard, 0.1);
    const auto at = [&](size_t start, double seconds) {
        return start + static_cast<size_t>(seconds * heard.rate);
    };
    std::vector<size_t> chimes;
    for (const auto &[first, last] : stretches) {
        if (last > at(first, 0.4) && shareAt(heard, 880, first, at(first, 0.4)) > 0.15)
            chimes.push_back(first);
    }
    ASSERT_EQ(chimes.size(), 2u);
    for (size_t index = 0; index < chimes.size(); ++index) {
        const size_t chime = chimes[index];
        EXPECT_GT(shareAt(heard, 698.5, at(chime, 0.6), at(chime, 1.3)), 0.1)
            << "the dong of chime " << index;
        const size_t next = index + 1 < chimes.size() ? chimes[index + 1] : heard.samples.size();
        EXPECT_GT(loudSeconds(heard, at(chime, 1.45), next), 1.2) << "the sentence after chime " << index;
        // The sentence begins about 1.5 s after the chime began (a little more on a busy
        // machine); a device that ran dry after the chime had to start again and made
        // it 3.3 s and more.
        const auto sentence = std::find_if(pieces.begin(), pieces.end(),
                                           [&](const auto &piece) { return piece.first > at(chime, 1.3); });
        ASSERT_NE(sentence, pieces.end());
        EXPECT_LT(double(sentence->first - chime) / heard.rate, 2.8) << "the sentence after chime " << index;
    }
}

} // namespace
