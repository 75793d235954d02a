#pragma once

#include <QByteArray>
#include <QString>

// Files shared with the ticket machine and other Windows parties are Windows Shift_JIS
// (code page 932, with the NEC and IBM extension rows). A plain JIS "SHIFT_JIS" table
// would turn "～" into a wave dash and lose the extension rows, so everything goes
// through iconv's "CP932".

// Bytes that are not valid CP932 become U+FFFD; an incomplete last character is dropped.
QString fromCp932(const QByteArray &bytes);

// Characters that CP932 cannot hold become "?", as the Windows ANSI functions do.
QByteArray toCp932(const QString &text);

// Converts between two iconv encodings; an invalid input byte becomes `replacement`
// (in the target encoding) and conversion goes on with the next byte.
QByteArray convertEncoding(const QByteArray &input, const char *from, const char *to,
                           const QByteArray &replacement);
