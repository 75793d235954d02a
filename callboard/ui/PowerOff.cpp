/*
 * Both functions reach logind's manager object on the system bus; a missing bus or invalid
 * interface ends them without error.
 */
#include "PowerOff.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

void RequestPowerOff()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    // The reply is not read, so a refused request also passes silently.
    if (manager.isValid())
        manager.call(QStringLiteral("PowerOff"), false); // not interactive: no password prompt
}

bool PowerOffAvailable()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return false;
    // The query blocks the caller, for at most two seconds.
    manager.setTimeout(2000);
    const QDBusReply<QString> answer = manager.call(QStringLiteral("CanPowerOff"));
    return answer.isValid() && answer.value() == u"yes";
}
