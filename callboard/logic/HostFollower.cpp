#include "HostFollower.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "IniRedWrt.h"
#include "ListRecord.h"
#include "NumericValue.h"
#include "PathResolver.h"
#include "ReceptionList.h"
#include "TalkRequest.h"
#include "TextEncoding.h"

#include <QFileInfo>

namespace {

// The two keys of the host's settings the station follows, from one read of its file: the
// host folder is normally a network share, so it is touched as little as possible.
struct HostSettings
{
    QString today;
    QString rooms; // SHINSATSU
};

std::optional<HostSettings> readHostSettings(const QString &hostFolder)
{
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(SettingsPathOf(hostFolder)), bytes) != ReadResult::Ok)
        return std::nullopt;
    const IniDocument document(std::move(bytes));
    const auto value = [&](const QString &section, const char *key) {
        return fromCp932(document.value(section, QString::fromLatin1(key)).value_or(QByteArray())).trimmed();
    };
    return HostSettings{value(Section::User, "TODAY"), value(Section::Tashin, "SHINSATSU")};
}

QString hostListPath(const QString &hostFolder, const QString &today, int room)
{
    const QString name =
        room == 0 ? today + QStringLiteral(".tmp") : QStringLiteral("%1_%2.tmp").arg(today).arg(room);
    return ResolvePath(JoinPath(JoinPath(hostFolder, QStringLiteral("temp")), name));
}

// One line of a host list, as far as the merge needs it.
struct HostLine
{
    QByteArray number;   // untrimmed, as the host wrote it
    QByteArray issuedAt; // untrimmed
    QByteArray counter;  // untrimmed
    QString trimmedNumber;
    QString trimmedIssuedAt;
    QString status; // trimmed
};

QList<HostLine> hostLines(const QByteArray &text)
{
    QList<HostLine> lines;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        // Lines without a status field count as neither done nor waiting.
        if (fields.size() < 5)
            continue;
        lines.append({fields[0], fields[1], fields[3], fromCp932(fields[0]).trimmed(),
                      fromCp932(fields[1]).trimmed(), fromCp932(fields[4]).trimmed()});
    }
    return lines;
}

} // namespace

HostFollower::HostFollower(StationServices services, LockWaiter waiter)
    : m_services(std::move(services)), m_waiter(std::move(waiter))
{
}

int HostFollower::hostFollowTick()
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    if (m_currentHost.isEmpty()) {
        const QString host = ReadSetting(Section::Table, QStringLiteral("HOST"), settings).trimmed();
        if (host.isEmpty())
            return kUnlinkedIntervalMs;
        if (!QFileInfo::exists(ResolvePath(SettingsPathOf(host))))
            return 0; // looked at again at the next tick
        m_currentHost = host;
        return kLinkedIntervalMs;
    }

    // A host that cannot be reached leaves the station linked: nothing is merged until it
    // comes back.
    const auto host = readHostSettings(m_currentHost);
    if (!host)
        return kLinkedIntervalMs;
    // Only a real day key is followed: a host file caught half written must not empty the
    // station's day key and with it the station's list.
    const long long hostDay = NumericValue(host->today);
    if (hostDay > 0 && hostDay != NumericValue(ReadSetting(Section::User, QStringLiteral("TODAY"), settings)))
        WriteSetting(Section::User, QStringLiteral("TODAY"), host->today, settings);
    if (hostDay <= 0)
        return kLinkedIntervalMs;

    if (!host->rooms.isEmpty()) {
        const int rooms = int(std::min<long long>(NumericValue(host->rooms), kMaxExtraRooms)) + 1;
        for (int room = 1; room <= rooms; ++room)
            mergeIfChanged(room, hostListPath(m_currentHost, host->today, room));
    } else {
        mergeIfChanged(0, hostListPath(m_currentHost, host->today, 0));
    }
    return kLinkedIntervalMs;
}

void HostFollower::mergeIfChanged(int entry, const QString &hostListPath)
{
    const FileStamp stamp = StampOf(hostListPath);
    if (stamp.modifiedNs < 0 || stamp == m_stamps[size_t(entry)])
        return;
    // A list that could not be read keeps the old stamp: it is read again at the next tick.
    if (mergeHostList(hostListPath) == MergeResult::Merged)
        m_stamps[size_t(entry)] = stamp;
}

HostFollower::MergeResult HostFollower::mergeHostList(const QString &hostListPath)
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    const ListLock lock = ListLock::takeAfterBoundedWait(settings, m_waiter);

    QByteArray hostText;
    if (ReadWholeFile(hostListPath, hostText) != ReadResult::Ok)
        return MergeResult::Unreadable;
    const QList<HostLine> lines = hostLines(hostText);
    const QByteArray calledMark = toCp932(StatusMark::Called);
    const QByteArray now = m_services.now().toString(QStringLiteral("HH:mm:ss")).toLatin1();

    int waiting = 0;
    for (const HostLine &line : lines)
        waiting += line.status.isEmpty() ? 1 : 0;
    QStringList added;
    const auto merge = [&](const QByteArray &loaded) -> std::optional<QByteArray> {
        QByteArray text = loaded;
        added.clear();
        bool removed = false;
        for (const HostLine &line : lines) {
            const QByteArray key = toCp932(line.trimmedNumber) + '\t' + toCp932(line.trimmedIssuedAt) + '\t';
            const auto held = FindRecord(text, key);
            if (line.status == StatusMark::Completed) {
                if (held)
                    continue;
                if (!text.isEmpty() && !text.endsWith('\n'))
                    text += "\r\n"; // a last line without line end keeps its own line
                text += line.number + '\t' + line.issuedAt + '\t' + now + '\t' + line.counter + '\t' +
                        calledMark + "\t\t\t\t\t\t\r\n";
                added << line.trimmedNumber;
                continue;
            }
            if (held) {
                text = RemoveRecord(text, *held);
                removed = true;
            }
        }
        if (added.isEmpty() && !removed)
            return std::nullopt;
        return text;
    };

    // The waiting count is published at every merge, before the list is stored.
    WriteSetting(Section::Display, QStringLiteral("MACH CONT"), QString::number(waiting), settings);
    const QString today = ReadSetting(Section::User, QStringLiteral("TODAY"), settings).trimmed();
    const UpdateResult result = today.isEmpty()
                                    ? UpdateResult::ListUnreadable
                                    : UpdateList(TodayListPath(m_services.installationFolder), true, merge);

    if (result == UpdateResult::Stored && !added.isEmpty()) {
        // Announced once the list is stored: the display's refresh starts voicer or the chime.
        if (NumericValue(ReadSetting(Section::Display, QStringLiteral("TALK SELECT"), settings)) != 0) {
            for (const QString &number : std::as_const(added))
                WriteTalkRequest(m_services.installationFolder, number);
        }
        WriteSetting(Section::Display, QStringLiteral("CALL SOUND"), QStringLiteral("1"), settings);
    }
    // The station's list could not be read or stored: the host list is merged again.
    if (result == UpdateResult::ListUnreadable || result == UpdateResult::StoreFailed)
        return MergeResult::Unreadable;
    return MergeResult::Merged;
}
