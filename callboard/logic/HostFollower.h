#pragma once

#include "CallOperations.h"
#include "daylist/ListLock.h"
#include "exchange/ShareReader.h"
#include "files/FileTimes.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <array>

// A station linked to a ticket machine follows the machine's lists in its shared folder
// (the host): its day key, the tickets it marks done ("済"), which the station takes in as
// called and announces, and the number of tickets still waiting there ("MACH CONT").
// The host is another party's folder, usually on the network: every access to it is
// bounded in time (ShareReader), only regular files are read, and nothing read there
// chooses a path of this installation.
class HostFollower
{
public:
    HostFollower(StationServices services, LockWaiter waiter,
                 int shareLimitMs = ShareReader::kDefaultLimitMs);

    // The host the station follows; empty while it is not linked. Set by the start-up, and
    // follows "HOST" as the connection dialog writes it: a new folder is followed and an
    // emptied one unlinks, at the next tick.
    const QString &currentHost() const { return m_currentHost; }
    void setCurrentHost(const QString &hostFolder);

    static constexpr int kLinkedIntervalMs = 1000;
    static constexpr int kUnlinkedIntervalMs = 5000;
    // The rooms the stamp table has places for: SHINSATSU above 9 counts as 9.
    static constexpr int kMaxExtraRooms = 9;

    // One tick of the merge timer; answers the interval to the next tick (0: unchanged).
    int hostFollowTick();

    enum class MergeResult { Merged, Unreadable };
    // Merges one host list (entry 0 the single list, 1 to 10 the rooms) into the station's
    // day list under "MLOCK". A host list that cannot be read, or is caught half written
    // (its last line without a line end), ends the merge at once: nothing is written and
    // it is read again at the next tick. Unreadable as well when the station's own list
    // could not be read or stored.
    MergeResult mergeHostList(const QString &hostListPath, int entry = 0);

private:
    // What the station knows of one host list from its last merge.
    struct ListMemory
    {
        FileStamp stamp;              // the list as merged last; merged again when it differs
        bool emptySeen = false;       // the last read found it empty
        QSet<QByteArray> notDoneKeys; // tickets the last read showed, not marked done
        bool removalDeferred = false; // a held ticket waits for a second read to go
    };

    void forgetHost();
    QString hostSetting(const QString &settingsPath) const;
    void mergeIfChanged(int entry, const QString &hostListPath);
    MergeResult mergeText(int entry, const QByteArray &hostText);

    StationServices m_services;
    LockWaiter m_waiter;
    ShareReader m_share;
    QString m_currentHost;
    std::array<ListMemory, kMaxExtraRooms + 2> m_lists{};
};
