// voicer as a program: requests worked off in order, each with the chime and a sentence,
// heard through an ALSA capture file.
#include "IniRedWrt.h"
#include "TestFiles.h"
#include "TestInstallation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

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

class VoicerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
    }

    // Runs voicer with its sound captured; answers whether it ended by itself in time.
    bool runVoicer(int milliseconds)
    {
        voicer.setProcessEnvironment(ProgramEnvironment(capture));
        timer.start();
        voicer.start(folder.filePath("voicer"), {"-zorv"});
        return voicer.waitForFinished(milliseconds);
    }

    QTemporaryDir folder;
    QString capture = folder.filePath("capture.wav");
    QProcess voicer;
    QElapsedTimer timer;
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
    // Three times chime, 1.5 s, sentence, 1.5 s; then 2 s to the empty look.
    EXPECT_GT(timer.elapsed(), 3 * 3000 + 2000);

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
    EXPECT_LT(sentences[0], sentences[2]); // 002 is shorter to say than 101
}

TEST_F(VoicerTest, NumberZeroGetsTheChimeOnly)
{
    WriteBytes(folder.filePath("000.talk"), "000\r\n");
    ASSERT_TRUE(runVoicer(20000));
    EXPECT_FALSE(QFile::exists(folder.filePath("000.talk")));
    const Sound heard = readSound(capture);
    const Sound chime = readSound(folder.filePath("chime.wav"));
    EXPECT_EQ(chimeStarts(heard, chime).size(), 1u);
    EXPECT_NEAR(double(heard.samples.size()), double(chime.samples.size()), heard.rate * 0.05);
}

TEST_F(VoicerTest, NoRequestEndsAtOnceInSilence)
{
    ASSERT_TRUE(runVoicer(5000));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(QFile::exists(capture)); // nothing was played
}

} // namespace
