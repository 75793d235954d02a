#include "MarqueeLabel.h"

#include <QPainter>

namespace {

constexpr int kFrameMs = 16; // about 60 frames a second

} // namespace

MarqueeLabel::MarqueeLabel(QWidget *parent) : QWidget(parent)
{
    m_frameTimer.setInterval(kFrameMs);
    connect(&m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void MarqueeLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void MarqueeLabel::restartAnimation()
{
    m_clock.restart();
    update();
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    m_frameTimer.start();
    QWidget::showEvent(event);
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    m_frameTimer.stop();
    QWidget::hideEvent(event);
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(m_caption);
    const double travel = width() + textWidth;
    if (m_caption.isEmpty() || travel <= 0)
        return;
    const double speed = std::max(1.0, m_heightsPerSecond * height() * 0.6);
    const double offset = std::fmod(m_clock.elapsed() / 1000.0 * speed, travel);
    const double x = width() - offset;
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2.0;
    painter.drawText(QPointF(x, baseline), m_caption);
}

void MarqueeLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
