#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Takes a fuzzer's input apart: small choices from the front, byte strings up to a
// separator, the rest as a whole.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)))
    {
    }

    // A number below `limit` taken from one byte (0 when the input is used up).
    int choice(int limit)
    {
        if (m_at >= m_bytes.size())
            return 0;
        return static_cast<unsigned char>(m_bytes[m_at++]) % limit;
    }

    // The bytes up to the next `separator` (not included), or up to the end.
    QByteArray until(char separator)
    {
        const qsizetype end = m_bytes.indexOf(separator, m_at);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        QByteArray part(m_bytes.constData() + m_at, stop - m_at);
        m_at = end < 0 ? m_bytes.size() : end + 1;
        return part;
    }

    QByteArray rest()
    {
        QByteArray part(m_bytes.constData() + m_at, m_bytes.size() - m_at);
        m_at = m_bytes.size();
        return part;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// Stops the run with the fuzzer's crash report when a property does not hold.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                \
            abort();                                                                                         \
        }                                                                                                    \
    } while (false)
