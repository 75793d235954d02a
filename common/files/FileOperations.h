#pragma once

#include <QString>

// Converts a text file between EUC-JP and Windows Shift_JIS (code page 932); the news file
// takes the way from EUC-JP. The target is replaced; errors are ignored.
enum class TextConversion { EucJpToShiftJis, ShiftJisToEucJp };
void ConvertTextFile(const QString &source, const QString &target, TextConversion conversion);

// Copies `source` to `folder`/`name`, replacing a file that is there; blanks around the
// parts are dropped. The result is not reported.
void CopyIntoFolder(const QString &source, const QString &folder, const QString &name);

// Opens a file with the desktop's open action (xdg-open), not waiting for it.
void OpenDocument(const QString &file, const QString &workingFolder);

// The folders that Windows calls the system folder and the Windows folder. On Linux the
// shared libraries take the place of the first and the system configuration the second.
QString SystemFolder();
QString WindowsFolder();
