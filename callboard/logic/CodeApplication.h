#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Applies operation code lines, one after the other, to the loaded text of the day list.
// Only the records of the line's number change; every other byte of the text stays.
class CodeApplication
{
public:
    // `now` is the time of the batch as "hh:nn:ss".
    CodeApplication(QByteArray listText, QString now);

    void apply(const QString &line);

    const QByteArray &text() const { return m_text; }
    // The numbers called by the applied lines, in order, each once.
    const QStringList &calledNumbers() const { return m_called; }

private:
    void announce(const QString &number);

    QByteArray m_text;
    QString m_now;
    QStringList m_called;
};
