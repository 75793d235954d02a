#pragma once

#include "Announcer.h"

#include <QObject>

// voicer's form: no window, only the announcer, which ends the program when it is done.
class TalkForm : public QObject
{
    Q_OBJECT
public:
    explicit TalkForm(const QString &installationFolder);
    Announcer &announcer() { return m_announcer; }

private:
    Announcer m_announcer;
};
