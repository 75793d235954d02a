/*
 * Drives one FTP session on the web host through McWinFTP. openFtpSession fills host, login, mode
 * and port from the settings, then lists the remote folder into m_files and m_folders, which
 * listed() searches; uploads and download checks rely on that list, so each step that changes the
 * folder lists it again. Uploads go to a name ending "xxx" and are rotated into place after
 * checks; downloads go to a temporary file and replace the local copy in one step, stamped with
 * the listed time. Failures McWinFTP reports land in m_lastFtpError through the handler set in the
 * constructor.
 */
#include "FtpSession.h"

#include "ServiceValues.h"
#include "diagnostics/FaultPoint.h"
#include "files/AtomicFile.h"
#include "files/DayLog.h"
#include "files/FileAttributes.h"
#include "files/FileOperations.h"
#include "files/FileTimes.h"
#include "files/PathResolver.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Every transfer is byte for byte. ASCII mode exists to turn line ends into the other
// side's; the files here already carry the CR LF the web host and the station expect, and
// a translated download would come out shorter than listed and be thrown away.
constexpr int kBinary = 2;

// Minute precision on both sides, so a local file time and a listed time compare as text.
QString minuteText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

} // namespace

// Only the latest reported failure is kept, as number, "/", text, for the log lines below.
FtpSession::FtpSession(const NotifierContext &context)
    : m_context(context), m_ftp([this](long number, const QString &text) {
          m_lastFtpError = QString::number(number) + u'/' + text;
      })
{
}

bool FtpSession::openFtpSession()
{
    const ServerSettings &servers = m_context.servers;
    m_ftp.RemoteHost = servers.ftpHost;
    m_ftp.TlsRequired = m_context.tlsRuleFor(servers.ftpHost) == TlsRule::Required;
    // The web domain minus its last three characters, then the FtpUser setting; a domain of three
    // characters or fewer adds nothing.
    m_ftp.User = servers.webDomain.chopped(std::min<qsizetype>(3, servers.webDomain.size())) +
                 m_context.settings().text(Key::Ftp::FtpUser);
    // Only the last six characters of the FtpCode setting follow the fixed prefix.
    m_ftp.Password = ServiceValues::FtpPasswordPrefix + m_context.settings().text(Key::Ftp::FtpCode).right(6);
    QString mode = m_context.settings().text(Key::Ftp::FtpMode);
    // An empty mode is written back as PASV, so the settings show the mode in use.
    if (mode.isEmpty()) {
        mode = QStringLiteral("PASV");
        m_context.writeSetting(Key::Ftp::FtpMode, mode);
    }
    // Any mode text containing "pasv", in any case, selects passive mode; all else is active.
    m_ftp.PassiveFlag = mode.toLower().contains(QStringLiteral("pasv"));
    QString port = m_context.settings().text(Key::Ftp::FtpPort);
    if (port.isEmpty()) {
        port = QStringLiteral("21");
        m_context.writeSetting(Key::Ftp::FtpPort, port);
    }
    // The cap keeps the converted number within int range before the cast.
    m_ftp.setInet_FtpPort(int(std::min<long long>(NumericValue(port), 1'000'000)));

    if (m_ftp.OpenSession()) {
        // Listing right after opening lets listed() answer from the start of the session.
        listRemoteFiles();
        m_context.log(QStringLiteral("FTP:OPEN OK"));
        // WConct holds the outcome: "0" after a good open, "1" after a failed one.
        m_context.writeSetting(Key::User::WConct, QStringLiteral("0"));
        return true;
    }
    m_context.log(QStringLiteral("FTP:OPEN NG ") + m_lastFtpError);
    m_ftp.CloseSession();
    m_context.writeSetting(Key::User::WConct, QStringLiteral("1"));
    return false;
}

void FtpSession::listRemoteFiles()
{
    // Both lists are rebuilt from nothing, so files deleted or renamed on the server drop out.
    m_files.clear();
    m_folders.clear();
    // Stops on the first false call or once SearchEnd is set; type 16 entries go to m_folders, the
    // rest to m_files.
    for (bool more = m_ftp.FindFile(QStringLiteral("*.*")); more && !m_ftp.RemoteFile.SearchEnd;
         more = m_ftp.NextFile()) {
        const FTPFile &entry = m_ftp.RemoteFile;
        const Listed item{entry.FileName, entry.FileSize, minuteText(entry.FileDate)};
        (entry.FileType == 16 ? m_folders : m_files).append(item);
    }
}

// Exact, case-sensitive match among files only; the pointer lasts until the next listRemoteFiles
// clears m_files.
const FtpSession::Listed *FtpSession::listed(const QString &name) const
{
    for (const Listed &file : m_files) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

bool FtpSession::uploadFile(const QString &localFolder, const QString &name)
{
    const QString local = ResolvePath(JoinPath(localFolder, name));
    if (!QFileInfo::exists(local))
        return false;
    // The last three characters become "xxx": "index.htm" is sent as "index.xxx".
    const QString temporary = name.chopped(std::min<qsizetype>(3, name.size())) + QStringLiteral("xxx");
    if (!m_ftp.PutFile(local, temporary, kBinary)) {
        m_context.log(QStringLiteral("FTP:PutFile NG ") + m_lastFtpError);
        return false;
    }
    if (finishUpload(name, temporary)) {
        m_context.log(QStringLiteral("FTP:PutFile OK"));
        return true;
    }
    m_context.log(QStringLiteral("FTP:Rename NG ") + m_lastFtpError);
    return false;
}

bool FtpSession::finishUpload(const QString &name, const QString &temporaryName)
{
    if (name.isEmpty())
        return false;
    // A fresh listing must show the temporary file with a size above zero; otherwise nothing is
    // renamed.
    listRemoteFiles();
    const Listed *uploaded = listed(temporaryName);
    if (!uploaded || uploaded->size == 0)
        return false;
    // The page in place moves aside before the new one takes its name: at no moment is
    // there no page.
    if (listed(name)) {
        // Worked through for "index.htm": "index.htm" is deleted, "index.html" becomes
        // "index.htm", and "index.xxx" becomes "index.html".
        m_ftp.DeleteFile(name);
        listRemoteFiles();
    }
    if (listed(name + u'l')) {
        m_ftp.RenameFile(name + u'l', name);
        listRemoteFiles();
    }
    // The result stays true once the temporary file was seen; this rename's own outcome does not
    // change it.
    m_ftp.RenameFile(temporaryName, name + u'l');
    m_context.log(QStringLiteral("FTP:RenameFile"));
    return true;
}

// Works from m_files as last listed: a file missing from that listing is not fetched.
bool FtpSession::downloadIfChanged(const QString &name)
{
    const Listed *remote = listed(name);
    if (!remote)
        return false;
    const QString folder = m_context.installationFolder;
    const QString local = ResolvePath(JoinPath(folder, name));
    // The copy's last-write time carries the listed time (Linux keeps no creation time).
    if (QFileInfo::exists(local) && minuteText(QFileInfo(local).lastModified()) == remote->time)
        return false;
    // The temporary file sits in the installation folder, e.g. "news.txt" downloads as "news.xxx".
    const QString temporary = ResolvePath(
        JoinPath(folder, name.chopped(std::min<qsizetype>(3, name.size())) + QStringLiteral("xxx")));
    if (!m_ftp.GetFile(name, temporary, false, kBinary))
        m_ftp.GetFile(name, temporary, false, kBinary); // once more, as a transfer may fail once
    if (!QFileInfo::exists(temporary))
        return false;
    AddAttributes(temporary, Attribute::Normal);
    // A download shorter than the listed size is thrown away; one at least as long is kept.
    if (quint64(QFileInfo(temporary).size()) < remote->size) {
        QFile::remove(temporary);
        return false;
    }
    // The download takes the copy's place in one step: a program reading the copy meanwhile,
    // or a power cut, finds the old file or the new one whole, never none or half of one.
    QByteArray bytes;
    // The temporary file goes whether or not it was read, so a failed read leaves nothing behind.
    const bool read = ReadWholeFile(temporary, bytes) == ReadResult::Ok;
    QFile::remove(temporary);
    FaultPoint("download-before-replace");
    AddAttributes(local, Attribute::Normal);
    if (!read || !ReplaceFileAtomically(local, bytes))
        return false;
    // All three file times take the listed minute, which is what the check above compares on the
    // next run.
    const QDateTime listedTime = QDateTime::fromString(remote->time, QStringLiteral("yyyy/MM/dd HH:mm"));
    if (listedTime.isValid()) {
        const double value = DateTimeValueFromLocal(listedTime);
        SetFileTimes(local, value, value, value);
    }
    return true;
}

bool FtpSession::fetchServerSettings()
{
    // Only a changed hkserver.ini is handled; it is then deleted on the server, so later runs skip
    // it until a new one is placed there.
    if (!downloadIfChanged(QStringLiteral("hkserver.ini")))
        return false;
    m_context.log(QStringLiteral("FTP:SEVE RCV"));
    AddAttributes(ResolvePath(JoinPath(m_context.installationFolder, QStringLiteral("hkserver.ini"))),
                  Attribute::ReadOnly | Attribute::Hidden);
    m_ftp.DeleteFile(QStringLiteral("hkserver.ini"));
    m_context.writeSetting(Key::Ftp::FtpBack, QString());
    return true;
}

void FtpSession::fetchNews()
{
    if (!downloadIfChanged(QStringLiteral("news.txt")))
        return;
    m_context.log(QStringLiteral("FTP:NEWS RCV"));
    const QString folder = m_context.installationFolder;
    // Runs only when a new news.txt arrived; a Shift JIS copy, news.sjis, is written beside it.
    ConvertTextFile(ResolvePath(JoinPath(folder, QStringLiteral("news.txt"))),
                    ResolvePath(JoinPath(folder, QStringLiteral("news.sjis"))),
                    TextConversion::EucJpToShiftJis);
}

void FtpSession::closeSession()
{
    m_ftp.CloseSession();
}
