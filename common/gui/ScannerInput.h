#pragma once

#include "exchange/ScannerCollector.h"

#include <QObject>

#include <functional>

class QLabel;
class QWidget;

// Lets a window see the keys a barcode scanner types before its controls do: keys of the
// scanner's set are collected and swallowed, others pass on. Each accepted code goes to
// `accepted`. The characters collected are shown in a hidden label "BarLabel".
class ScannerInput : public QObject
{
    Q_OBJECT
public:
    ScannerInput(QWidget *window, ScannerCollector::LongScan longScan,
                 std::function<void(const QString &)> accepted);
    ~ScannerInput() override;

    ScannerCollector &collector() { return m_collector; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    ScannerCollector m_collector;
    std::function<void(const QString &)> m_accepted;
    QLabel *m_buffer;
};

// Hands a scanned code over: appends it to "hkcode.tmp" and confirms it with "barred.wav"
// when the installation has that sound.
void HandOverScannedCode(const QString &installationFolder, const QString &code,
                         const std::function<void(const QString &wavePath)> &playSound);
