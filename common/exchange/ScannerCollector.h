#pragma once

#include <QString>

#include <optional>

// Collects what a keyboard-type barcode scanner types into a window. The characters
// "A", "B", "a", "b", "$", "+", "-", "/" and the digits belong to the scanner and are
// swallowed; every other key is left to the window. A code is accepted the moment its
// twelfth character arrives if it then begins with "A"/"a", ends with "B"/"b" and differs
// from the last accepted code.
class ScannerCollector
{
public:
    // The number display stops collecting once more than 12 characters came in; the
    // keypad goes on collecting until the stop character.
    enum class LongScan { StopCollecting, KeepCollecting };

    explicit ScannerCollector(LongScan longScan) : m_longScan(longScan) {}

    static bool isScannerCharacter(QChar character);

    struct KeyResult
    {
        bool swallowed = false;
        std::optional<QString> accepted; // the code to hand over
    };
    KeyResult keyTyped(QChar character);

    // What has been collected so far (the windows may show it).
    const QString &buffer() const { return m_buffer; }
    // The keypad remembers its own codes here too, so that pressing a button twice for
    // the same number hands over one code.
    const QString &lastAccepted() const { return m_lastAccepted; }
    void setLastAccepted(const QString &code) { m_lastAccepted = code; }

private:
    LongScan m_longScan;
    QString m_buffer;
    QString m_lastAccepted;
    bool m_collecting = false;
};
