#pragma once

#include "settings/SettingKeys.h"

#include <QString>

// One settings file, read and written by keys of the catalogue. Nothing is cached: each
// read looks at the file again (other programs write it too).
class Settings
{
public:
    explicit Settings(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // The value as stored ("" when missing), read a second time after 100 ms when the file
    // was missing or caught half replaced.
    QString text(const SettingKey &key) const;
    // As text(), with a single read.
    QString textOnce(const SettingKey &key) const;
    // The value as the Windows programs read a number (leading digits; 0 otherwise).
    long long number(const SettingKey &key) const;
    // Whether the value is a number other than 0.
    bool isOn(const SettingKey &key) const { return number(key) != 0; }
    // Whether the bit is set in the key's numeric value (FORM, MACHI).
    template <typename Bit> bool hasBit(const SettingKey &key, Bit bit) const
    {
        return HasBit(number(key), bit);
    }

    // Writes the key under the writers' lock; false when it could not be stored.
    [[nodiscard]] bool write(const SettingKey &key, const QString &value) const;

private:
    QString m_path;
};
