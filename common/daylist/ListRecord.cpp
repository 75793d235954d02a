/*
 * Converts between one list line and ten field byte strings. fromLine splits a line on TAB; field
 * and setField convert each value through CP932. toLine writes every field with a trailing TAB,
 * then CR LF. keyText builds the same number, TAB, time, TAB prefix that toLine writes, so a
 * stored record can be found by it.
 */
#include "daylist/ListRecord.h"

#include "text/TextEncoding.h"

#include <QList>

ListRecord::ListRecord(const QString &number, const QString &issuedAt)
{
    setField(Number, number);
    setField(IssuedAt, issuedAt);
}

std::optional<ListRecord> ListRecord::fromLine(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.split('\t');
    // A written line with ten trailing TABs splits into eleven parts, the last one empty. Blank or
    // short lines fall below ten parts and are rejected.
    if (parts.size() < kFieldCount)
        return std::nullopt;
    ListRecord record;
    for (int index = 0; index < kFieldCount; ++index)
        record.m_fields[index] = parts[index];
    return record;
}

QByteArray ListRecord::keyText(const QString &number, const QString &issuedAt)
{
    return toCp932(number) + '\t' + toCp932(issuedAt) + '\t';
}

QString ListRecord::field(Field field) const
{
    return fromCp932(m_fields[field]);
}

void ListRecord::setField(Field field, const QString &value)
{
    // A TAB or a line end inside a field would split the record for every reader.
    QString safe = value;
    for (QChar &c : safe) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    m_fields[field] = toCp932(safe);
}

QByteArray ListRecord::toLine() const
{
    QByteArray line;
    for (const QByteArray &field : m_fields)
        line += field + '\t';
    return line + "\r\n";
}
