#include "HostFollower.h"

#include "TalkRequest.h"
#include "daylist/ReceptionList.h"
#include "files/PathResolver.h"
#include "settings/IniDocument.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QHash>

namespace {

// The two keys of the host's settings the station follows, from one read of its file: the
// host folder is normally a network share, so it is touched as little as possible.
struct HostSettings
{
    QString today;
    QString rooms; // SHINSATSU
};

HostSettings hostSettingsOf(QByteArray bytes)
{
    const IniDocument document(std::move(bytes));
    const auto value = [&](const SettingKey &key) {
        return fromCp932(document.value(key.section, key.key()).value_or(QByteArray())).trimmed();
    };
    return HostSettings{value(Key::User::Today), value(Key::Tashin::Shinsatsu)};
}

QString hostListPath(const QString &hostFolder, const QString &today, int room)
{
    const QString name =
        room == 0 ? today + QStringLiteral(".tmp") : QStringLiteral("%1_%2.tmp").arg(today).arg(room);
    return JoinPath(JoinPath(hostFolder, QStringLiteral("temp")), name);
}

// The key a record is found by in the station's list: its number and issue time as the
// bytes stand in the line, each followed by TAB. Empty for a line without two fields.
QByteArray keyOfLine(const QByteArray &line)
{
    const qsizetype first = line.indexOf('\t');
    const qsizetype second = first < 0 ? -1 : line.indexOf('\t', first + 1);
    return second < 0 ? QByteArray() : line.left(second + 1);
}

enum class HostStatus { Waiting, Called, Done };

HostStatus statusOf(const QByteArray &field)
{
    static const QByteArray done = toCp932(StatusMark::Completed);
    const QByteArray bytes = field.trimmed();
    if (bytes.isEmpty())
        return HostStatus::Waiting;
    if (bytes == done)
        return HostStatus::Done;
    const QString text = fromCp932(bytes).trimmed(); // a full-width blank, for one
    if (text.isEmpty())
        return HostStatus::Waiting;
    return text == StatusMark::Completed ? HostStatus::Done : HostStatus::Called;
}

// One line of a host list, as far as the merge needs it.
struct HostLine
{
    QByteArray key; // number TAB issue time TAB, as the host wrote them
    QByteArray number;
    QByteArray issuedAt;
    QByteArray counter;
    HostStatus status = HostStatus::Waiting;
};

QList<HostLine> hostLines(const QByteArray &text)
{
    QList<HostLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split('\t');
        // Lines without a status field count as neither done nor waiting.
        if (fields.size() < 5)
            continue;
        lines.append(
            {fields[0] + '\t' + fields[1] + '\t', fields[0], fields[1], fields[3], statusOf(fields[4])});
    }
    return lines;
}

} // namespace

HostFollower::HostFollower(StationServices services, LockWaiter waiter, int shareLimitMs)
    : m_services(std::move(services)), m_waiter(std::move(waiter)), m_share(m_waiter, shareLimitMs)
{
}

void HostFollower::setCurrentHost(const QString &hostFolder)
{
    if (hostFolder == m_currentHost)
        return;
    forgetHost();
    m_currentHost = hostFolder;
}

void HostFollower::forgetHost()
{
    m_currentHost.clear();
    m_lists = {};
}

QString HostFollower::hostSetting(const QString &settingsPath) const
{
    return ReadSetting(Key::Table::Host, settingsPath).trimmed();
}

int HostFollower::hostFollowTick()
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    // The connection dialog changed the link: two reads that agree decide, so that a
    // settings file caught in the middle of a rewrite never unlinks the station.
    if (!m_currentHost.isEmpty() && hostSetting(settings) != m_currentHost &&
        hostSetting(settings) != m_currentHost) {
        forgetHost();
        WriteSetting(Key::Display::MachCont, QStringLiteral("0"), settings);
    }
    if (m_currentHost.isEmpty()) {
        const QString host = hostSetting(settings);
        if (host.isEmpty())
            return kUnlinkedIntervalMs;
        if (m_share.stamp(SettingsPathOf(host)).outcome != ShareReader::Outcome::Ok)
            return 0; // looked at again at the next tick
        setCurrentHost(host);
        return kLinkedIntervalMs;
    }

    // A host that cannot be reached leaves the station linked: nothing is merged until it
    // comes back.
    const ShareReader::Answer read = m_share.read(SettingsPathOf(m_currentHost));
    if (read.outcome != ShareReader::Outcome::Ok)
        return kLinkedIntervalMs;
    const HostSettings host = hostSettingsOf(read.bytes);
    // Only a real day key is followed: a host file caught half written must not empty the
    // station's day key, and the key names the station's list file.
    if (!IsDigitsOfLength(host.today, 6))
        return kLinkedIntervalMs;
    if (NumericValue(host.today) != NumericValue(ReadSetting(Key::User::Today, settings)))
        WriteSetting(Key::User::Today, host.today, settings);

    if (!host.rooms.isEmpty()) {
        const int rooms = int(std::min<long long>(NumericValue(host.rooms), kMaxExtraRooms)) + 1;
        for (int room = 1; room <= rooms; ++room)
            mergeIfChanged(room, hostListPath(m_currentHost, host.today, room));
    } else {
        mergeIfChanged(0, hostListPath(m_currentHost, host.today, 0));
    }
    return kLinkedIntervalMs;
}

void HostFollower::mergeIfChanged(int entry, const QString &hostListPath)
{
    const ShareReader::Answer found = m_share.stamp(hostListPath);
    if (found.outcome != ShareReader::Outcome::Ok || found.stamp == m_lists[size_t(entry)].stamp)
        return;
    mergeHostList(hostListPath, entry);
}

HostFollower::MergeResult HostFollower::mergeHostList(const QString &hostListPath, int entry)
{
    const ShareReader::Answer read = m_share.read(hostListPath);
    if (read.outcome != ShareReader::Outcome::Ok)
        return MergeResult::Unreadable;
    const MergeResult result = mergeText(entry, read.bytes);
    // A list merged in part (a removal waits for a second read) or not at all keeps the
    // old stamp: it is read again at the next tick.
    ListMemory &memory = m_lists[size_t(entry)];
    if (result == MergeResult::Merged && !memory.removalDeferred)
        memory.stamp = read.stamp;
    return result;
}

HostFollower::MergeResult HostFollower::mergeText(int entry, const QByteArray &hostText)
{
    ListMemory &memory = m_lists[size_t(entry)];
    // The ticket machine rewrites its list in place: a last line without its line end is
    // one caught half written, and an empty list after a full one is usually the moment
    // between emptying and writing. Both are read again rather than believed.
    if (!hostText.isEmpty() && !hostText.endsWith('\n'))
        return MergeResult::Unreadable;
    if (hostText.isEmpty() && !memory.emptySeen && memory.stamp.modifiedNs >= 0) {
        memory.emptySeen = true;
        return MergeResult::Unreadable;
    }
    memory.emptySeen = hostText.isEmpty();

    const QList<HostLine> lines = hostLines(hostText);
    QSet<QByteArray> notDoneNow;
    int waiting = 0;
    for (const HostLine &line : lines) {
        waiting += line.status == HostStatus::Waiting ? 1 : 0;
        if (line.status != HostStatus::Done)
            notDoneNow.insert(line.key);
    }

    const QString settings = SettingsPathOf(m_services.installationFolder);
    const ListLock lock = ListLock::takeAfterBoundedWait(settings, m_waiter);
    const QByteArray calledMark = toCp932(StatusMark::Called);
    const QByteArray now = m_services.now().toString(QStringLiteral("HH:mm:ss")).toLatin1();

    QStringList added;
    bool removalDeferred = false;
    // One pass over each list: the station's lines are indexed by key, the removals
    // counted, and the new text built once.
    const auto merge = [&](const QByteArray &loaded) -> std::optional<QByteArray> {
        added.clear();
        removalDeferred = false;
        QHash<QByteArray, int> held;
        const QList<QByteArray> stationLines = loaded.split('\n');
        for (const QByteArray &line : stationLines) {
            if (const QByteArray key = keyOfLine(line); !key.isEmpty())
                ++held[key];
        }
        QHash<QByteArray, int> removals;
        QByteArray additions;
        for (const HostLine &line : lines) {
            const int heldCount = held.value(line.key);
            if (line.status == HostStatus::Done) {
                if (heldCount > 0)
                    continue;
                additions += line.number + '\t' + line.issuedAt + '\t' + now + '\t' + line.counter + '\t' +
                             calledMark + "\t\t\t\t\t\t\r\n";
                held[line.key] = 1;
                added << fromCp932(line.number).trimmed();
                continue;
            }
            if (heldCount == 0)
                continue;
            // Taken away only when the read before this one agreed.
            if (!memory.notDoneKeys.contains(line.key)) {
                removalDeferred = true;
                continue;
            }
            ++removals[line.key];
            held[line.key] = heldCount - 1;
        }
        if (additions.isEmpty() && removals.isEmpty())
            return std::nullopt;

        QByteArray text;
        text.reserve(loaded.size() + additions.size());
        for (qsizetype index = 0; index < stationLines.size(); ++index) {
            const QByteArray &line = stationLines[index];
            const bool last = index == stationLines.size() - 1;
            if (last && line.isEmpty())
                break; // after the final line end
            if (auto found = removals.find(keyOfLine(line)); found != removals.end() && found.value() > 0) {
                --found.value();
                continue;
            }
            text += line;
            if (!last)
                text += '\n';
        }
        if (!additions.isEmpty()) {
            if (!text.isEmpty() && !text.endsWith('\n'))
                text += "\r\n"; // a last line without line end keeps its own line
            text += additions;
        }
        return text;
    };

    // The waiting count is published at every merge, before the list is stored.
    WriteSetting(Key::Display::MachCont, QString::number(waiting), settings);
    const auto listPath = DayListPathIfSettled(m_services.installationFolder);
    const UpdateResult result =
        listPath ? UpdateList(*listPath, MissingList::IsEmpty, merge) : UpdateResult::ListUnreadable;

    if (result == UpdateResult::Stored && !added.isEmpty()) {
        // Announced once the list is stored.
        AnnounceStoredCalls(m_services.installationFolder, added);
    }
    // The station's list could not be read or stored: the host list is merged again.
    if (result == UpdateResult::ListUnreadable || result == UpdateResult::StoreFailed)
        return MergeResult::Unreadable;
    memory.notDoneKeys = std::move(notDoneNow);
    memory.removalDeferred = removalDeferred;
    return MergeResult::Merged;
}
