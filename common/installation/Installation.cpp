/*
 * Builds every path of an installation's layout from one folder. Most names are joined to the
 * folder and passed through ResolvePath. The settings file, today's list and the hand-over file
 * come from helpers in their own modules, and ensureFolders creates the working subfolders.
 */
#include "installation/Installation.h"

#include "daylist/ReceptionList.h"
#include "exchange/HandOverFile.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "settings/IniRedWrt.h"

QString Installation::path(const QString &name) const
{
    return ResolvePath(JoinPath(m_folder, name));
}

QString Installation::settingsFile() const
{
    return SettingsPathOf(m_folder);
}

QString Installation::listFolder() const
{
    return path(QStringLiteral("temp"));
}

QString Installation::todayList() const
{
    return TodayListPath(m_folder);
}

QString Installation::handOver() const
{
    return HandOverPath(m_folder);
}

QString Installation::talkRequest(const QString &number) const
{
    // The number is trimmed first, so " 12 " gives "12.talk".
    return path(number.trimmed() + QStringLiteral(".talk"));
}

QString Installation::exchangeFolder() const
{
    return path(QStringLiteral("pda"));
}

QString Installation::chime() const
{
    return path(QStringLiteral("chime.wav"));
}

QString Installation::logFolder() const
{
    return path(QStringLiteral("Log"));
}

bool Installation::ensureFolders(QString *error) const
{
    // These folders are joined but not resolved. The first failure ends the loop, leaving in error
    // whatever EnsureFolder put there.
    for (const char *folder : {"temp", "log", "pda", "pda/cab"}) {
        if (!EnsureFolder(JoinPath(m_folder, QString::fromLatin1(folder)), error))
            return false;
    }
    return true;
}
