#pragma once

#include "Announcer.h"

#include <QWidget>

// voicer's window: never shown, it only carries the announcer and its timer.
class TalkForm : public QWidget
{
    Q_OBJECT
public:
    explicit TalkForm(const QString &installationFolder);
    Announcer &announcer() { return m_announcer; }

private:
    Announcer m_announcer;
};
