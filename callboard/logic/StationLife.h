#pragma once

#include "CallOperations.h"
#include "settings/Settings.h"

#include <QDate>
#include <QString>

#include <functional>

class MessagePrompt;

// The station's caption: its frame's title and the title of its messages.
extern const QString kStationCaption;

// What the start and end work need around them. Tests hand in their own.
struct StationLifeServices
{
    StationServices station;
    MessagePrompt *prompt = nullptr;
    // Run the modal wait-for-network and connection dialogs.
    std::function<void()> waitForHost;
    std::function<void()> chooseHost;
    // Runs the settings dialog on its own (before the frame is up).
    std::function<void()> openSettings;
    std::function<QDate()> today;
};

// The station's start and end work, apart from its windows: the settings-only start, the
// first run, the ticket machine's folder, the keys reset at start, the day key, the
// clean-up, the keypad; at the end the closing page, the leftovers and the power-off
// question. Questions go through the prompt.
class StationLife
{
public:
    explicit StationLife(StationLifeServices services);

    enum class Start {
        Settled,      // the windows open; hostFolder() is the ticket machine's folder ("" alone)
        SettingsOnly, // "-INIT": the settings dialog ran, the station ends
        NoHost,       // the ticket machine's folder was not found or not chosen: it ends
    };
    // The work before the windows open.
    Start start(const QString &commandLine);
    const QString &hostFolder() const { return m_hostFolder; }

    // The work at the end, once the display has closed; answers whether the computer is to
    // be powered off. A program stopped by a signal asks nothing and powers nothing off.
    bool end(bool endingBySignal);

    // Stores a key of the station's; one that cannot be stored is said on stderr and tried
    // again at its next use.
    void store(const SettingKey &key, const QString &value) const;

private:
    bool connectToHost();
    void inform(const QString &text, const QString &title = kStationCaption) const;

    StationLifeServices m_services;
    QString m_folder;
    Settings m_settings;
    QString m_hostFolder;
};
