#include "PowerOff.h"

#include <QDBusConnection>
#include <QDBusInterface>

void RequestPowerOff()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (manager.isValid())
        manager.call(QStringLiteral("PowerOff"), false); // not interactive: no password prompt
}
