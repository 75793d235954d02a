#include "Announcer.h"

#include "NumberSentence.h"
#include "files/ChangeWatch.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kFirstScanMs = 100;
constexpr int kNextScanMs = 2000;
constexpr int kPauseMs = 1500;

} // namespace

const QString Announcer::kDefaultPhrase = QStringLiteral("ばんのかた、お'またせし'まし'た");

Announcer::Services Announcer::servicesSpeakingWith(std::function<void(const QString &phonetic)> speak)
{
    return {std::move(speak), [](const QString &path) { PlaySoundFile(path); },
            [](int milliseconds) { Clock::system().wait(milliseconds); }};
}

Announcer::Announcer(QString installationFolder, Services services)
    : m_installationFolder(std::move(installationFolder)), m_services(std::move(services))
{
    m_scanTimer.setSingleShot(true);
    connect(&m_scanTimer, &QTimer::timeout, this, &Announcer::scan);
}

void Announcer::start()
{
    m_scanTimer.start(kFirstScanMs);
    const QString folder = m_installationFolder;
    auto *watch = new ChangeWatch([folder] { return QStringList{folder}; }, this);
    connect(watch, &ChangeWatch::changed, this, &Announcer::takeNewRequests);
}

QStringList Announcer::pendingRequests()
{
    QStringList pending;
    ListFolder(m_installationFolder + u'/', QStringLiteral("*.talk"), pending,
               [] { QCoreApplication::processEvents(); });
    pending.removeIf([this](const QString &name) { return m_undeletable.contains(name); });
    return pending;
}

void Announcer::takeNewRequests()
{
    // Only between passes, and only for a request: the folder changes for many reasons,
    // and a pass that finds nothing ends the program.
    if (!m_scanTimer.isActive())
        return;
    const bool requested = !pendingRequests().isEmpty();
    if (!requested || !m_scanTimer.isActive()) // the listing lets events run: the pass may have come
        return;
    m_scanTimer.stop();
    scan();
}

QString Announcer::phrase()
{
    const QString settings = SettingsPathOf(m_installationFolder);
    const QString phrase = ReadSettingOnce(Key::Rudodo1::CallTalk, settings);
    if (!phrase.isEmpty())
        return phrase;
    WriteSetting(Key::Rudodo1::CallTalk, kDefaultPhrase, settings);
    return kDefaultPhrase;
}

void Announcer::scan()
{
    QStringList pending = pendingRequests();
    if (pending.isEmpty()) {
        emit finished();
        return;
    }
    pending.sort();
    for (const QString &name : std::as_const(pending)) {
        // Asked to end: the requests not yet announced stay for the next start.
        if (TerminationRequested())
            return;
        announce(name.trimmed());
        m_services.wait(kPauseMs);
    }
    if (!TerminationRequested())
        m_scanTimer.start(kNextScanMs);
}

void Announcer::announce(const QString &name)
{
    const QString phrase = this->phrase();
    const QString request = ResolvePath(JoinPath(m_installationFolder, name));
    if (!QFile::exists(request))
        return; // taken back meanwhile: no chime, no speech

    m_services.playChime(JoinPath(m_installationFolder, QStringLiteral("chime.wav")));
    m_services.wait(kPauseMs);
    if (TerminationRequested())
        return; // the request stays: it is announced whole at the next start

    // A request is deleted before it is spoken, so that a number is announced at most once.
    if (!QFile::remove(request)) {
        std::fprintf(stderr, "voicer: cannot delete %s; it is not announced\n", qPrintable(request));
        m_undeletable.insert(name);
        return;
    }
    QString number = name;
    number.remove(QStringLiteral(".talk"));
    if (const auto sentence = NumberSentence(number, phrase))
        m_services.speak(*sentence);
}
