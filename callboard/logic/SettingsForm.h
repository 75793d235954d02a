#pragma once

#include "settings/IniRedWrt.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

// What the settings dialog ("発券情報の設定") shows and keeps, apart from its widgets: the
// values loaded from the settings file with the dialog's load rules, the rules that tie
// controls together, and the keys its OK writes with their normalisations.
struct SettingsForm
{
    // Screen page.
    QString shopName;          // "USER NAME"
    int shopColour = 3;        // "SHOP COLOR", 1 to 6
    int screen = 0;            // "M_ANNAI": 0 primary, 1 and 2 the further screens
    bool keypad = false;       // "K_ANNAI"
    bool frameButtons = false; // "TOUCH IMAGE"
    QString bandMessage;       // "MSSG 1" of the display section
    bool news = false;
    QString scrollingMessage;  // "MSSG 2"
    QString fixedMessage;      // "MSSG 3"
    bool waitingTime = false;  // "MACHI" bit 1
    bool waitingCount = false; // "MACHI" bit 2
    bool fixedMinutes = false; // "MACHI TIME" 1: minutes per person, else the average of waits
    QString minutesPerPerson = QStringLiteral(" 10"); // "TIME CALC"
    bool voice = false;                               // "TALK SELECT"
    bool descending = false;                          // "NUMB"
    bool powerOffOffered = false;                     // the computer can be powered off from here
    bool powerOff = false;                            // "S_DOWN"
    QString callSeconds = QStringLiteral("  3");      // "CALL TIME"

    // Web page.
    QString webAccount;               // "FTP USER"
    QString webAccountCode;           // "FTP CODE"
    std::array<QString, 6> pageTexts; // "FTP MSSG0" to "FTP MSSG5"

    // Ticket page ("発券機"): the ticket keys the dialog used to carry untouched, and the
    // ticket issuer's own keys of "[TICKETER]". Texts of the issuer's own keys are kept as
    // loaded until staff choose another value, so that OK writes none of them unasked.
    QString firstNumber = QStringLiteral("1"); // "FIRST NO", 1 to 999
    bool restartEachDay = false;               // "FIRST CLEA"
    int copies = 2;                            // "PAGE", 1 to 4
    bool barcode = false;                      // "BAR CODE"
    bool cardPaper = false;                    // "CARD PRINTER"
    bool mailQr = false;                       // "QR MSSG"
    std::array<QString, 6> ticketTexts;        // "MSSG 1" to "MSSG 6" of the ticket section
    QString kioskMode;                         // "MODE": "kiosk" or "window"
    QString output;                            // "OUTPUT": "cups", "escpos" or "none"
    QString printer;                           // "PRINTER"
    QString device;                            // "DEVICE"
    QString paper;                             // "PAPER": "58" or "80"
    QString pin;                               // "PIN"
    bool webQr = false;                        // "WEB QR"

    // What enables parts of the form.
    bool webServiceSet = false;  // "DOMAIN" of the web section: a web test has succeeded
    bool linked = false;         // "HOST": the station follows a ticket machine
    bool ownIssuer = false;      // the installation has a ticket kiosk of its own (ticketer)
    bool mailServiceSet = false; // "DOMAIN" of the mail section: the registration QR code can be asked for

    // A waiting count to show: a linked ticket machine's, or that of the station's own list
    // filled by its own kiosk.
    bool waitingCountOffered() const { return linked || ownIssuer; }
    // The two waiting displays exclude each other; the count needs a ticket machine.
    void setWaitingTime(bool ticked);
    void setWaitingCount(bool ticked);
    // After the connection dialog: without a ticket machine the count is cleared.
    void setLinked(bool linkedNow);

    // Every key as it was read when the form was loaded ("section\nkey" → value); the
    // carried keys are written back from these.
    QHash<QString, QString> loaded;
    QString loadedValue(const SettingKey &key) const;
};

// The values the ticket page offers for "MODE", "OUTPUT" and "PAPER", the first the default.
extern const QStringList kKioskModes;
extern const QStringList kTicketOutputs;
extern const QStringList kTicketPapers;

// The items of the dialog's two lists.
extern const QStringList kMinutesPerPersonItems;
extern const QStringList kCallSecondsItems;

// Reads every key of the form with the load rules; `ownIssuer`: the installation holds
// the ticket kiosk.
SettingsForm LoadSettingsForm(const QString &settingsPath, bool powerOffOffered, bool ownIssuer = false);

// The keys that OK writes, normalised, in the order of the dialog's pages. Keys whose
// value is what the form loaded are left out, so that OK on an unchanged form leaves the
// file as it is and does not put back an older value that another program wrote meanwhile.
QList<SettingEntry> SettingsToStore(const SettingsForm &form);

// The web account as the connection test stores it (trimmed), before it checks it.
QList<SettingEntry> WebAccountToStore(const QString &account, const QString &code);

// The connection test's check of the account as typed: a name, and an ID of eight
// characters whose text begins with "20".
bool IsWebAccountAcceptable(const QString &account, const QString &code);
