#pragma once

#include <QPixmap>
#include <QWidget>

// A picture that fills its place, scaled smoothly and keeping its proportions.
// An empty picture shows nothing.
class PictureLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PictureLabel(QWidget *parent = nullptr) : QWidget(parent) {}

    // `name` says which picture it is (tests read it back).
    void setPicture(const QPixmap &picture, const QString &name);
    const QString &pictureName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QString m_name;
};
