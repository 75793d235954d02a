/*
 * Runs cmake --install from the build folder into a test folder, and builds the environment for
 * programs that the tests start.
 */
#include "TestInstallation.h"

#include <QProcess>

bool InstallProgramsInto(const QString &folder, QString *error)
{
    QProcess install;
    install.start(QStringLiteral("cmake"), {"--install", RUDODO_BUILD_DIR, "--prefix", folder});
    // A run that is still going after a minute, fails to start or exits nonzero counts as a
    // failure. On success `error` is left untouched.
    if (!install.waitForFinished(60000) || install.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("cmake --install failed: ") +
                     QString::fromLocal8Bit(install.readAllStandardError());
        return false;
    }
    return true;
}

QProcessEnvironment ProgramEnvironment(const QString &captureFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!captureFile.isEmpty()) {
        environment.insert(QStringLiteral("ALSA_CONFIG_PATH"),
                           QStringLiteral("/usr/share/alsa/alsa.conf:" RUDODO_CAPTURE_CONFIG));
        environment.insert(QStringLiteral("ALSA_CAPTURE_FILE"), captureFile);
    }
    return environment;
}
