#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Status marks stored in the `status` field of a record.
namespace StatusMark {
inline const QString Called = QStringLiteral("呼");
inline const QString Completed = QStringLiteral("済");
} // namespace StatusMark

// One line of the day reception list: ten fields, each followed by a TAB, then CR LF.
// Fields are kept as the bytes read from the file, so that a rewrite changes only the
// fields a caller sets, even where a field holds bytes that are not valid Shift_JIS.
class ListRecord
{
public:
    enum Field {
        Number,
        IssuedAt,
        CalledAt,
        Counter,
        Status,
        MailAddress,
        NoticeCount,
        MailIssued,
        TicketCode,
        DoneAt,
    };
    static constexpr int kFieldCount = 10;

    ListRecord() = default;
    ListRecord(const QString &number, const QString &issuedAt);

    // The record of a line (without its line end); nullopt for a line that splits
    // into fewer than ten fields. Parts beyond the tenth field are dropped.
    static std::optional<ListRecord> fromLine(QByteArray line);

    // The text that identifies a record in the list: number, TAB, issue time, TAB.
    static QByteArray keyText(const QString &number, const QString &issuedAt);

    QString field(Field field) const;
    // The field with blanks removed from both ends, as every reader uses it.
    QString trimmed(Field field) const { return this->field(field).trimmed(); }
    // TABs and line ends in the value become blanks.
    void setField(Field field, const QString &value);

    // The ten fields, each followed by TAB, then CR LF.
    QByteArray toLine() const;

    bool isWaiting() const { return trimmed(Status).isEmpty(); }

private:
    std::array<QByteArray, kFieldCount> m_fields;
};
