/*
 * Start-up helpers shared by the programs. Single-instance checking rests on a lock file
 * ".<program>.lock" in the installation folder. SingleInstance holds that file exclusively and
 * writes the process id and window title into it, while IsProgramRunning and FindWindowByTitle
 * probe it from other processes with non-blocking shared locks. The remaining functions read or
 * set the environment and Qt state just before or just after the application object is created.
 */
#include "platform/ProgramStart.h"

#include "files/FileLock.h"
#include "files/PathResolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QTranslator>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");

QString lockPathOf(const QString &installationFolder, const QString &program)
{
    // Example: program "station" gives "<folder>/.station.lock"; the leading dot hides the file.
    return JoinPath(installationFolder, u'.' + program + kLockSuffix);
}

} // namespace

QString InstallationFolderOfExecutable()
{
    // /proc/self/exe names the running executable, and canonicalFilePath follows links, so a
    // program started through a link still finds its real folder.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString CommandLineText(int argc, char **argv)
{
    QStringList arguments;
    // argv[0] is skipped and each argument is decoded in the local 8-bit encoding; "prog -a b"
    // gives "-a b".
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments.join(u' ');
}

void LaunchProgram(const QString &installationFolder, const QString &program, const QString &switchText)
{
    // The started program gets the installation folder as its working directory.
    QProcess::startDetached(JoinPath(installationFolder, program), {switchText}, installationFolder);
}

void UseInstalledFontAliases(const QString &installationFolder)
{
    const QString aliases = JoinPath(installationFolder, QStringLiteral("fonts/fonts.conf"));
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") && QFileInfo::exists(aliases))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(aliases));
}

SingleInstance::SingleInstance(const QString &installationFolder, const QString &program)
    : m_lock(
          std::make_unique<FileLock>(lockPathOf(installationFolder, program), FileLock::Mode::Exclusive, 0))
{
    // Writes the process id with an empty title straight away, so the file shows its holder before
    // any window title exists; nothing is written when the lock was not taken.
    advertiseTitle(QString());
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isFirst() const
{
    return m_lock->isLocked();
}

bool RunsWithoutDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return true;
    // With QT_QPA_PLATFORM unset, a display is assumed unless both DISPLAY and WAYLAND_DISPLAY are
    // empty; any other platform name counts as having a display.
    return platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString LockFileMissingMessage(const QString &installationFolder)
{
    return QStringLiteral("インストールフォルダに書き込めないため起動できません。　\n%1\n"
                          "フォルダの書き込み権限とディスクの空きを確認して下さい。　")
        .arg(installationFolder);
}

bool SingleInstance::lockFileMissing() const
{
    // A negative descriptor means the file could not be opened or created, as distinct from a file
    // that another process holds locked.
    return m_lock->descriptor() < 0;
}

bool IsProgramRunning(const QString &installationFolder, const QString &program)
{
    const int fd =
        ::open(QFile::encodeName(lockPathOf(installationFolder, program)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // it never ran here
    // The shared lock is refused only while some process holds the exclusive one; if it is
    // granted, closing the descriptor releases it again.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

void SingleInstance::advertiseTitle(const QString &title)
{
    if (!isFirst())
        return;
    // The file holds the process id on its first line and the title on its second, which
    // FindWindowByTitle reads as lines[1].
    const QByteArray content = QByteArray::number(::getpid()) + '\n' + title.toUtf8() + '\n';
    // The file is emptied first so that a shorter title leaves no tail of a longer one; if
    // emptying fails, the old content stays.
    if (::ftruncate(m_lock->descriptor(), 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written =
        ::pwrite(m_lock->descriptor(), content.constData(), static_cast<size_t>(content.size()), 0);
}

bool FindWindowByTitle(const QString &installationFolder, const QString &text)
{
    const QStringList lockFiles =
        QDir(installationFolder)
            .entryList({u'.' + QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : lockFiles) {
        const QString path = JoinPath(installationFolder, name);
        if (FileLock(path, FileLock::Mode::Shared, 0).isLocked())
            continue; // nobody runs behind this file
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // A file with fewer than two lines gives an empty title, which never matches.
        const QString title = lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString();
        if (!title.isEmpty() && title.contains(text))
            return true;
    }
    return false;
}

void PreferQtEventDispatcher()
{
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void UseJapaneseQtTexts()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Static so that the translator outlives this call while it stays installed; isEmpty() makes a
    // repeated call do nothing once a translation has loaded.
    static QTranslator translator;
    if (translator.isEmpty() &&
        translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}
