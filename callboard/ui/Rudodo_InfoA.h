#pragma once

#include "SettingsForm.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>

class MessagePrompt;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TicketPage;

// What the settings dialog needs from outside, so that tests can stand in for it.
struct SettingsDialogServices
{
    QString installationFolder;
    MessagePrompt *prompt = nullptr;
    // Starts a program of the installation folder with one switch, not waited for.
    std::function<void(const QString &program, const QString &switchText)> launch;
    // Opens a page with the desktop's open action.
    std::function<void(const QUrl &page)> openPage;
    // Whether the notifier runs (its window title is advertised).
    std::function<bool()> notifierRunning;
    // The modal dialogs opened from here.
    std::function<void(QWidget *owner)> linkWithTicketMachine;
    std::function<void(QWidget *owner)> showFirstUseNotice;
    std::function<void(QWidget *owner)> editMailPorts;
    // The computer can be powered off when the station ends.
    bool powerOffOffered = false;

    static SettingsDialogServices forInstallation(const QString &installationFolder, MessagePrompt &prompt);
};

// "発券情報の設定": the station's settings on three pages (the screen, the web page, the kiosk). OK writes
// them, Cancel writes nothing; the web account is written by its connection test, the ticket machine's folder
// by the connection dialog.
class Rudodo_InfoA : public QDialog
{
    Q_OBJECT
public:
    explicit Rudodo_InfoA(SettingsDialogServices services, QWidget *parent = nullptr);
    ~Rudodo_InfoA() override;

    bool isWebTestRunning() const { return m_testTimer.isActive(); }

    static const QString kCaption;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildScreenPage();
    QWidget *buildWebPage();
    void showPage(int page);
    void loadForm();
    void applyWebServiceState();
    SettingsForm formFromControls() const;
    void store();
    void done(int result) override;

    void startWebTest();
    void webTestTick();
    void linkWithTicketMachine();
    void openHelp(const QString &section);
    // A window of another program opened from the dialog (the help page, the card printer)
    // must not come up behind it: the dialog leaves the top until staff come back to it.
    void leaveTheTopFor(const std::function<void()> &opening);
    void setBusy(bool busy);

    SettingsDialogServices m_services;
    QString m_settings;
    SettingsForm m_form;
    int m_busyCursors = 0;

    std::array<QPushButton *, 3> m_pageButtons{};
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    QLineEdit *m_shopName = nullptr;
    std::array<QRadioButton *, 6> m_colours{};
    std::array<QRadioButton *, 3> m_screens{};
    QCheckBox *m_keypad = nullptr;
    QCheckBox *m_frameButtons = nullptr;
    QLineEdit *m_bandMessage = nullptr;
    QCheckBox *m_news = nullptr;
    QLineEdit *m_scrollingMessage = nullptr;
    QLineEdit *m_fixedMessage = nullptr;
    QCheckBox *m_waitingTime = nullptr;
    QComboBox *m_minutes = nullptr;
    QCheckBox *m_waitingCount = nullptr;
    QCheckBox *m_voice = nullptr;
    QCheckBox *m_descending = nullptr;
    QCheckBox *m_powerOff = nullptr;
    QComboBox *m_callSeconds = nullptr;

    QLineEdit *m_webAccount = nullptr;
    QLineEdit *m_webAccountCode = nullptr;
    QPushButton *m_webTest = nullptr;
    std::array<QLineEdit *, 6> m_pageTexts{};
    QList<QWidget *> m_pageTextWidgets; // the fields and their captions

    TicketPage *m_ticketPage = nullptr;

    QTimer m_testTimer;
};
