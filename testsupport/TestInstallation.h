#pragma once

#include <QProcessEnvironment>
#include <QString>

// Lays out a complete installation folder (programs and data) in `folder`, as
// `cmake --install` does; false with the reason in `error` when that failed.
bool InstallProgramsInto(const QString &folder, QString *error);

// The environment for a program started by a test: offscreen windows, and sound captured
// into `captureFile` (a WAV file) when one is given.
QProcessEnvironment ProgramEnvironment(const QString &captureFile = QString());
