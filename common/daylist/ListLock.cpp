/*
 * Implements the list lock keys that are kept as settings values. A key is held while its numeric
 * value is not 0; the station and notifier keys are held only while their owning program also
 * runs. Constructing a ListLock writes "1" to its key, and the destructor writes the key's free
 * value back. The move constructor hands that duty to the new object. Each static take function
 * polls different keys, for a different time, before it constructs the lock for its own key.
 */
#include "daylist/ListLock.h"

#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cstdio>

namespace {

// Forty polls 200 ms apart bound the wait to about eight seconds, plus the time each poll itself
// takes.
constexpr int kBoundedPolls = 40;
constexpr int kPollIntervalMs = 200;

bool eitherHeld(const QString &settingsPath, const QString &first, const QString &second)
{
    return IsLockHeld(settingsPath, first) || IsLockHeld(settingsPath, second);
}

} // namespace

bool IsLockHeld(const QString &settingsPath, const QString &key)
{
    if (NumericValue(ReadSetting(Section::User, key, settingsPath)) == 0)
        return false;
    // The station and the notifier hold their single-instance lock for their whole life: a
    // key of theirs set while they do not run was left by one that was killed, and would
    // otherwise hold up every other program until the next start.
    const QString owner = key == LockKey::Station    ? QStringLiteral("callboard")
                          : key == LockKey::Notifier ? QStringLiteral("notifier")
                                                     : QString();
    // Any key other than the station and notifier keys has no owner, so it counts as held whenever
    // it is set. The running check looks in the folder that holds the settings file.
    if (owner.isEmpty() || IsProgramRunning(QFileInfo(settingsPath).absolutePath(), owner))
        return true;
    // Static, so a stale key is reported once per key for the life of the process, however often
    // it is polled; it is still taken as free on every call.
    static QSet<QString> reported;
    if (!reported.contains(key)) {
        reported.insert(key);
        std::fprintf(stderr, "%s: %s is set but %s does not run: taken as free\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(key), qPrintable(owner));
    }
    return false;
}

LockWaiter LockWaiter::eventLoop()
{
    return {[] { QCoreApplication::processEvents(); },
            [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }};
}

ListLock::ListLock(QString settingsPath, QString key, QString freeValue)
    : m_settingsPath(std::move(settingsPath)), m_key(std::move(key)), m_freeValue(std::move(freeValue))
{
    // The value is written without reading it first. Only the static take functions can construct
    // a lock, and they have already waited or skipped.
    WriteSetting(Section::User, m_key, QStringLiteral("1"), m_settingsPath);
}

ListLock::ListLock(ListLock &&other) noexcept
    : m_settingsPath(std::move(other.m_settingsPath)), m_key(std::move(other.m_key)),
      m_freeValue(std::move(other.m_freeValue))
{
    // Only the new object then frees the key; the moved-from one leaves it alone when destroyed.
    other.m_owned = false;
}

ListLock::~ListLock()
{
    if (m_owned)
        WriteSetting(Section::User, m_key, m_freeValue, m_settingsPath);
}

std::optional<ListLock> ListLock::takeOrSkip(const QString &settingsPath)
{
    if (IsLockHeld(settingsPath, LockKey::Notifier) || IsLockHeld(settingsPath, LockKey::Pad))
        return std::nullopt;
    return ListLock(settingsPath, LockKey::Station, QStringLiteral("0"));
}

ListLock ListLock::takeAfterBoundedWait(const QString &settingsPath, const LockWaiter &waiter)
{
    for (int poll = 0; poll < kBoundedPolls; ++poll) {
        waiter.processEvents();
        // The test comes before the sleep, so a free list is taken on the first poll without
        // delay. After the last poll the lock is taken even if the other keys are still held.
        if (!eitherHeld(settingsPath, LockKey::Notifier, LockKey::Pad))
            break;
        waiter.sleep(kPollIntervalMs);
    }
    return ListLock(settingsPath, LockKey::Station, QStringLiteral("0"));
}

std::optional<ListLock> ListLock::takeAfterWait(const QString &settingsPath, const LockWaiter &waiter)
{
    for (;;) {
        // Tested on every round, so a termination request can end this unbounded wait without
        // writing the notifier key.
        if (TerminationRequested())
            return std::nullopt;
        waiter.processEvents();
        if (!eitherHeld(settingsPath, LockKey::Station, LockKey::Pad))
            break;
        waiter.sleep(kPollIntervalMs);
    }
    return ListLock(settingsPath, LockKey::Notifier, QStringLiteral("0"));
}

ListLock ListLock::markPadRun(const QString &settingsPath)
{
    // No other key is checked. The destructor writes an empty value rather than "0".
    return ListLock(settingsPath, LockKey::Pad, QString());
}
