/*
 * Each call passes its catalogue key and the stored path to the IniRedWrt functions, so every read
 * goes to the file again; number() parses that text with NumericValue.
 */
#include "settings/Settings.h"

#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

QString Settings::text(const SettingKey &key) const
{
    return ReadSetting(key, m_path);
}

QString Settings::textOnce(const SettingKey &key) const
{
    return ReadSettingOnce(key, m_path);
}

long long Settings::number(const SettingKey &key) const
{
    return NumericValue(text(key));
}

bool Settings::write(const SettingKey &key, const QString &value) const
{
    return WriteSetting(key, value, m_path);
}
