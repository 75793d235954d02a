#pragma once

#include "FTPFile.h"

#include <QByteArray>
#include <QDate>

// Parses one line of an MLSD or "ls -l" listing; false for a line that names no entry
// ("." and ".." included). `today` fixes the year of "ls -l" dates written without one.
bool ParseListingLine(const QByteArray &line, bool machineListing, const QDate &today, FTPFile &entry);
