#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Whether `name` matches a Windows wildcard pattern ("*" any run, "?" one character),
// without regard to case. "*.*" matches every name, as on Windows.
bool MatchesWildcard(const QString &name, const QString &pattern);

// Appends to `names` the entries of `folder` (ending in "/") that match `pattern`,
// folders included, and "." and ".." where the pattern matches them; `processEvents`
// (when given) runs before each entry. The list is not emptied first; errors are ignored.
void ListFolder(const QString &folder, const QString &pattern, QStringList &names,
                const std::function<void()> &processEvents);

// Creates the folder (one level; the parent must exist) unless an entry of that name
// exists whatever its case. False with a readable reason when it could not be created.
bool EnsureFolder(const QString &path, QString *error = nullptr);
