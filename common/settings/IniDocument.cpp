/*
 * Reads and edits a profile by scanning its raw bytes line by line. find walks the lines through
 * lineAt and stops at the next header after the first matching section. It records where that
 * section's key line is and where its last non-blank line ends; value and setValue both start from
 * that record. Names are compared after decoding the stored bytes with fromCp932, so the file's
 * own bytes are never rewritten for a lookup.
 */
#include "settings/IniDocument.h"

#include "text/TextEncoding.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks, so " a\t" gives "a" while other bytes stay.
QByteArray trimmedBlanks(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

// Case and surrounding blanks are ignored on both sides, so a stored " Key " matches "key".
bool sameName(const QByteArray &stored, const QString &wanted)
{
    return fromCp932(trimmedBlanks(stored)).compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QByteArray> sectionName(const QByteArray &content)
{
    const QByteArray trimmed = trimmedBlanks(content);
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    // A line without ']' takes the rest of the line as the name: "[abc" gives "abc", and "[a]b"
    // gives "a".
    return trimmed.mid(1, close < 0 ? -1 : close - 1);
}

const QByteArray kLineEnd("\r\n");

} // namespace

IniDocument::IniDocument(QByteArray bytes) : m_bytes(std::move(bytes)) {}

IniDocument::Line IniDocument::lineAt(qsizetype start) const
{
    Line line;
    line.start = start;
    const qsizetype newline = m_bytes.indexOf('\n', start);
    if (newline < 0) {
        line.contentEnd = line.end = m_bytes.size();
    } else {
        line.end = newline + 1;
        // A CR belongs to the terminator only right before the LF: for "a\r\n" at 0, contentEnd is
        // 1 and end is 3.
        line.contentEnd = (newline > start && m_bytes[newline - 1] == '\r') ? newline - 1 : newline;
    }
    return line;
}

QByteArray IniDocument::lineContent(const Line &line) const
{
    return m_bytes.mid(line.start, line.contentEnd - line.start);
}

std::optional<IniDocument::SectionHit> IniDocument::find(const QString &section, const QString &key) const
{
    std::optional<SectionHit> hit;
    for (qsizetype at = 0; at < m_bytes.size();) {
        const Line line = lineAt(at);
        at = line.end;
        const QByteArray content = lineContent(line);
        if (const auto name = sectionName(content)) {
            if (hit) // the first matching section ends at the next section
                break;
            if (sameName(*name, section)) {
                // lastContentEnd starts after the header, so a section with no non-blank lines
                // gets its new key right below it.
                hit = SectionHit{line, line.end, std::nullopt};
            }
            continue;
        }
        if (!hit)
            continue;
        // Blank lines leave lastContentEnd alone, so it ends up after the section's last non-blank
        // line.
        if (!trimmedBlanks(content).isEmpty()) {
            hit->lastContentEnd = line.end;
        }
        const qsizetype equals = content.indexOf('=');
        // Lines without '=' are never keys, and once a key is found later duplicates are ignored.
        if (!hit->key && equals >= 0 && sameName(content.left(equals), key))
            hit->key = KeyHit{line, line.start + equals};
    }
    return hit;
}

std::optional<QByteArray> IniDocument::value(const QString &section, const QString &key) const
{
    const auto hit = find(section, key);
    if (!hit || !hit->key)
        return std::nullopt;
    const KeyHit &found = *hit->key;
    // The value runs from after the '=' to the line terminator: "k = v \r\n" gives "v".
    return trimmedBlanks(m_bytes.mid(found.nameEnd + 1, found.line.contentEnd - found.nameEnd - 1));
}

void IniDocument::setValue(const QString &section, const QString &key, const QByteArray &value)
{
    const auto hit = find(section, key);
    if (hit && hit->key) {
        // Keep the stored name as it is written, replace what follows it on the line.
        const Line &line = hit->key->line;
        const QByteArray name = trimmedBlanks(m_bytes.mid(line.start, hit->key->nameEnd - line.start));
        // Blanks around the stored name are dropped, so " Key =x" becomes "Key=" followed by the
        // new value.
        m_bytes.replace(line.start, line.contentEnd - line.start, name + '=' + value);
        return;
    }

    const QByteArray keyLine = toCp932(key.trimmed()) + '=' + value + kLineEnd;
    if (hit) {
        // After the last non-blank line of the section, so that blank lines that
        // separate it from the next section stay where they are.
        qsizetype insertAt = hit->lastContentEnd;
        const bool lastLineUnterminated = insertAt == m_bytes.size() && !m_bytes.endsWith('\n');
        m_bytes.insert(insertAt, lastLineUnterminated ? kLineEnd + keyLine : keyLine);
        return;
    }

    // An empty file gets the new section at its first byte, with no leading line end.
    if (!m_bytes.isEmpty() && !m_bytes.endsWith('\n'))
        m_bytes.append(kLineEnd);
    m_bytes.append('[' + toCp932(section.trimmed()) + ']' + kLineEnd + keyLine);
}
