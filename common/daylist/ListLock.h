#pragma once

#include "settings/SettingKeys.h"

#include <QString>

#include <functional>
#include <optional>

// The lock keys of the reception list, in section "USER INFOMATION" of "rudodo.ini":
// "MLOCK" (callboard rewrites the list), "SLOCK" (notifier changes it) and "PLOCK"
// (callpad writes a run of operations). A lock is held while its numeric value is not 0.

// A key of the station or the notifier counts only while that program runs.
bool IsLockHeld(const QString &settingsPath, const QString &key);

// How a waiting policy lets time pass: pending window events run between polls.
// Tests hand in their own sleep so that an eight-second wait takes no time.
struct LockWaiter
{
    std::function<void()> processEvents;
    std::function<void(int milliseconds)> sleep;

    static LockWaiter eventLoop(); // pending Qt events, then a real sleep
};

// A lock key taken by this program. Whatever happens while it is held, the key returns
// to its free value when the object goes ("0", or "" for the keypad's marker).
class ListLock
{
public:
    // callboard, scanned operations: nullopt (nothing written) while "SLOCK" or "PLOCK"
    // is held, so that the caller leaves its work for the next tick.
    static std::optional<ListLock> takeOrSkip(const QString &settingsPath);

    // callboard, handheld commands and the host merge: waits while "SLOCK" or "PLOCK"
    // is held, up to 40 polls 200 ms apart, then takes "MLOCK" anyway.
    static ListLock takeAfterBoundedWait(const QString &settingsPath, const LockWaiter &waiter);

    // notifier: waits as long as "MLOCK" or "PLOCK" is held, then takes "SLOCK"; nullopt
    // (nothing taken) when the program is asked to end meanwhile.
    static std::optional<ListLock> takeAfterWait(const QString &settingsPath, const LockWaiter &waiter);

    // callpad: "PLOCK" set to "1" around a run of operation lines; nobody is waited for.
    static ListLock markPadRun(const QString &settingsPath);

    ListLock(ListLock &&other) noexcept;
    ListLock &operator=(ListLock &&) = delete;
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;
    ~ListLock();

private:
    ListLock(QString settingsPath, QString key, QString freeValue);

    QString m_settingsPath;
    QString m_key;
    QString m_freeValue;
    bool m_owned = true;
};
