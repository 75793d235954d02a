#pragma once

#include <QDateTime>
#include <QString>

// Appends one line to the day log "Log/<yymmdd>.log" of the installation folder
// (Shift_JIS): "yyyy/mm/dd hh:nn:ss", TAB, the message, CR LF. The folder belongs to the
// station: without it, or when the file cannot be written, the line is dropped.
void WriteLog(const QString &installationFolder, const QDateTime &now, const QString &message);
