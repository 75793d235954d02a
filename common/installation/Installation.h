#pragma once

#include "settings/Settings.h"

#include <QString>

// An installation folder as a value: where each file of its layout lives. Names are
// resolved as the Windows programs find them ("log" finds "Log", case ignored).
class Installation
{
public:
    explicit Installation(QString folder) : m_folder(std::move(folder)) {}

    const QString &folder() const { return m_folder; }

    QString settingsFile() const; // rudodo.ini
    Settings settings() const { return Settings(settingsFile()); }
    QString listFolder() const;                       // temp: the day lists, "<yymmdd>.tmp"
    QString todayList() const;                        // the list of the day key TODAY ("" without one)
    QString handOver() const;                         // hkcode.tmp: codes handed to the station
    QString talkRequest(const QString &number) const; // <number>.talk, for voicer
    QString exchangeFolder() const;                   // pda: the handheld terminals' command files
    QString chime() const;                            // chime.wav
    QString logFolder() const;                        // Log: the notifier's day logs

    // Creates temp, log, pda and pda/cab where missing; false with the reason when one
    // cannot be created.
    bool ensureFolders(QString *error = nullptr) const;

private:
    QString path(const QString &name) const;

    QString m_folder;
};
