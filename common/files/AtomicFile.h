#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Asked with the new content written and flushed, just before the rename: nullopt gives
// the replacement up, empty bytes let it go ahead, other bytes are added to the end of
// the new content (flushed again) and the check is asked once more.
using BeforeRename = std::function<std::optional<QByteArray>()>;

// Replaces `path` with `bytes` through a temporary file in the same folder that is flushed
// to disk and renamed over the old file, so that a reader or a power cut sees either the
// old or the new content whole. The permission bits of an existing file are kept. A
// symbolic link stays a link: the file it points to is replaced (a shop may link the
// ticket machine's share), and a link that points nowhere is not replaced.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes,
                           const BeforeRename &beforeRename = {});

// The same for a file that must never reach outside its folder (its name came from
// another party): a symbolic link in its place is replaced by the file, never followed.
bool ReplaceFileNotFollowingLinks(const QString &path, const QByteArray &bytes);

// The file a replacement of `path` writes: the end of its chain of links, or `path`.
// Empty for a link that points nowhere.
QString ReplacementTarget(const QString &path);

// Temporary files of replacements are named "<file>.rudodo~XXXXXX" beside their file.
bool IsReplacementTemporary(const QString &fileName);

// Deletes the temporaries of replacements in `folder` last written before `before`: they
// are left by a program that died in the middle of a replacement. Returns how many.
int RemoveStaleTemporaries(const QString &folder, const QDateTime &before);

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file; Failed when it cannot be opened or not be read to its end
// (a folder in its place, a file that shrank or grew during the read).
ReadResult ReadWholeFile(const QString &path, QByteArray &bytes);
