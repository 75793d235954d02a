/*
 * Applies keypad and scanner operation codes to the day-list bytes in place. For each code,
 * `apply` finds every line whose first field is the code's three-digit number, reads the line as a
 * record, moves it on according to its state and the code's kind, and splices the rebuilt line
 * back into `m_text`. If no call or completion ended the search and the code calls, it appends a
 * new called record. Called numbers gather in `m_called`, in first-call order and without
 * duplicates. Callers apply lines in order and then read `text()` and `calledNumbers()`.
 */
#include "CodeApplication.h"

#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "exchange/OperationCode.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

namespace {

enum class RecordState { Waiting, Marked, Called, Completed };

// A record is Waiting when it has neither a call time nor a status, Marked when it has a status
// but no call time, Called when it has a call time but no done time, and Completed when it has
// both.
RecordState stateOf(const ListRecord &record)
{
    const bool hasCall = !record.trimmed(ListRecord::CalledAt).isEmpty();
    if (!hasCall)
        return record.trimmed(ListRecord::Status).isEmpty() ? RecordState::Waiting : RecordState::Marked;
    return record.trimmed(ListRecord::DoneAt).isEmpty() ? RecordState::Called : RecordState::Completed;
}

} // namespace

CodeApplication::CodeApplication(QByteArray listText, QString now)
    : m_text(std::move(listText)), m_now(std::move(now))
{
}

void CodeApplication::announce(const QString &number)
{
    if (!m_called.contains(number))
        m_called.append(number);
}

void CodeApplication::apply(const QString &line)
{
    using Kind = OperationCode::Kind;
    const OperationCode code(line);
    const Kind kind = code.kind();
    // A number that is not three digits cannot name a ticket; such a line is skipped
    // rather than turned into a record nobody can call.
    if (!code.isValid() || kind == Kind::None || !IsDigitsOfLength(code.number(), 3))
        return;

    // The trailing tab makes the match cover the whole first field, so "012" cannot match a longer
    // field that starts with those digits.
    const QByteArray numberKey = toCp932(code.number()) + '\t';
    bool stopped = false;
    for (qsizetype at = 0; !stopped && (at = m_text.indexOf(numberKey, at)) >= 0;) {
        // Only a match at a line start counts; a match inside a line moves the search on by one
        // byte.
        if (at != 0 && m_text[at - 1] != '\n') {
            at += 1;
            continue;
        }
        const qsizetype newline = m_text.indexOf('\n', at);
        // The span includes the line end; a final line without one runs to the end of the text.
        const RecordSpan span{at, newline < 0 ? m_text.size() : newline + 1};
        auto record = ListRecord::fromLine(RecordLine(m_text, span));
        // A line that cannot be parsed, or that has no issue time, is left unchanged and is not
        // counted as a match.
        if (!record || record->trimmed(ListRecord::IssuedAt).isEmpty()) {
            at = span.end;
            continue;
        }

        const RecordState state = stateOf(*record);
        const auto call = [&] {
            record->setField(ListRecord::Status, StatusMark::Called);
            record->setField(ListRecord::CalledAt, m_now);
            record->setField(ListRecord::DoneAt, QString());
            announce(record->trimmed(ListRecord::Number));
            stopped = true;
        };
        const auto complete = [&](bool stop) {
            record->setField(ListRecord::Status, StatusMark::Completed);
            record->setField(ListRecord::DoneAt, m_now);
            stopped = stop;
        };
        // AddAndCall leaves matched records in their state (only their counter is cleared) and
        // always adds a new record below.
        if (kind != Kind::AddAndCall) {
            switch (state) {
            case RecordState::Waiting:
                // CompleteOnly on a waiting record also fills in the call time, so the record
                // reads as Completed and not as Marked.
                if (kind == Kind::CompleteOnly) {
                    record->setField(ListRecord::CalledAt, m_now);
                    complete(true);
                } else {
                    call();
                }
                break;
            case RecordState::Marked:
                // Completing a Marked record does not stop the search, so later lines with the
                // same number are examined too.
                if (kind != Kind::CallOnly)
                    complete(false);
                break;
            case RecordState::Called:
                if (kind == Kind::CallOnly)
                    call();
                else
                    complete(true);
                break;
            case RecordState::Completed:
                break;
            }
        }
        // Every examined record loses its counter, also where nothing else changes.
        record->setField(ListRecord::Counter, QString());
        const QByteArray rebuilt = record->toLine();
        m_text = ReplaceRecord(m_text, span, *record);
        // The search resumes after the rebuilt line, whose length can differ from the old span.
        at = span.start + rebuilt.size();
    }

    // For example, CallOnly for a number whose only records are Marked or Completed (or that has
    // no record) adds a called record with counter "0".
    if (!stopped && (kind == Kind::CallOnly || kind == Kind::AddAndCall)) {
        const QString scanTime = code.scanTime(m_now);
        ListRecord added(code.number(), scanTime);
        added.setField(ListRecord::CalledAt, scanTime);
        added.setField(ListRecord::Counter, QStringLiteral("0"));
        added.setField(ListRecord::Status, StatusMark::Called);
        added.setField(ListRecord::TicketCode, code.codePart());
        // A last line without line end keeps its own line (a CR already there is its start).
        if (!m_text.isEmpty() && !m_text.endsWith('\n'))
            m_text += m_text.endsWith('\r') ? "\n" : "\r\n";
        m_text += added.toLine();
        announce(code.number());
    }
}
