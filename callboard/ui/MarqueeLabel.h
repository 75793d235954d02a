#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// A line of text that scrolls smoothly from right to left, over and over: the message
// bands of the station. Double-clicking it is reported.
class MarqueeLabel : public QWidget
{
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    // Starts the text again from the right edge.
    void restartAnimation();

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_caption;
    // The caption drawn once, with what it was drawn for.
    QPixmap m_picture;
    QColor m_pictureColour;
    QFont m_pictureFont;
    int m_pictureHeight = 0;
    qreal m_pictureRatio = 0;
    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    double m_heightsPerSecond = 2.5; // scrolling speed, in line heights per second
};
