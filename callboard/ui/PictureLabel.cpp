/*
 * Keeps one pixmap and its name, and paints it centred at the largest proportional size that fits.
 */
#include "PictureLabel.h"

#include <QPainter>

void PictureLabel::setPicture(const QPixmap &picture, const QString &name)
{
    // Copies of one pixmap share a cache key, so setting the shown picture again neither repaints
    // nor renames.
    if (picture.cacheKey() == m_picture.cacheKey())
        return; // the same picture: nothing to draw again
    m_picture = picture;
    m_name = picture.isNull() ? QString() : name;
    update();
}

void PictureLabel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, m_picture);
}
