#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` with `bytes` through a temporary file in the same folder that is flushed
// to disk and renamed over the old file, so that a reader or a power cut sees either the
// old or the new content whole. The permission bits of an existing file are kept.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes);

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file; Failed when it cannot be opened or not be read to its end
// (a folder in its place, a file that shrank or grew during the read).
ReadResult ReadWholeFile(const QString &path, QByteArray &bytes);
