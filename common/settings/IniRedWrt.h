#pragma once

#include "settings/SettingKeys.h"

#include <QList>
#include <QString>

#include <functional>

// Access to "rudodo.ini" and to other profile files of the same format (the ticket
// machine's own "rudodo.ini"). Nothing is cached: every call reads the file again, so a
// value written by one program is seen by the others at their next read.

// The value of the key; "" when the key, the section or the file is missing, or the
// value is empty. A value longer than 255 bytes comes back cut to 255 bytes, and NUL
// characters are removed. When the file is missing, empty or could not be read whole
// (another party may be replacing it), the read is tried once more after 100 ms.
QString ReadSetting(const QString &section, const QString &key, const QString &settingsPath);

// As ReadSetting, with a single read and no second attempt.
QString ReadSettingOnce(const QString &section, const QString &key, const QString &settingsPath);

// Writes the key; true when the key was written. Line ends in the value become blanks. A file marked
// read-only is made writable and the write is tried once more. Each write holds an advisory lock on
// "<settings file>.lock" for its read-modify-write and replaces the file atomically, so
// that programs writing different keys at the same moment lose neither write.
bool WriteSetting(const QString &section, const QString &key, const QString &value,
                  const QString &settingsPath);

struct SettingEntry
{
    SettingEntry(QString section_, QString key_, QString value_)
        : section(std::move(section_)), key(std::move(key_)), value(std::move(value_))
    {
    }
    SettingEntry(const SettingKey &settingKey, QString value_)
        : section(settingKey.section), key(settingKey.key()), value(std::move(value_))
    {
    }
    QString section;
    QString key;
    QString value;
};

// Writes several keys in one change of the file, in the given order (a key that is new to
// its section goes to the section's end), as WriteSetting writes one: all of them or none.
bool WriteSettings(const QList<SettingEntry> &entries, const QString &settingsPath);

// Changes one key from its current value, read under the same lock as the write, so that
// programs changing the same key at the same moment (bits of "FORM") lose neither change.
bool UpdateSetting(const QString &section, const QString &key,
                   const std::function<QString(const QString &current)> &change, const QString &settingsPath);

// The same for a key of the catalogue.
QString ReadSetting(const SettingKey &key, const QString &settingsPath);
QString ReadSettingOnce(const SettingKey &key, const QString &settingsPath);
bool WriteSetting(const SettingKey &key, const QString &value, const QString &settingsPath);
bool UpdateSetting(const SettingKey &key, const std::function<QString(const QString &current)> &change,
                   const QString &settingsPath);

// How the reads and writes above let time pass before they read a file again that another
// party is replacing: by default the thread sleeps; a test counts the pauses instead.
// nullptr brings the sleep back.
using SettingsPause = void (*)(int milliseconds);
void SetSettingsPause(SettingsPause pause);

// The settings file of an installation folder.
QString SettingsPathOf(const QString &installationFolder);
