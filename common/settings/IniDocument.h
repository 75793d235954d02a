#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A profile (INI) file held as its raw bytes, read and changed the way the Windows
// profile functions do it. Section and key names match without regard to case, blanks
// around names and values are dropped, and the first matching section and key win.
// A change touches only the key line it writes (or inserts one line, or appends one
// section): every other byte stays as it was.
class IniDocument
{
public:
    explicit IniDocument(QByteArray bytes = {});

    // The raw value bytes of the key, blanks around them removed; nullopt when the
    // section or the key is missing.
    std::optional<QByteArray> value(const QString &section, const QString &key) const;

    // Sets the key to `value` (already encoded), creating the section at the end of the
    // file or the key at the end of its section when missing. New lines end in CR LF.
    void setValue(const QString &section, const QString &key, const QByteArray &value);

    const QByteArray &bytes() const { return m_bytes; }

private:
    struct Line
    {
        qsizetype start = 0;
        qsizetype contentEnd = 0; // before the line terminator
        qsizetype end = 0;        // after the line terminator
    };
    struct KeyHit
    {
        Line line;
        qsizetype nameEnd = 0; // position of the "="
    };
    struct SectionHit
    {
        Line header;
        qsizetype lastContentEnd = 0; // after the last non-blank line of the section
        std::optional<KeyHit> key;
    };

    std::optional<SectionHit> find(const QString &section, const QString &key) const;
    Line lineAt(qsizetype start) const;
    QByteArray lineContent(const Line &line) const;

    QByteArray m_bytes;
};
