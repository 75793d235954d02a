#include "CallOperations.h"

#include "CodeApplication.h"
#include "HandOverFile.h"
#include "IniRedWrt.h"
#include "ListLock.h"
#include "NumericValue.h"
#include "PathResolver.h"
#include "ProgramStart.h"
#include "ReceptionList.h"
#include "SoundPlayer.h"
#include "TalkRequest.h"

#include <QFileInfo>

StationServices StationServices::forInstallation(const QString &installationFolder)
{
    return {installationFolder, [] { return QTime::currentTime(); },
            [installationFolder](const QString &program, const QString &switchText) {
                LaunchProgram(installationFolder, program, switchText);
            },
            [](const QString &wavePath) { PlaySoundFile(wavePath); }};
}

CallOperations::CallOperations(StationServices services) : m_services(std::move(services)) {}

QString CallOperations::settingsPath() const
{
    return SettingsPathOf(m_services.installationFolder);
}

CallOperations::BatchResult CallOperations::applyPendingOperations()
{
    const QString &folder = m_services.installationFolder;
    if (!QFileInfo::exists(HandOverPath(folder)) && !QFileInfo::exists(TakenHandOverPath(folder)))
        return BatchResult::NothingPending;

    auto lock = ListLock::takeOrSkip(settingsPath());
    if (!lock)
        return BatchResult::LockedOut;

    // Without a day key there is no list to work on; a list that exists but cannot be
    // read must not be overwritten. In both cases the codes wait.
    if (ReadSetting(Section::User, QStringLiteral("TODAY"), settingsPath()).trimmed().isEmpty())
        return BatchResult::ListUnavailable;
    const QString listPath = TodayListPath(folder);
    const bool listExists = QFileInfo::exists(listPath);
    const auto loaded = LoadListText(listPath);
    if (listExists && !loaded)
        return BatchResult::ListUnavailable;

    auto handOver = TakenHandOver::take(folder);
    if (!handOver)
        return BatchResult::NothingPending;

    CodeApplication application(loaded.value_or(QByteArray()),
                                m_services.now().toString(QStringLiteral("HH:mm:ss")));
    for (const QString &line : handOver->lines())
        application.apply(line);

    if (listExists || application.text() != loaded.value_or(QByteArray())) {
        if (!StoreListText(listPath, application.text()))
            return BatchResult::ListUnavailable; // the taken codes stay for the next tick
    }
    handOver->remove();

    // Announce only what is stored, so that a batch tried again is not announced twice.
    if (!application.calledNumbers().isEmpty()) {
        if (NumericValue(ReadSetting(Section::Display, QStringLiteral("TALK SELECT"), settingsPath())) != 0) {
            for (const QString &number : application.calledNumbers())
                WriteTalkRequest(folder, number);
        }
        WriteSetting(Section::Display, QStringLiteral("CALL SOUND"), QStringLiteral("1"), settingsPath());
    }
    WriteSetting(Section::Ftp, QStringLiteral("FTP BACK"), QString(), settingsPath());
    return BatchResult::Applied;
}

void CallOperations::announcePendingCall()
{
    if (NumericValue(ReadSetting(Section::Display, QStringLiteral("CALL SOUND"), settingsPath())) == 0)
        return;
    WriteSetting(Section::Display, QStringLiteral("CALL SOUND"), QString(), settingsPath());
    if (NumericValue(ReadSetting(Section::Display, QStringLiteral("TALK SELECT"), settingsPath())) != 0) {
        m_services.launch(QStringLiteral("voicer"), QStringLiteral("-zorv"));
        return;
    }
    const QString chime = ResolvePath(JoinPath(m_services.installationFolder, QStringLiteral("chime.wav")));
    if (QFileInfo::exists(chime))
        m_services.playSound(chime);
}
