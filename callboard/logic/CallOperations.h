#pragma once

#include <QString>
#include <QTime>

#include <functional>

// What the call operations need from the station around them. Tests hand in their own
// clock, launcher and sound.
struct StationServices
{
    QString installationFolder;
    std::function<QTime()> now;
    // Starts a program of the installation folder with one switch, not waited for.
    std::function<void(const QString &program, const QString &switchText)> launch;
    // Starts a ".wav" file playing and returns at once.
    std::function<void(const QString &wavePath)> playSound;

    // The real clock, launcher and sound card.
    static StationServices forInstallation(const QString &installationFolder);
};

// Applies the operation codes that the keypad and the scanner hand over in "hkcode.tmp"
// to today's reception list, and gives the announcement of the calls it made.
class CallOperations
{
public:
    explicit CallOperations(StationServices services);

    enum class BatchResult {
        NothingPending,  // no codes wait
        LockedOut,       // "SLOCK" or "PLOCK" held: the codes wait for the next tick
        ListUnavailable, // no day key, or the list cannot be read or stored: the codes wait
        Applied,         // the codes are in the list; the web page should be rebuilt soon
    };

    // Takes the waiting codes (a batch left by an earlier failed pass first), applies them
    // under "MLOCK" and stores the list. Calls are announced by writing talk requests
    // (voice on) and setting "CALL SOUND"; the sound itself comes with announcePendingCall.
    BatchResult applyPendingOperations();

    // When "CALL SOUND" is set: clears it and starts voicer (voice on) or the chime.
    void announcePendingCall();

private:
    QString settingsPath() const;

    StationServices m_services;
};
