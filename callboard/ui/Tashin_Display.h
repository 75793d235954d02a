#pragma once

#include "CallOperations.h"
#include "HandheldExchange.h"
#include "HostFollower.h"
#include "NewsBand.h"
#include "StationLife.h"
#include "StationTimings.h"
#include "settings/SettingKeys.h"
#include "settings/Settings.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>

class MarqueeLabel;
class MessagePrompt;
class QMdiArea;
class QMdiSubWindow;
class Rudodo_Display;

// What the station frame needs from outside, so that tests can stand in for it.
struct FrameServices
{
    StationServices station;
    MessagePrompt *prompt = nullptr;
    // Runs the modal wait-for-network and connection dialogs.
    std::function<void()> waitForHost;
    std::function<void()> chooseHost;
    // Runs the modal settings dialog over `owner` (none: on its own).
    std::function<void(QWidget *owner)> openSettings;
    // Today's date for the day key.
    std::function<QDate()> today;
    // How often the frame and the display look at things.
    StationTimings timings;
};

// The station's main frame: the number display inside, the message band along its edge,
// the exit-request, merge and ticker timers, and the start and end of the station.
class Tashin_Display : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tashin_Display(FrameServices services);

    // Runs the start sequence; false when the station ends without work (settings only,
    // no connection), in which case the frame is not shown.
    bool startUp(const QString &commandLine);

    Rudodo_Display *display() const { return m_display; }
    MarqueeLabel *band() const { return m_band; }
    // After the end: the user agreed to shut the computer down.
    bool powerOffRequested() const { return m_powerOffRequested; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOnScreen();
    void exitTick();
    void mergeTick();
    void newsTick();

    FrameServices m_services;
    QString m_folder;
    Settings m_settings;
    StationLife m_life;
    HandheldExchange m_handheld;
    HostFollower m_hostFollower;
    NewsBand m_news;
    QMdiArea *m_area = nullptr;
    QMdiSubWindow *m_displayWindow = nullptr;
    Rudodo_Display *m_display = nullptr;
    MarqueeLabel *m_band = nullptr;
    QTimer m_exitTimer;
    QTimer m_mergeTimer;
    QTimer m_tickerTimer;
    bool m_endingWithoutWork = false;
    bool m_inExitTick = false;
    bool m_powerOffRequested = false;
};
