#include "MarqueeLabel.h"

#include "gui/ServerScroller.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <cmath>

// One frame clock for every band of the program: all bands move in the same frame, so the
// window is repainted once per frame however many bands it shows, and nothing wakes the
// program while no band moves.
class MarqueeClock : public QObject
{
public:
    static MarqueeClock &instance()
    {
        static auto *clock = new MarqueeClock;
        return *clock;
    }
    void add(MarqueeLabel *band)
    {
        if (!m_bands.contains(band))
            m_bands.append(band);
        reconsider();
    }
    void remove(MarqueeLabel *band)
    {
        m_bands.removeAll(band);
        reconsider();
    }
    // Starts or stops the frames as the bands need them.
    void reconsider()
    {
        const bool wanted = std::any_of(m_bands.cbegin(), m_bands.cend(),
                                        [](const MarqueeLabel *band) { return band->isMoving(); });
        if (wanted && !m_timer.isActive()) {
            const QScreen *screen = QGuiApplication::primaryScreen();
            const qreal refresh = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
            m_timer.start(std::max(1, int(std::lround(1000 / refresh))));
        } else if (!wanted && m_timer.isActive()) {
            m_timer.stop();
        }
    }

private:
    MarqueeClock()
    {
        m_timer.setTimerType(Qt::PreciseTimer); // even steps: an uneven frame shows as a jerk
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (MarqueeLabel *band : std::as_const(m_bands))
                if (band->isMoving())
                    band->advance();
        });
    }
    QList<MarqueeLabel *> m_bands;
    QTimer m_timer;
};

MarqueeLabel::MarqueeLabel(QWidget *parent) : QWidget(parent)
{
    // The band paints every pixel of itself: nothing behind it is repainted for a frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();
}

MarqueeLabel::~MarqueeLabel()
{
    MarqueeClock::instance().remove(this);
}

void MarqueeLabel::placeScroller()
{
    if (!m_scroller)
        return;
    const qreal ratio = devicePixelRatioF();
    const QRect place(mapTo(window(), QPoint()), size());
    m_scroller->setGeometry(QRect((place.topLeft() * ratio), place.size() * ratio));
}

void MarqueeLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().height() != event->oldSize().height())
        m_picture = QPixmap();
    placeScroller();
}

void MarqueeLabel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeScroller();
}

bool MarqueeLabel::eventFilter(QObject *watched, QEvent *event)
{
    // A parent that moves or changes size moves the band within the window.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeScroller();
    return QWidget::eventFilter(watched, event);
}

void MarqueeLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_picture = QPixmap();
    m_paintedOffset = -1;
    if (m_scroller)
        m_scroller->setVisible(isVisible() && !m_caption.isEmpty());
    update();
    MarqueeClock::instance().reconsider();
}

void MarqueeLabel::restartAnimation()
{
    m_clock.restart();
    m_paintedOffset = -1;
    update();
}

bool MarqueeLabel::isMoving() const
{
    return isVisible() && !m_caption.isEmpty() && width() > 0;
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_scrollerTried) {
        m_scrollerTried = true;
        m_scroller = ServerScroller::create(window());
        for (QWidget *parent = parentWidget(); m_scroller && parent; parent = parent->parentWidget())
            parent->installEventFilter(this);
    }
    if (m_scroller) {
        m_picture = QPixmap(); // sent to the server with the next frame
        placeScroller();
        m_scroller->setVisible(!m_caption.isEmpty());
    }
    MarqueeClock::instance().add(this);
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_scroller)
        m_scroller->setVisible(false);
    MarqueeClock::instance().reconsider();
}

void MarqueeLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        m_picture = QPixmap();
        update();
    }
    QWidget::changeEvent(event);
}

int MarqueeLabel::currentOffset() const
{
    const qreal ratio = m_pictureRatio > 0 ? m_pictureRatio : devicePixelRatioF();
    const double textWidth = m_picture.isNull() ? 0 : m_picture.width() / ratio;
    const double travel = std::max(1.0, width() + textWidth);
    const double speed = std::max(1.0, m_heightsPerSecond * height() * 0.6);
    return int(std::fmod(m_clock.elapsed() / 1000.0 * speed, travel));
}

void MarqueeLabel::advance()
{
    // Only a whole pixel of movement is worth a frame.
    if (m_scroller) {
        preparePicture();
        if (m_scroller) {
            m_paintedOffset = currentOffset();
            m_scroller->moveTextTo(int((width() - m_paintedOffset) * devicePixelRatioF()));
            return;
        }
    }
    const int offset = currentOffset();
    if (offset == m_paintedOffset)
        return;
    m_paintedOffset = offset;
    update();
}

void MarqueeLabel::preparePicture()
{
    // Dropped whenever what it was drawn for changes (caption, font, colours, height).
    if (!m_picture.isNull())
        return;
    const QColor colour = palette().color(QPalette::WindowText);
    const QColor background = palette().color(backgroundRole());
    const qreal ratio = devicePixelRatioF();
    // The caption is laid out and drawn once, on the band's own background, so that a frame
    // is a plain copy of the part that shows: a long news caption costs no more than a short one.
    const QFontMetricsF metrics(font());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_caption))) + 2;
    QImage image(std::max(1, int(textWidth * ratio)), std::max(1, int(height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    {
        QPainter text(&image);
        text.setRenderHint(QPainter::TextAntialiasing);
        text.setFont(font());
        text.setPen(colour);
        text.drawText(QPointF(0, (height() + metrics.ascent() - metrics.descent()) / 2.0), m_caption);
    }
    m_picture = QPixmap::fromImage(image);
    if (m_scroller && !m_scroller->setPicture(image, background))
        m_scroller.reset(); // too wide for the server: the band paints itself
    m_pictureRatio = ratio;
}

void MarqueeLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor background = palette().color(backgroundRole());
    if (m_caption.isEmpty()) {
        painter.fillRect(event->rect(), background);
        return;
    }
    if (m_picture.isNull() || m_paintedOffset < 0)
        m_paintedOffset = currentOffset();
    preparePicture();
    const int left = width() - m_paintedOffset;
    const int textWidth = int(m_picture.width() / m_pictureRatio);
    // Background left and right of the text, the text itself copied.
    if (left > 0)
        painter.fillRect(QRect(0, 0, left, height()), background);
    if (left + textWidth < width())
        painter.fillRect(QRect(left + textWidth, 0, width() - left - textWidth, height()), background);
    painter.drawPixmap(QPoint(left, 0), m_picture);
}

void MarqueeLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
