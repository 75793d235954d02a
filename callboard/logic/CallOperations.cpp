#include "CallOperations.h"

#include "BatchJournal.h"
#include "CodeApplication.h"
#include "TalkRequest.h"
#include "daylist/ListLock.h"
#include "daylist/ReceptionList.h"
#include "diagnostics/FaultPoint.h"
#include "exchange/HandOverFile.h"
#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "platform/ProgramStart.h"
#include "platform/SoundPlayer.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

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
    if (!HandOverPending(folder)) {
        BatchJournal(folder).clear(); // a note whose batch was deleted just before a crash
        return BatchResult::NothingPending;
    }

    auto lock = ListLock::takeOrSkip(settingsPath());
    if (!lock)
        return BatchResult::LockedOut;

    // Without a day key there is no list to work on; a list that exists but cannot be
    // read must not be overwritten. In both cases the codes wait.
    const auto settledPath = DayListPathIfSettled(folder);
    if (!settledPath)
        return BatchResult::ListUnavailable;
    const QString listPath = *settledPath;
    QByteArray listNow;
    if (ReadWholeFile(listPath, listNow) == ReadResult::Failed)
        return BatchResult::ListUnavailable;

    auto handOver = TakenHandOver::take(folder);
    if (!handOver)
        return BatchResult::NothingPending;

    // A batch whose pass was cut short (the station died) is applied at most once.
    const BatchJournal journal(folder);
    switch (journal.examine(handOver->bytes(), listNow)) {
    case BatchJournal::Verdict::Applied:
        handOver->remove();
        journal.clear();
        return BatchResult::Applied;
    case BatchJournal::Verdict::Unknown:
        handOver->setAside();
        journal.clear();
        return BatchResult::NothingPending;
    case BatchJournal::Verdict::NoNote:
    case BatchJournal::Verdict::OtherBatch:
    case BatchJournal::Verdict::NotApplied:
        break;
    }

    const QString now = m_services.now().toString(QStringLiteral("HH:mm:ss"));
    const QStringList lines = handOver->lines();
    QStringList calledNumbers;
    bool noted = true;
    const UpdateResult stored = UpdateList(
        listPath, MissingList::IsEmpty, [&](const QByteArray &loaded) -> std::optional<QByteArray> {
            CodeApplication application(loaded, now);
            for (const QString &line : lines)
                application.apply(line);
            calledNumbers = application.calledNumbers();
            // Codes that change nothing do not create a list that does not exist.
            if (loaded.isEmpty() && application.text().isEmpty())
                return std::nullopt;
            noted = journal.record(handOver->bytes(), loaded, application.text());
            if (!noted)
                return std::nullopt;
            FaultPoint("batch-noted");
            return application.text();
        });
    if (stored == UpdateResult::Stored || (stored == UpdateResult::Unchanged && noted)) {
        FaultPoint("batch-stored");
        handOver->remove();
        FaultPoint("batch-taken-removed");
        journal.clear();
    } else {
        journal.clear(); // the list is as before: the taken codes stay for the next tick
        return BatchResult::ListUnavailable;
    }
    if (stored == UpdateResult::Unchanged)
        calledNumbers.clear();

    // Announce only what is stored, so that a batch tried again is not announced twice.
    if (!calledNumbers.isEmpty())
        AnnounceStoredCalls(folder, calledNumbers);
    WriteSetting(Key::Ftp::FtpBack, QString(), settingsPath());
    return BatchResult::Applied;
}

void CallOperations::announcePendingCall()
{
    if (NumericValue(ReadSetting(Key::Display::CallSound, settingsPath())) == 0)
        return;
    WriteSetting(Key::Display::CallSound, QString(), settingsPath());
    if (NumericValue(ReadSetting(Key::Display::TalkSelect, settingsPath())) != 0) {
        m_services.launch(QStringLiteral("voicer"), QStringLiteral("-zorv"));
        return;
    }
    const QString chime = Installation(m_services.installationFolder).chime();
    if (QFileInfo::exists(chime))
        m_services.playSound(chime);
}
