#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The station's start and end work on the installation folder, apart from its windows.

// Creates "temp", "log", "pda" and "pda/cab" where missing; false with the reason when a
// folder cannot be created or the disk has no room to store (the start stops then).
bool PrepareStationFolders(const QString &installationFolder, QString *error);

// Deletes the news files and every talk request; at the end of work also every file in "pda".
enum class Leftovers { AtStart, AtEnd };
void DeleteLeftoverFiles(const QString &installationFolder, Leftovers when);

// A new installation: no settings file, or a first ticket number of 0 or less.
bool NeedsFirstRunDefaults(const QString &installationFolder);

// Writes the first-run values one by one, in their fixed order.
void WriteFirstRunDefaults(const QString &installationFolder);

// Whether a folder can serve as the ticket machine's shared folder: it holds a rudodo.ini.
bool IsValidHostFolder(const QString &folder);

// Sets the day key: the ticket machine's day when a shared folder is given, today's date
// ("yymmdd") otherwise; written only when its numeric value differs from the stored one.
// A host key that is not six digits is not taken: it would name the station's list file.
void SettleDayKey(const QString &installationFolder, const QString &hostFolder, const QDate &today);

// Codes handed over on another day (a keypad call made while no station ran) would call
// numbers of that day on today's list: at start-up they are set aside, renamed with the
// time and reported on stderr. Codes of today, left by a station that died, are applied.
void SetAsideCodesOfAnotherDay(const QString &installationFolder, const QDate &today);

// Deletes what writes cut short by a crash left behind: temporaries of replacements older
// than a minute, in the installation folder, in "temp" and beside the files that the
// settings file and the day list link to.
void RemoveInterruptedWrites(const QString &installationFolder, const QDateTime &now);
