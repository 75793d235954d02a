#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Lays out a complete installation folder (programs and data) in `folder`, as
// `cmake --install` does; false with the reason in `error` when that failed.
bool InstallProgramsInto(const QString &folder, QString *error);

// The fixture of a test that starts the programs: a temporary installation folder with the
// programs and their data installed. The test's set-up checks installed().
class TestInstallationFolder
{
public:
    TestInstallationFolder() : m_installed(InstallProgramsInto(m_folder.path(), &m_error)) {}

    bool installed() const { return m_installed; }
    const QString &error() const { return m_error; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QString m_error;
    bool m_installed;
};

// The environment for a program started by a test: offscreen windows, and sound captured
// into `captureFile` (a WAV file) when one is given.
QProcessEnvironment ProgramEnvironment(const QString &captureFile = QString());
