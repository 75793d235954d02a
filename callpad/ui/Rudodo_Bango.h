#pragma once

#include "KeypadEntry.h"
#include "files/FileTimes.h"
#include "gui/ActiveWindow.h"
#include "settings/Settings.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class MessagePrompt;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class ScannerInput;

// The keypad window "番号管理": staff call, complete and delete numbers, one at a time or
// as a range, and see the board of waiting and called numbers. Every operation becomes an
// operation code in "hkcode.tmp", which the station applies.
class Rudodo_Bango : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        QString installationFolder;
        MessagePrompt *prompt = nullptr;
        std::function<void(const QString &wavePath)> playSound;
    };
    explicit Rudodo_Bango(Services services, QWidget *parent = nullptr);

    static const QString kTitle;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildWindow();
    void showEntry();
    void askAndRemove();
    // A code handed over while no station runs waits for the station's next start: staff
    // are told once for the codes of one press (a range run hands over many), when the
    // press has been shown.
    void handOver(const QString &code);
    void refreshTick();
    // Sets or clears the keypad's bit of "FORM".
    void changeFormBit(bool set);
    void rebuildBoard();
    void loadWaitingTime();
    void waitingTimeChosen(int index);

    Services m_services;
    Settings m_settings;
    ScannerInput *m_scanner = nullptr; // set up before any button can be pressed
    KeypadEntry m_entry;
    QTimer m_refreshTimer;
    FileStamp m_listStamp;
    ForeignActivation m_foreignActivation{kTitle};
    bool m_stationReminderDue = false;

    QLabel *m_number = nullptr;
    QStackedWidget *m_numberOrRange = nullptr;
    std::array<QLabel *, 2> m_rangeFields{};
    std::array<QLabel *, 2> m_rangeWords{}; // "～" and "番"
    QPushButton *m_modeButton = nullptr;
    QWidget *m_waitingRow = nullptr;
    QComboBox *m_waitingTime = nullptr;
    std::array<QLabel *, 60> m_board{};
};
