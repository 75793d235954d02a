#pragma once

#include <QString>

// A store that failed (a full disk, a folder without write permission) is said on stderr
// with the file and the system's reason. The same failure again is said at most once a
// minute: a program that retries every few seconds does not flood its log.
void NoteStoreFailure(const QString &path, int error);

// Whether the folder takes a file of `bytes` bytes now; otherwise false with a reason.
bool HasRoomToStore(const QString &folder, qint64 bytes, QString *reason);
