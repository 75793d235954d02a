/*
 * Maps a path written in any letter case onto existing entries. Each component is looked up in the
 * folder resolved so far, and from the first component that cannot be found, the rest is copied as
 * written.
 */
#include "files/PathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Finds `name` in `folder`: the exact name if it exists, otherwise the first entry
// (in name order, so the answer is stable) that equals it without regard to case.
QString findEntry(const QString &folder, const QString &name)
{
    if (QFileInfo::exists(JoinPath(folder, name)))
        return name;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    // An empty folder yields the name alone, with no leading slash.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString ResolvePath(const QString &path)
{
    // An existing path is returned unchanged, which skips the directory scans.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    const bool absolute = path.startsWith(u'/');
    // Empty parts from doubled slashes are dropped, so "a//b" comes back as "a/b".
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    qsizetype index = 0;
    for (; index < parts.size(); ++index) {
        const QString &part = parts[index];
        // Dot components are kept as written, without any lookup.
        if (part == u"." || part == u"..") {
            resolved = resolved.isEmpty() ? part : JoinPath(resolved, part);
            continue;
        }
        // A relative path is looked up from the current directory.
        const QString found = findEntry(resolved.isEmpty() ? QStringLiteral(".") : resolved, part);
        if (found.isEmpty())
            break;
        resolved = resolved.isEmpty() ? found : JoinPath(resolved, found);
    }
    for (; index < parts.size(); ++index)
        resolved = resolved.isEmpty() ? parts[index] : JoinPath(resolved, parts[index]);
    // Splitting dropped the trailing slash, so it is put back: "log/" with an existing folder
    // "Log" gives "Log/".
    if (path.endsWith(u'/') && !resolved.endsWith(u'/'))
        resolved += u'/';
    return resolved;
}
