/*
 * Wraps one libcurl easy handle as an FTP client. Each operation resets the handle's options, sets
 * a URL under the current directory and runs perform, which adds login, timeouts, TLS and the
 * reply callback; the handle is kept so its connection can be reused, and CloseSession replaces it
 * to drop the connection. Failures become a number and a text handed to the error handler.
 * FindFile reads a whole listing into m_found, and NextFile walks it through RemoteFile until
 * SearchEnd is set.
 */
#include "McWinFTP.h"

#include "CurlExchange.h"
#include "CurlTls.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace {

// A receive that stalls this long is given up, as a connect that takes this long.
constexpr long kTimeoutSeconds = 10;

// Returning the full count tells libcurl every byte was taken.
size_t appendToBuffer(char *data, size_t size, size_t count, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(data, qsizetype(size * count));
    return size * count;
}

// Any count other than size * count, including -1 turned into a size_t, makes libcurl stop with a
// write error.
size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return size_t(static_cast<QFile *>(file)->write(data, qint64(size * count)));
}

// A read error aborts the upload; 0 at end of file tells libcurl the data is complete.
size_t readFromFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 read = static_cast<QFile *>(file)->read(data, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// The control connection's replies: the last one is the server's word on a refusal.
size_t keepLastResponse(char *data, size_t size, size_t count, void *last)
{
    // Each call carries one reply line; blank ones leave the last reply as it was.
    const QString line = QString::fromLatin1(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty())
        *static_cast<QString *>(last) = line;
    return size * count;
}

} // namespace

void McWinFTP::CurlHandleDeleter::operator()(void *handle) const
{
    if (handle)
        curl_easy_cleanup(static_cast<CURL *>(handle));
}

// curl_easy_init may return null; OpenSession refuses to run in that case.
McWinFTP::McWinFTP(ErrorHandler FTPFrr) : m_error(std::move(FTPFrr)), m_curl(curl_easy_init()) {}

// Leaving the object drops an open connection through CloseSession.
McWinFTP::~McWinFTP()
{
    CloseSession();
}

// Matches an extension anywhere in the name, not only at its end: "a.txt.bak" counts, and ".htm"
// already covers ".html".
bool McWinFTP::IsTextTransferName(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *extension : {".cgi", ".ini", ".txt", ".new", ".mas", ".htm", ".html"}) {
        if (lower.contains(QLatin1String(extension)))
            return true;
    }
    return false;
}

// Every path hangs under m_currentDirectory with one slash between, percent-encoded except
// slashes: directory "/pub" and "a b.txt" give ".../pub/a%20b.txt". An empty path ends in "/",
// which libcurl treats as a folder.
QString McWinFTP::url(const QString &remotePath) const
{
    QString directory = m_currentDirectory;
    if (!directory.endsWith(u'/'))
        directory += u'/';
    const QByteArray path = QUrl::toPercentEncoding(directory + remotePath, "/");
    return QStringLiteral("ftp://%1:%2%3").arg(RemoteHost).arg(m_port).arg(QString::fromLatin1(path));
}

// libcurl's detailed error buffer wins over the generic text for the code; either is cut to 255
// characters.
QString McWinFTP::curlText(long code) const
{
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    return (detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(CURLcode(code))) : detail).left(255);
}

// Codes not named below keep number 12003.
void McWinFTP::fail(long code)
{
    long number = 12003;
    QString text;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        number = 12029;
        text = QStringLiteral("サーバー接続に失敗しました。");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        number = 12007;
        text = QStringLiteral("サーバー名を解決できませんでした。");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        number = 12002;
        text = QStringLiteral("要求がタイムアウトになりました。");
        break;
    case CURLE_LOGIN_DENIED:
        number = 12015;
        text = QStringLiteral("ログオン要求に失敗しました。");
        break;
    case CURLE_RECV_ERROR:
        number = 12030;
        text = QStringLiteral("サーバーの応答を読む途中で接続が切れました。");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        number = 12030;
        text = QStringLiteral("サーバー接続が切断されました。");
        break;
    case CURLE_USE_SSL_FAILED:
        number = 12157;
        text = QStringLiteral("サーバーが暗号化(TLS)に対応していないため、ログインしませんでした"
                              "(パスワードを暗号化せずに送ることはしません)。");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        number = 12045;
        text = QStringLiteral("サーバーの証明書を確認できませんでした: ") + curlText(code);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        number = 12157;
        text = QStringLiteral("暗号化(TLS)の接続に失敗しました: ") + curlText(code);
        break;
    default:
        // A refusal of the server: its last reply says why, when it was a refusal (an
        // earlier good reply would only mislead). Otherwise libcurl's own account.
        text = m_lastResponse.startsWith(u'4') || m_lastResponse.startsWith(u'5') ? m_lastResponse.left(255)
                                                                                  : curlText(code);
        break;
    }
    // A fallback text, so the handler never receives an empty message.
    if (text.isEmpty())
        text = QStringLiteral("エラーが発生しています。");
    // The handler is optional; FindFile clears it while trying MLSD.
    if (m_error)
        m_error(number, text);
}

bool McWinFTP::perform(void *handle)
{
    auto *curl = static_cast<CURL *>(handle);
    // libcurl copies string options when they are set, so these locals only need to outlive the
    // setopt calls.
    const QByteArray user = User.toUtf8();
    const QByteArray password = Password.toUtf8();
    // Without a user no login options are set and libcurl's default login applies.
    if (!User.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    ApplyExchangeBasics(curl, m_errorBuffer, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTimeoutSeconds);
    // A transfer below one byte per second for ten seconds is aborted as a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    ApplyTls(curl, TlsRequired); // AUTH TLS
    // Servers that want each data connection to resume the control connection's TLS session
    // (vsftpd by default) refuse some of them under TLS 1.3, whose session tickets come
    // after the handshake; TLS 1.2 resumes every time.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    // In active mode "-" lets libcurl use the control connection's local address for the data
    // port.
    if (!PassiveFlag)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keepLastResponse);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &m_lastResponse);
    // Any result other than CURLE_OK goes through fail, which reads m_lastResponse filled during
    // this call.
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        fail(result);
        return false;
    }
    return true;
}

void *McWinFTP::prepare(const QString &remotePath)
{
    auto *curl = static_cast<CURL *>(m_curl.get());
    curl_easy_reset(curl); // the options of the last operation go, the connection stays
    curl_easy_setopt(curl, CURLOPT_URL, url(remotePath).toUtf8().constData()); // libcurl keeps a copy
    return curl;
}

bool McWinFTP::OpenSession()
{
    if (!m_curl)
        return false;
    // An empty path with NOBODY makes perform connect and log in without a transfer, testing host,
    // login and TLS.
    auto *curl = static_cast<CURL *>(prepare(QString()));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // m_open records the outcome; CloseSession acts only while it is true.
    m_open = perform(curl);
    return m_open;
}

void McWinFTP::CloseSession()
{
    if (!m_open)
        return;
    // A fresh handle drops the connection (libcurl says goodbye to the server).
    m_curl.reset(curl_easy_init());
    m_open = false;
    // RemoteFile is reset with SearchEnd true, so NextFile after closing returns false.
    m_found.clear();
    RemoteFile = FTPFile();
}

// Only one leading "\" or "/" is stripped and a single "/" put in front; nothing is sent, the
// directory only shapes later URLs, and the result is always true.
bool McWinFTP::setCurDir(const QString &directory)
{
    QString path = directory;
    if (path.startsWith(u'\\') || path.startsWith(u'/'))
        path.remove(0, 1);
    m_currentDirectory = u'/' + path;
    return true;
}

// The commands go as QUOTE before a body-less request; libcurl stops at the first one the server
// refuses and perform reports it.
bool McWinFTP::commands(const QStringList &list)
{
    auto *curl = static_cast<CURL *>(prepare(QString()));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_slist *built = nullptr;
    for (const QString &command : list) {
        // If appending fails, the list built so far is kept and that command is left out.
        if (curl_slist *longer = curl_slist_append(built, command.toUtf8().constData()))
            built = longer;
    }
    // The list is freed when the function returns, after perform has used it.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> quote(built, curl_slist_free_all);
    curl_easy_setopt(curl, CURLOPT_QUOTE, quote.get());
    return perform(curl);
}

// nTransfer 1 means ASCII transfer; any other value is binary.
bool McWinFTP::PutFile(const QString &szLocalFile, const QString &szRemoteFile, int nTransfer)
{
    QFile local(szLocalFile);
    // An unreadable local file is reported with 12028 before the handle is touched.
    if (!local.open(QIODevice::ReadOnly)) {
        if (m_error)
            m_error(12028, QStringLiteral("要求されたアイテムが見つかりませんでした。"));
        return false;
    }
    auto *curl = static_cast<CURL *>(prepare(szRemoteFile));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &local);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(local.size()));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, nTransfer == 1 ? 1L : 0L);
    return perform(curl);
}

bool McWinFTP::GetFile(const QString &szRemoteFile, const QString &szLocalFile, bool bFailExists,
                       int nTransfer)
{
    // With bFailExists an existing local file is never overwritten.
    if (bFailExists && QFileInfo::exists(szLocalFile)) {
        if (m_error)
            m_error(12016, QStringLiteral("要求された操作は無効です。"));
        return false;
    }
    QFile local(szLocalFile);
    // Truncate empties the local file at once, so a failed download leaves an empty or partial
    // file behind.
    if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (m_error)
            m_error(12016, QStringLiteral("要求された操作は無効です。"));
        return false;
    }
    auto *curl = static_cast<CURL *>(prepare(szRemoteFile));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &local);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, nTransfer == 1 ? 1L : 0L);
    return perform(curl);
}

bool McWinFTP::RenameFile(const QString &szExistFile, const QString &szNewFile)
{
    // RNFR and RNTO travel in one QUOTE list, so both reach the server on the same connection in
    // order.
    return commands({QStringLiteral("RNFR ") + szExistFile, QStringLiteral("RNTO ") + szNewFile});
}

bool McWinFTP::DeleteFile(const QString &szRemoteFile)
{
    return commands({QStringLiteral("DELE ") + szRemoteFile});
}

bool McWinFTP::CreateDir(const QString &szRemoteDir)
{
    return commands({QStringLiteral("MKD ") + szRemoteDir});
}

bool McWinFTP::RemoveDir(const QString &szRemoteDir)
{
    return commands({QStringLiteral("RMD ") + szRemoteDir});
}

// The pattern is ignored; the whole current directory is listed.
bool McWinFTP::FindFile(const QString &)
{
    m_found.clear();
    m_foundAt = 0;
    RemoteFile = FTPFile();
    QByteArray listing;
    bool machine = true;
    // A null command leaves libcurl's default listing command; each attempt starts with an empty
    // buffer.
    const auto list = [&](const char *command) {
        listing.clear();
        auto *curl = static_cast<CURL *>(prepare(QString()));
        if (command)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
        return perform(curl);
    };
    // MLSD states sizes and times exactly; a server without it gets LIST.
    const ErrorHandler report = std::exchange(m_error, nullptr);
    bool listed = list("MLSD");
    m_error = report;
    if (!listed) {
        machine = false;
        listed = list(nullptr);
    }
    if (!listed)
        return false;
    // Today's date fixes the year of "ls -l" lines that state none.
    const QDate today = QDate::currentDate();
    // ParseListingLine strips the CR each line keeps after splitting at LF, and blank or
    // unparsable lines are skipped.
    for (const QByteArray &line : listing.split('\n')) {
        FTPFile entry;
        if (ParseListingLine(line, machine, today, entry))
            m_found.append(entry);
    }
    if (m_found.isEmpty())
        return false; // no more files: no event, the search ends
    // RemoteFile holds the first entry and m_foundAt points past it, ready for NextFile.
    RemoteFile = m_found.first();
    m_foundAt = 1;
    return true;
}

bool McWinFTP::NextFile()
{
    if (RemoteFile.SearchEnd)
        return false;
    // After the last entry SearchEnd is set, so every later call returns false at once.
    if (m_foundAt >= m_found.size()) {
        RemoteFile.SearchEnd = true;
        return false;
    }
    RemoteFile = m_found[m_foundAt++];
    return true;
}
