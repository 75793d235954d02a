#pragma once

#include "TestFiles.h"

#include <QByteArray>

// One line of a day list as the ticket machine writes it, with the status given in UTF-8
// and the fields a test does not name left empty.
inline QByteArray record(const char *number, const char *issued, const char *called = "",
                         const char *counter = "", const char *status = "", const char *done = "",
                         const char *code = "")
{
    return QByteArray(number) + '\t' + issued + '\t' + called + '\t' + counter + '\t' + Sjis(status) +
           "\t\t\t\t" + code + '\t' + done + "\t\r\n";
}
