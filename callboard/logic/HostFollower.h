#pragma once

#include "CallOperations.h"
#include "FileTimes.h"
#include "ListLock.h"

#include <QString>

#include <array>

// A station linked to a ticket machine follows the machine's lists in its shared folder
// (the host): its day key, the tickets it marks done ("済"), which the station takes in as
// called and announces, and the number of tickets still waiting there ("MACH CONT").
class HostFollower
{
public:
    HostFollower(StationServices services, LockWaiter waiter);

    // The host the station follows; empty while it is not linked. Set by the start-up and
    // by the connection dialog, cleared when the link is removed.
    const QString &currentHost() const { return m_currentHost; }
    void setCurrentHost(const QString &hostFolder) { m_currentHost = hostFolder; }

    static constexpr int kLinkedIntervalMs = 1000;
    static constexpr int kUnlinkedIntervalMs = 5000;
    // The rooms the stamp table has places for: SHINSATSU above 9 counts as 9.
    static constexpr int kMaxExtraRooms = 9;

    // One tick of the merge timer; answers the interval to the next tick (0: unchanged).
    int hostFollowTick();

    enum class MergeResult { Merged, Unreadable };
    // Merges one host list into the station's day list under "MLOCK". A host list that
    // cannot be read ends the merge at once (the lock is released; nothing is written);
    // Unreadable as well when the station's own list could not be read or stored.
    MergeResult mergeHostList(const QString &hostListPath);

private:
    void mergeIfChanged(int entry, const QString &hostListPath);

    StationServices m_services;
    LockWaiter m_waiter;
    QString m_currentHost;
    // What each host list was when it was merged last: entry 0 the single list, 1 to 10
    // the room lists. The full-precision last-write time and the size, so that a list
    // changed twice within a second, or at the same time of day on another day, is seen.
    std::array<FileStamp, kMaxExtraRooms + 2> m_stamps{};
};
