#pragma once

#include <QString>

// The system was made for a file system that ignores letter case: the folder created as
// "log" is the day log's "Log", and "*.snd" matches "X.SND". On Linux every name the
// system uses goes through this resolver, which finds the existing entry whatever its
// case. Components that do not exist yet keep the case as written, so new files and
// folders are created with the name the program gives them.
QString ResolvePath(const QString &path);

// Joins a folder and a name with one "/" between them.
QString JoinPath(const QString &folder, const QString &name);
