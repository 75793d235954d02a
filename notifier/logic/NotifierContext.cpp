/*
 * Helpers of the run context: the settings path, setting writes and the day log all derive from
 * the installation folder, and a mail server text joins host, port and TLS rule.
 */
#include "NotifierContext.h"

#include "files/DayLog.h"
#include "settings/IniRedWrt.h"

QString NotifierContext::settingsPath() const
{
    return SettingsPathOf(installationFolder);
}

void NotifierContext::writeSetting(const SettingKey &key, const QString &value) const
{
    WriteSetting(key, value, settingsPath());
}

void NotifierContext::log(const QString &message) const
{
    WriteLog(installationFolder, now(), message);
}

TlsRule NotifierContext::tlsRuleFor(const QString &host) const
{
    // Plain login is allowed only when the trimmed PLAIN LOGIN value is exactly "1"; any other
    // value keeps TLS required for every host off this computer.
    return TlsRuleFor(host, settings().text(Key::Notifier::PlainLogin).trimmed() == u"1");
}

QString NotifierContext::mailServerText(const QString &host, const QString &port) const
{
    return host + u'\t' + port + u'\t' + TlsRuleField(tlsRuleFor(host));
}
