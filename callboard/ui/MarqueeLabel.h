#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <memory>

class ServerScroller;

// A line of text that scrolls smoothly from right to left, over and over: the message
// bands of the station. Double-clicking it is reported.
class MarqueeLabel : public QWidget
{
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    ~MarqueeLabel() override;

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    // Starts the text again from the right edge.
    void restartAnimation();

    // Whether the band moves, that is, whether it wants frames.
    bool isMoving() const;
    // A frame of the animation: repaints the band when its text has moved by a pixel.
    void advance();

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int currentOffset() const;
    void preparePicture();
    void placeScroller();

    QString m_caption;
    // The caption drawn once on the band's background.
    QPixmap m_picture;
    qreal m_pictureRatio = 0;
    QElapsedTimer m_clock;
    int m_paintedOffset = -1;
    // Where the window system can move the text itself, it does (none: the band paints).
    std::unique_ptr<ServerScroller> m_scroller;
    bool m_scrollerTried = false;
    double m_heightsPerSecond = 2.5; // scrolling speed, in line heights per second
};
