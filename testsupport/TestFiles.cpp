/*
 * Decodes the UTF-8 text and hands it to toCp932.
 */
#include "TestFiles.h"

#include "text/TextEncoding.h"

QByteArray Sjis(const char *utf8)
{
    return toCp932(QString::fromUtf8(utf8));
}
