/*
 * Installs an application-wide event filter so that key presses aimed at one window pass first
 * through a ScannerCollector. The collector decides which keys are swallowed and when a code is
 * complete; a finished code goes to the callback, and the collected text is mirrored into a hidden
 * label. HandOverScannedCode appends a finished code to the hand-over file and plays the
 * confirmation sound.
 */
#include "gui/ScannerInput.h"

#include "exchange/HandOverFile.h"
#include "files/PathResolver.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

ScannerInput::ScannerInput(QWidget *window, ScannerCollector::LongScan longScan,
                           std::function<void(const QString &)> accepted)
    : QObject(window), m_window(window), m_collector(longScan), m_accepted(std::move(accepted)),
      m_buffer(new QLabel(window))
{
    m_buffer->setObjectName(QStringLiteral("BarLabel"));
    m_buffer->hide();
    // The filter sits on the whole application rather than the window, so keys reach it before any
    // child control sees them; the destructor removes it again.
    qApp->installEventFilter(this);
}

ScannerInput::~ScannerInput()
{
    qApp->removeEventFilter(this);
}

bool ScannerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window->isVisible())
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // Only key presses for widgets inside this window's top-level window are examined; keys for
    // other windows pass untouched.
    if (!target || target->window() != m_window->window())
        return false;
    const QString text = static_cast<QKeyEvent *>(event)->text();
    // Keys with no text or with several characters, such as arrows or composed input, are never
    // offered to the collector.
    if (text.size() != 1)
        return false;
    const auto result = m_collector.keyTyped(text[0]);
    m_buffer->setText(m_collector.buffer());
    if (result.accepted)
        m_accepted(*result.accepted);
    // Returning true stops the key here; false lets the focused control receive it.
    return result.swallowed;
}

void HandOverScannedCode(const QString &installationFolder, const QString &code,
                         const std::function<void(const QString &)> &playSound)
{
    AppendOperationCode(installationFolder, code);
    const QString sound = ResolvePath(JoinPath(installationFolder, QStringLiteral("barred.wav")));
    if (QFileInfo::exists(sound))
        playSound(sound);
}
