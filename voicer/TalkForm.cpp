/*
 * Gives voicer's announcer speech that calls SpeakSync with each phonetic text at speed
 * kNormalSpeed, and quits the application once the announcer emits finished.
 */
#include "TalkForm.h"

#include "Speech.h"

#include <QCoreApplication>

namespace {

constexpr int kNormalSpeed = 100;

} // namespace

TalkForm::TalkForm(const QString &installationFolder)
    : m_announcer(installationFolder, Announcer::servicesSpeakingWith(
                                          [](const QString &phonetic) { SpeakSync(phonetic, kNormalSpeed); }))
{
    setObjectName(QStringLiteral("TalkForm"));
    connect(&m_announcer, &Announcer::finished, qApp, &QCoreApplication::quit);
}
