#pragma once

#include <QString>

#include <memory>

class FileLock;

// The installation folder: the folder that holds the running program's executable,
// symbolic links resolved. rudodo.ini, the day lists and the exchange files live there.
QString InstallationFolderOfExecutable();

// The command line as one text, the way the programs examine it: the arguments after the
// program name joined by single blanks.
QString CommandLineText(int argc, char **argv);

// Starts a program of the installation folder with one switch, not waited for;
// failures are ignored.
void LaunchProgram(const QString &installationFolder, const QString &program, const QString &switchText);

// Lets the Windows font names the system uses ("ＭＳ ゴシック", "Arial Black", …) reach
// real fonts through the alias file installed with the programs. Call before the
// application object is created; an explicit FONTCONFIG_FILE is left alone.
void UseInstalledFontAliases(const QString &installationFolder);

// Qt's own event dispatcher instead of GLib's: it costs less per wake-up, and the programs
// use no GLib sources (the display wakes sixty times a second while its bands run). Call
// before the application object is created; an explicit QT_NO_GLIB is left alone.
void PreferQtEventDispatcher();

// Every text of Qt's own (standard buttons, the folder chooser, edit menus) in Japanese:
// Qt's translation "qtbase_ja" and a Japanese default locale. Call once the application
// object exists. Without the translation installed, the texts stay as they are.
void UseJapaneseQtTexts();

// Without a display nobody can answer a message box: the run is unattended.
bool RunsWithoutDisplay();

// What a program says when its single-instance lock file cannot be made in the
// installation folder (read-only, full disk): Japanese for the screen, with the folder.
QString LockFileMissingMessage(const QString &installationFolder);

// One running copy per program and installation folder: an advisory lock on a lock file
// in the installation folder, held for the life of the process and released by the
// kernel when it dies. The lock file also advertises the program's window title.
class SingleInstance
{
public:
    SingleInstance(const QString &installationFolder, const QString &program);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another copy holds the lock, or when the lock file cannot be made.
    bool isFirst() const;
    // The lock file cannot be made (a read-only installation folder, a full disk): that
    // is not "another copy runs", and the program says so rather than ending silently.
    bool lockFileMissing() const;

    // Records the title of the program's window, for FindWindowByTitle.
    void advertiseTitle(const QString &title);

private:
    std::unique_ptr<FileLock> m_lock;
};

// True while `program` of the installation folder runs (holds its single-instance lock).
bool IsProgramRunning(const QString &installationFolder, const QString &program);

// True when a running program of the installation folder advertises a title that
// contains `text` (case counts). An empty title never matches.
bool FindWindowByTitle(const QString &installationFolder, const QString &text);
