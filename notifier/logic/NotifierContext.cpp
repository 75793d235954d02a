#include "NotifierContext.h"

#include "DayLog.h"
#include "settings/IniRedWrt.h"

QString NotifierContext::settingsPath() const
{
    return SettingsPathOf(installationFolder);
}

QString NotifierContext::setting(const QString &section, const char *key) const
{
    return ReadSetting(section, QLatin1String(key), settingsPath());
}

void NotifierContext::writeSetting(const QString &section, const char *key, const QString &value) const
{
    WriteSetting(section, QLatin1String(key), value, settingsPath());
}

void NotifierContext::log(const QString &message) const
{
    WriteLog(installationFolder, now(), message);
}

TlsRule NotifierContext::tlsRuleFor(const QString &host) const
{
    return TlsRuleFor(host, setting(Section::Notifier, "PLAIN LOGIN").trimmed() == u"1");
}

QString NotifierContext::mailServerText(const QString &host, const QString &port) const
{
    return host + u'\t' + port + u'\t' + TlsRuleField(tlsRuleFor(host));
}
