#pragma once

#include "CallOperations.h"
#include "CallPanelRotation.h"
#include "GridLayout.h"
#include "ScaledPlacement.h"
#include "StationLife.h"
#include "StationTimings.h"
#include "WebRefreshRule.h"
#include "files/FileTimes.h"
#include "gui/ActiveWindow.h"
#include "settings/SettingKeys.h"
#include "settings/Settings.h"

#include <QHash>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class MarqueeLabel;
class PictureLabel;
class QLabel;

// The number display the customers look at: the called numbers in a grid of 60 places,
// the latest calls flashing in large digits with their counter, the waiting time or the
// number of people waiting, a clock, the shop name and two messages. It applies handed-over
// operation codes every two seconds and refreshes itself whenever the day list changes.
class Rudodo_Display : public QWidget
{
    Q_OBJECT
public:
    Rudodo_Display(StationServices services, StationTimings timings, QWidget *parent = nullptr);

    // The frame was resized: the clock is drawn afresh at its next tick.
    void clearClock();

    // For tests and the frame: what the screen shows.
    QString gridText(int place) const;
    bool isCallPanelShown() const;
    QString callPanelPictures() const; // picture names of the number and counter places
    QString waitingPictures() const;   // picture names of the visible waiting panel

signals:
    void closed();
    // The shop name was clicked: the settings dialog is wanted.
    void settingsRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildScreen();
    void loadPictures();
    QPixmap picture(const QString &name) const;
    void setPlaces(PictureLabel *const *places, int count, const QString *names);

    void listTick();
    void finishListTick();
    void clockTick();
    void foregroundTick();
    void refresh(const QString &listPath);
    void updateWaitingPanels();
    void drawWaitingTime(long long minutes);
    void showCallPanel(bool shown);
    void drawCallPanel(const RecentCall &call);
    void keepMaximised();

    StationServices m_services;
    StationTimings m_timings;
    Settings m_settings;
    CallOperations m_operations;
    CallPanelRotation m_rotation;
    ScaledPlacement m_placement;
    QHash<QString, QPixmap> m_pictures;

    QTimer m_listTimer;
    QTimer m_clockTimer;
    QTimer m_foregroundTimer;
    bool m_inListTick = false;
    bool m_closed = false;

    QLabel *m_shopName = nullptr;
    QLabel *m_hour = nullptr;
    QLabel *m_colon = nullptr;
    QLabel *m_minute = nullptr;
    std::array<QLabel *, kGridPlaces> m_grid{};
    std::array<PictureLabel *, 3> m_callDigits{};
    std::array<PictureLabel *, 2> m_counterDigits{};
    std::array<PictureLabel *, 2> m_callTitles{};
    QLabel *m_callText = nullptr;
    std::array<PictureLabel *, 3> m_timeDigits{};
    std::array<PictureLabel *, 2> m_timeTitles{};
    QLabel *m_timeText = nullptr;
    std::array<PictureLabel *, 3> m_countDigits{};
    PictureLabel *m_countTitle = nullptr;
    QLabel *m_countText = nullptr;
    QLabel *m_fixedMessage = nullptr;
    MarqueeLabel *m_messageLine = nullptr;

    FileStamp m_listStamp;
    int m_waitingAverage = 0;
    int m_ownWaiting = 0; // tickets waiting in the station's own list, at the last refresh
    bool m_callPanelShown = false;
    bool m_callTextWanted = false;
    WebRefreshRule m_webRefresh;
    QString m_lastWaitingTimeText;
    QString m_lastWaitingCountText;
    ForeignActivation m_foreignActivation{kStationCaption};
};
