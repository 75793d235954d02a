/*
 * Feeds scanner keys one at a time into a buffer that a start character resets, and reports a code
 * when that buffer becomes a complete 12-character code.
 */
#include "exchange/ScannerCollector.h"

#include "exchange/OperationCode.h"

bool ScannerCollector::isScannerCharacter(QChar character)
{
    static const QString kScannerCharacters = QStringLiteral("ABab$+-/0123456789");
    return kScannerCharacters.contains(character);
}

ScannerCollector::KeyResult ScannerCollector::keyTyped(QChar character)
{
    KeyResult result;
    if (!isScannerCharacter(character))
        return result;
    result.swallowed = true;

    const bool start = character == u'A' || character == u'a';
    const bool stop = character == u'B' || character == u'b';
    const QString before = m_buffer;
    if (start) {
        // A new start also forgets the last accepted code, so the same card scanned again is
        // accepted again.
        m_buffer.clear();
        m_lastAccepted.clear();
        m_collecting = true;
    }
    if (m_collecting) {
        m_buffer += character;
        // With StopCollecting, a thirteenth character ends collecting until the next start, and
        // the buffer, now too long, is never accepted.
        if (m_longScan == LongScan::StopCollecting && m_buffer.size() > OperationCode::kLength)
            m_collecting = false;
    }
    if (stop)
        m_collecting = false;

    // Keys typed while not collecting change nothing and end here, still swallowed.
    if (m_buffer == before)
        return result;
    const QString code = m_buffer.trimmed();
    if (code.size() == OperationCode::kLength && (code.startsWith(u'A') || code.startsWith(u'a')) &&
        (code.endsWith(u'B') || code.endsWith(u'b')) && code != m_lastAccepted) {
        m_lastAccepted = code;
        result.accepted = code;
    }
    return result;
}
