#pragma once

#include "TicketIssue.h"
#include "TicketLayout.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Clock;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TicketPrinter;

// The kiosk: the shop's name, the waiting figures, one large "発券" button. A press (or
// Enter, or the space bar: hardware buttons act as keyboards) issues a ticket; its number
// stays large on the screen for a few seconds. Customers cannot leave it: staff open their
// panel with Ctrl+Alt+K and their PIN, to end the kiosk or print the last ticket again.
class KioskWindow : public QWidget
{
    Q_OBJECT
public:
    KioskWindow(QString installationFolder, const Clock &clock, std::function<quint32()> random,
                QWidget *parent = nullptr);
    ~KioskWindow() override;

    static const QString kCaption;
    static constexpr int kRepeatPressMs = 1000; // a second press within this is the same tap
    static constexpr int kNumberShownMs = 6000;

    // Shows the window as the settings ask (full screen or framed).
    void showAsSet();

    // The number shown after the last issue ("" while none is shown), for tests.
    QString shownNumber() const;
    QString noticeText() const;
    bool printerIdle() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    void issue();
    void refresh();
    void showIssued(const IssuedTicket &ticket);
    void printTicket(const IssuedTicket &ticket, const TicketerSettings &settings);
    void showNotice(const QString &notice);
    void openStaffPanel();
    void checkPin();
    void closeStaffPanel();
    void applyFonts();

    QString m_folder;
    const Clock &m_clock;
    std::function<quint32()> m_random;
    TicketPrinter *m_printer = nullptr;

    QLabel *m_shopName = nullptr;
    QLabel *m_figures = nullptr;
    QPushButton *m_issueButton = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_nextIssueButton = nullptr;
    QLabel *m_stopped = nullptr;
    QLabel *m_notice = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_issuedNumber = nullptr;
    QLabel *m_issuedText = nullptr;
    QWidget *m_staffPanel = nullptr;
    QLineEdit *m_pin = nullptr;
    QLabel *m_pinMessage = nullptr;
    QWidget *m_staffActions = nullptr;

    QElapsedTimer m_sinceLastPress;
    QTimer m_numberShown;
    QTimer m_refresh;
    QTimer m_staffIdle;
    QString m_settingsNotice;
    QString m_printNotice;
    std::optional<IssuedTicket> m_lastTicket;
    bool m_leaving = false;
};
