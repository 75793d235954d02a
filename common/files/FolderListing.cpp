/*
 * Implements Windows-style wildcard matching and a folder listing built on it. ListFolder puts "."
 * and ".." first and then the real entries sorted without regard to case, keeping those that
 * MatchesWildcard accepts. EnsureFolder resolves the path's case before creating a single level.
 */
#include "files/FolderListing.h"

#include "files/PathResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool matchFrom(const QString &name, qsizetype n, const QString &pattern, qsizetype p)
{
    // Iterative matching with one back-track point for the last "*".
    qsizetype starAt = -1;
    qsizetype starName = 0;
    // Example: name "ab.snd" with pattern "*.SND". The star is recorded, and "." fails against "a"
    // and then "b", so the star takes one more character each time until ".snd" lines up with
    // ".SND".
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (starAt >= 0) {
            // This back-tracks: the last star takes one more name character, and the pattern is
            // retried just after it.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesWildcard(const QString &name, const QString &pattern)
{
    // Without this case "*.*" would need a dot, and a name without one would be missed.
    if (pattern == u"*.*")
        return true;
    return matchFrom(name, 0, pattern, 0);
}

void ListFolder(const QString &folder, const QString &pattern, QStringList &names,
                const std::function<void()> &processEvents)
{
    const QString resolved = ResolvePath(folder);
    if (!QFileInfo(resolved).isDir())
        return;
    // The dot entries are added by hand ahead of the sorted list, so they always come first.
    QStringList entries{QStringLiteral("."), QStringLiteral("..")};
    QStringList others =
        QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(others.begin(), others.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    entries += others;
    for (const QString &entry : std::as_const(entries)) {
        if (!MatchesWildcard(entry, pattern))
            continue;
        if (processEvents)
            processEvents();
        names.append(entry);
    }
}

bool EnsureFolder(const QString &path, QString *error)
{
    const QString resolved = ResolvePath(path);
    // An entry that already exists under another case counts, because ResolvePath has mapped the
    // name to it.
    if (QFileInfo(resolved).isDir())
        return true;
    // Mode 0777 is narrowed by the process umask.
    if (::mkdir(QFile::encodeName(resolved).constData(), 0777) == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(resolved, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}
