#include "MarqueeLabel.h"

#include <QPainter>

#include <cmath>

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
    m_picture = QPixmap();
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
    if (m_caption.isEmpty())
        return;
    // The caption is laid out and drawn once into a picture; a frame only copies the part
    // of it that shows, so a long news caption costs no more than a short one.
    const QColor colour = palette().color(QPalette::WindowText);
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_pictureColour != colour || m_pictureHeight != height() ||
        m_pictureFont != font() || m_pictureRatio != ratio) {
        const QFontMetricsF metrics(font());
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_caption))) + 2;
        m_picture = QPixmap(std::max(1, int(textWidth * ratio)), std::max(1, int(height() * ratio)));
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter text(&m_picture);
        text.setRenderHint(QPainter::TextAntialiasing);
        text.setFont(font());
        text.setPen(colour);
        text.drawText(QPointF(0, (height() + metrics.ascent() - metrics.descent()) / 2.0), m_caption);
        m_pictureColour = colour;
        m_pictureHeight = height();
        m_pictureFont = font();
        m_pictureRatio = ratio;
    }
    const double textWidth = m_picture.width() / ratio;
    const double travel = width() + textWidth;
    const double speed = std::max(1.0, m_heightsPerSecond * height() * 0.6);
    const double offset = std::fmod(m_clock.elapsed() / 1000.0 * speed, travel);
    painter.drawPixmap(QPointF(width() - offset, 0), m_picture);
}

void MarqueeLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
