// The announcer's order of work, through its own services: no sound, no waiting.
#include "Announcer.h"
#include "NumberSentence.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AnnouncerTest, ChimeThenRequestDeletedThenSpeechThenPauseForEachRequestInOrder)
{
    QTemporaryDir folder;
    QStringList events;
    const auto pending = [&] { return QDir(folder.path()).entryList({"*.talk"}, QDir::Files, QDir::Name); };
    Announcer::Services services;
    services.playChime = [&](const QString &path) {
        events << "chime " + QFileInfo(path).fileName() + " [" + pending().join(' ') + "]";
    };
    services.wait = [&](int milliseconds) { events << "wait " + QString::number(milliseconds); };
    services.speak = [&](const QString &sentence) {
        events << "speak " + sentence.left(16) + " [" + pending().join(' ') + "]";
        QFile::remove(folder.filePath("013.talk")); // taken back while 012 is said
    };
    WriteBytes(folder.filePath("rudodo.ini"), "[RUDODO1 INFOMATION]\r\nCALL TALK=x\r\n");
    for (const char *number : {"013", "012", "000"})
        WriteBytes(folder.filePath(QString(number) + ".talk"), QByteArray(number) + "\r\n");

    Announcer announcer(folder.path(), services);
    QSignalSpy finished(&announcer, &Announcer::finished);
    announcer.scan();
    const QString speak12 = "speak " + NumberSentence("012", "x")->left(16);
    EXPECT_EQ(events, (QStringList{// 000 has nothing to say: the chime alone, and the request goes.
                                   "chime chime.wav [000.talk 012.talk 013.talk]", "wait 1500", "wait 1500",
                                   "chime chime.wav [012.talk 013.talk]", "wait 1500",
                                   speak12 + " [013.talk]", "wait 1500", "wait 1500"}));
    // 013 was taken back before its turn: neither chime nor speech, only its pause.
    EXPECT_EQ(finished.count(), 0);

    // A look that finds nothing asks to end.
    events.clear();
    announcer.scan();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
