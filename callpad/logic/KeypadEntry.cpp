/*
 * Keeps the keypad's typed number and range bounds and turns call, complete and remove into
 * operation codes handed over through the Services callbacks. operate either passes the number to
 * single or, in range mode, feeds single each number of the range while holding the range marker.
 * single ignores zero and hands over only a code that differs from the last accepted one.
 */
#include "KeypadEntry.h"

#include "exchange/OperationCode.h"
#include "text/NumericValue.h"

#include <QHash>

namespace {

// The last three characters of the text with `digit` added: the fields keep the last
// three digits typed, right-aligned.
QString withDigit(const QString &field, int digit)
{
    return (QStringLiteral("   ") + field.trimmed() + QString::number(digit)).right(3);
}

QString threeDigits(long long number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
}

} // namespace

QSet<long long> CompletedNumbersOf(const QList<ListRecord> &records)
{
    // Later records overwrite earlier ones of the same number. So 007 completed and then 007
    // issued again ends as not completed.
    QHash<long long, bool> latestCompleted;
    for (const ListRecord &record : records)
        latestCompleted[NumericValue(record.trimmed(ListRecord::Number))] =
            record.trimmed(ListRecord::Status) == StatusMark::Completed;
    QSet<long long> numbers;
    for (auto it = latestCompleted.cbegin(); it != latestCompleted.cend(); ++it) {
        if (it.value())
            numbers.insert(it.key());
    }
    return numbers;
}

void KeypadEntry::digit(int digit)
{
    // The first digit after an operation clears all three fields, so the shown result is replaced
    // rather than extended.
    if (!m_entryStarted) {
        m_entryStarted = true;
        m_number.clear();
        m_from.clear();
        m_to.clear();
    }
    if (m_rangeMode)
        activeText() = withDigit(activeText(), digit);
    else
        m_number = withDigit(m_number, digit);
}

void KeypadEntry::clear()
{
    m_number.clear();
    if (m_rangeMode) {
        activeText().clear();
    } else {
        m_from.clear();
        m_to.clear();
    }
}

void KeypadEntry::toggleRangeMode()
{
    m_rangeMode = !m_rangeMode;
    if (m_rangeMode)
        m_active = Field::From;
}

void KeypadEntry::activate(Field field)
{
    m_active = field;
}

void KeypadEntry::single(bool call)
{
    // Pads with zeros, so "  7" becomes "007". An empty field becomes "000" and is ignored like a
    // typed 0.
    const QString number = (QStringLiteral("000") + m_number.trimmed()).right(3);
    if (NumericValue(number) == 0)
        return;
    m_number.clear();
    m_services.letEventsRun();
    const QString code = OperationCode::keypadCode(number, call);
    // A repeat of the last accepted code, whether it came from here or from the scanner, is not
    // handed over again.
    if (code != m_services.lastCode()) {
        m_services.setLastCode(code);
        m_services.handOver(code);
    }
    m_number = number;
    m_entryStarted = false;
}

void KeypadEntry::operate(bool call)
{
    if (!m_rangeMode) {
        single(call);
        return;
    }
    const long long first = NumericValue(m_from);
    const long long last = NumericValue(m_to);
    const QString kept = m_number;
    const QSet<long long> completed = call && m_services.completedNumbers && first <= last
                                          ? m_services.completedNumbers()
                                          : QSet<long long>();
    {
        // The marker is held only for the loop. It is taken even for an empty range such as 8 to
        // 5.
        const std::shared_ptr<void> marker = m_services.markRange();
        for (long long number = first; number <= last; ++number) {
            if (completed.contains(number))
                continue;
            m_number = threeDigits(number);
            single(call);
        }
    }
    m_from = threeDigits(first);
    m_to = threeDigits(last);
    m_number = kept;
}
