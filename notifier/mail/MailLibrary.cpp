#include "MailLibrary.h"

#include "CurlExchange.h"
#include "CurlTls.h"
#include "TlsRule.h"

#include <QDateTime>
#include <QList>

#include <curl/curl.h>
#include <gmime/gmime.h>

#include <algorithm>
#include <memory>

namespace {

// Every exchange is bounded: an unreachable or silent server never hangs a run.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kExchangeTimeoutSeconds = 60;
constexpr int kImplicitTlsSmtpPort = 465;
constexpr int kImplicitTlsPop3Port = 995;

// libcurl is set up once by the program (CurlLibrary in main); GMime on first use.
void initialiseLibraries()
{
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    (void)initialised;
}

struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

template <typename T> struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Memory that GLib or GMime hands over, and curl's lists, owned.
template <auto release> struct CallDeleter
{
    template <typename T> void operator()(T *object) const
    {
        if (object)
            release(object);
    }
};
using GlibText = std::unique_ptr<gchar, CallDeleter<g_free>>;
using GlibDateTime = std::unique_ptr<GDateTime, CallDeleter<g_date_time_unref>>;
using FormatOptions = std::unique_ptr<GMimeFormatOptions, CallDeleter<g_mime_format_options_free>>;
using CurlList = std::unique_ptr<curl_slist, CallDeleter<curl_slist_free_all>>;

struct ServerAddress
{
    QString host;
    int port = 0;
    bool tlsRequired = true;
};

ServerAddress serverAddress(const QString &server, int defaultPort)
{
    const QStringList parts = server.split(u'\t');
    const QString rule = parts.value(2).trimmed();
    ServerAddress address{parts.value(0).trimmed(), parts.value(1).trimmed().toInt()};
    address.tlsRequired =
        rule.isEmpty() ? TlsRuleFor(address.host, false) == TlsRule::Required : rule != u"plain";
    if (address.port <= 0)
        address.port = defaultPort;
    return address;
}

// The bounded, verified settings every exchange uses.
void applyCommonOptions(CURL *curl, char *errorBuffer, const QByteArray &user, const QByteArray &password)
{
    ApplyExchangeBasics(curl, errorBuffer, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kExchangeTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
}

MailResult failed(MailResult::Failure failure, const QString &detail)
{
    return {failure, detail};
}

// What went wrong in a failed exchange.
MailResult failureOf(CURLcode code, const char *errorBuffer)
{
    using Failure = MailResult::Failure;
    const QString detail = QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code));
    // The server answered and refused (an unknown recipient, a refused sender): its own
    // reason is kept, and it is not a connection problem. libcurl names the step only in
    // its error text.
    for (const char *step : {"MAIL failed", "RCPT failed", "DATA failed"}) {
        if (detail.contains(QLatin1String(step)))
            return failed(Failure::Refused, detail);
    }
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return failed(Failure::NoTls, detail);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return failed(Failure::CannotConnect, detail);
    case CURLE_LOGIN_DENIED:
        return failed(Failure::LoginRefused, detail);
    default:
        return failed(Failure::Other, detail);
    }
}

size_t appendToBuffer(char *data, size_t size, size_t count, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

struct Upload
{
    QByteArray bytes;
    qsizetype sent = 0;
};

size_t readFromUpload(char *data, size_t size, size_t count, void *source)
{
    auto *upload = static_cast<Upload *>(source);
    const qsizetype chunk = std::min<qsizetype>(qsizetype(size * count), upload->bytes.size() - upload->sent);
    memcpy(data, upload->bytes.constData() + upload->sent, size_t(chunk));
    upload->sent += chunk;
    return size_t(chunk);
}

// The charset Japanese mail clients read everywhere: ISO-2022-JP where every character of
// the text fits (not the case for half-width katakana such as "｡"), UTF-8 otherwise.
// Chosen here rather than by GMime, whose choice follows the process locale.
const char *mailCharset(const QByteArray &utf8)
{
    GMimeCharset mask;
    g_mime_charset_init(&mask);
    g_mime_charset_step(&mask, utf8.constData(), size_t(utf8.size()));
    return g_mime_charset_can_encode(&mask, "iso-2022-jp", utf8.constData(), size_t(utf8.size()))
               ? "iso-2022-jp"
               : "utf-8";
}

// A text/plain part holding `utf8` in its mail charset, in the shortest safe encoding.
GObjectPtr<GMimeTextPart> textPart(const QByteArray &utf8)
{
    const char *charset = mailCharset(utf8);
    QByteArray content = utf8;
    if (qstrcmp(charset, "utf-8") != 0) {
        gsize written = 0;
        const GlibText converted(
            g_convert(utf8.constData(), utf8.size(), charset, "UTF-8", nullptr, &written, nullptr));
        if (converted)
            content = QByteArray(converted.get(), qsizetype(written));
        else
            charset = "utf-8";
    }
    GObjectPtr<GMimeTextPart> owned(g_mime_text_part_new_with_subtype("plain"));
    GMimeTextPart *part = owned.get();
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(content.constData(), size_t(content.size())));
    GObjectPtr<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), wrapper.get());
    g_mime_text_part_set_charset(part, charset);
    g_mime_part_set_content_encoding(GMIME_PART(part), g_mime_part_get_best_content_encoding(
                                                           GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return owned;
}

bool isPlainAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// `text` in its mail charset as RFC 2047 encoded words in the B form, which Japanese mail
// software expects, folded one word a line. Each word holds whole characters and, in
// ISO-2022-JP, returns to ASCII at its end, so that it decodes on its own.
QByteArray encodedWords(const QString &text)
{
    const QByteArray charset = mailCharset(text.toUtf8());
    const bool jis = charset == "iso-2022-jp";
    const auto bytesOf = [&](const QString &piece) {
        const QByteArray utf8 = piece.toUtf8();
        if (!jis)
            return utf8;
        gsize written = 0;
        const GlibText converted(
            g_convert(utf8.constData(), utf8.size(), "iso-2022-jp", "UTF-8", nullptr, &written, nullptr));
        return QByteArray(converted.get(), converted ? qsizetype(written) : 0);
    };
    const QByteArray prefix = "=?" + charset.toUpper() + "?B?";
    // A word is at most 75 characters: what its base64 text can carry.
    const qsizetype room = (75 - prefix.size() - 2) / 4 * 3;
    // Where it can, a word that others follow holds a multiple of three bytes: its base64
    // text then ends without "=", which some decoders (GMime among them) take for the end
    // of the words that follow.
    const auto wordEnd = [&](qsizetype from, qsizetype to) {
        qsizetype end = to;
        while (end > from + 1 && bytesOf(text.mid(from, end - from)).size() % 3 != 0)
            end -= text.at(end - 1).isLowSurrogate() ? 2 : 1;
        return bytesOf(text.mid(from, end - from)).size() % 3 == 0 ? end : to;
    };
    QList<QByteArray> words;
    qsizetype from = 0;
    qsizetype to = 0;
    while (to < text.size()) {
        const qsizetype next = to + (text.at(to).isHighSurrogate() && to + 1 < text.size() ? 2 : 1);
        if (to > from && bytesOf(text.mid(from, next - from)).size() > room) {
            const qsizetype end = wordEnd(from, to);
            words << prefix + bytesOf(text.mid(from, end - from)).toBase64() + "?=";
            from = to = end;
            continue;
        }
        to = next;
    }
    if (to > from)
        words << prefix + bytesOf(text.mid(from, to - from)).toBase64() + "?=";
    return words.join("\r\n ");
}

// The header `name` of a serialised message (with its folded lines) replaced by `value`.
void replaceHeader(QByteArray &message, const QByteArray &name, const QByteArray &value)
{
    const QByteArray start = name + ": ";
    qsizetype from = message.startsWith(start) ? 0 : message.indexOf("\r\n" + start);
    if (from < 0)
        return;
    if (from > 0)
        from += 2;
    qsizetype to = message.indexOf("\r\n", from);
    while (to >= 0 && to + 2 < message.size() && (message.at(to + 2) == ' ' || message.at(to + 2) == '\t'))
        to = message.indexOf("\r\n", to + 2);
    if (to < 0)
        return;
    message.replace(from, to - from, start + value);
}

// The From header's value: the shop's name as display name, when it has one.
QByteArray fromHeader(const QString &sender, const QString &senderName)
{
    const QByteArray address = '<' + sender.toUtf8() + '>';
    const QString name = senderName.trimmed();
    if (name.isEmpty())
        return sender.toUtf8();
    if (isPlainAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return '"' + quoted + "\" " + address;
    }
    return encodedWords(name) + ' ' + address;
}

// The whole message, CR LF line ends, subject and body each in its mail charset.
QByteArray composeMessage(const QString &sender, const QString &senderName, const QString &recipient,
                          const QString &subject, const QString &body)
{
    GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, nullptr, sender.toUtf8().constData());
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, recipient.toUtf8().constData());
    // Both headers are written below in the form Japanese mail software reads best.
    g_mime_message_set_subject(message.get(), "-", "us-ascii");
    const GlibDateTime now(g_date_time_new_now_local());
    g_mime_message_set_date(message.get(), now.get());
    const QByteArray domain = sender.section(u'@', 1).toUtf8();
    const GlibText messageId(g_mime_utils_generate_message_id(domain.constData()));
    g_mime_message_set_message_id(message.get(), messageId.get());

    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const GObjectPtr<GMimeTextPart> part = textPart(text.toUtf8());
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(part.get()));

    const FormatOptions options(g_mime_format_options_clone(nullptr));
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    const GlibText serialised(g_mime_object_to_string(GMIME_OBJECT(message.get()), options.get()));
    QByteArray bytes(serialised.get());
    replaceHeader(bytes, "Subject", isPlainAscii(subject) ? subject.toLatin1() : encodedWords(subject));
    replaceHeader(bytes, "From", fromHeader(sender, senderName));
    return bytes;
}

bool isAutomatic(GMimeObject *message, const QString &sender)
{
    const auto header = [&](const char *name) {
        const char *value = g_mime_object_get_header(message, name);
        return value ? QString::fromUtf8(value).trimmed().toLower() : QString();
    };
    const QString autoSubmitted = header("Auto-Submitted");
    const QString precedence = header("Precedence");
    return (!autoSubmitted.isEmpty() && autoSubmitted != u"no") || precedence == u"bulk" ||
           precedence == u"list" || precedence == u"junk" || g_mime_object_get_header(message, "List-Id") ||
           sender.section(u'@', 0, 0).toLower() == u"mailer-daemon";
}

// One listing entry from a message's header lines.
QString listingEntry(const QByteArray &headers)
{
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(headers.constData(), size_t(headers.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    QString subject, from, date;
    if (message) {
        if (const char *text = g_mime_message_get_subject(message.get()))
            subject = QString::fromUtf8(text);
        InternetAddressList *senders = g_mime_message_get_from(message.get());
        for (int index = 0; senders && index < internet_address_list_length(senders) && from.isEmpty();
             ++index) {
            InternetAddress *address = internet_address_list_get_address(senders, index);
            if (INTERNET_ADDRESS_IS_MAILBOX(address))
                from =
                    QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        }
        if (GDateTime *sent = g_mime_message_get_date(message.get())) {
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(sent), Qt::UTC);
            date = utc.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        }
    }
    // An automatic reply, a bounce or bulk and list mail is never answered (a vacation
    // responder would start a mail loop, spam would get refusals to forged senders): its
    // sender is left out, so the caller only deletes it.
    if (message && isAutomatic(GMIME_OBJECT(message.get()), from))
        from.clear();
    // The entry's own separators never come from the mail: a crafted subject could name
    // another sender or date.
    for (QString *field : {&subject, &from})
        field->replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    // A missing header leaves its marker without a value: the caller deletes such a mail.
    QStringList parts{QStringLiteral("Subject: ") + subject};
    if (!from.isEmpty())
        parts << QStringLiteral("From: ") + from;
    if (!date.isEmpty())
        parts << QStringLiteral("Date: ") + date;
    return parts.join(u'\t');
}

} // namespace

bool IsPlainMailAddress(const QString &text)
{
    initialiseLibraries();
    if (text.isEmpty() || text.size() > 254)
        return false;
    for (QChar character : text) {
        if (character.isSpace() || character.unicode() < 0x20 || character.unicode() == 0x7f ||
            QStringLiteral("\"()<>,;:[]\\").contains(character))
            return false;
    }
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at != text.lastIndexOf(u'@') || at == text.size() - 1)
        return false;
    const QByteArray utf8 = text.toUtf8();
    const GObjectPtr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.constData()));
    bool plain = false;
    if (list && internet_address_list_length(list.get()) == 1) {
        InternetAddress *address = internet_address_list_get_address(list.get(), 0);
        plain =
            INTERNET_ADDRESS_IS_MAILBOX(address) &&
            QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))) == text;
    }
    return plain;
}

QString SendMail(const QString &server, const QString &recipients, const QString &senderAndLogin,
                 const QString &subject, const QString &body, const QString &attachments,
                 const QString &senderName)
{
    if (!attachments.isEmpty())
        return failed(MailResult::Failure::Other, QStringLiteral("attachments are not sent")).text();
    const MailResult result = SendOneMail(server, recipients, senderAndLogin, subject, body, senderName);
    return result.ok() ? QString() : result.text();
}

RcvMailResult RcvMail(const QString &server, const QString &account, const QString &password,
                      const QString &command, const QString &)
{
    auto result = ReceiveMail(server, account, password, command);
    if (auto *entries = std::get_if<QStringList>(&result))
        return std::move(*entries);
    return std::get<MailResult>(result).text();
}

MailResult SendOneMail(const QString &server, const QString &recipients, const QString &senderAndLogin,
                       const QString &subject, const QString &body, const QString &senderName)
{
    using Failure = MailResult::Failure;
    initialiseLibraries();
    const ServerAddress address = serverAddress(server, 25);
    const QStringList recipientParts = recipients.split(u'\t');
    const QString recipient = recipientParts.value(0).trimmed();
    const QString blindCopy =
        recipientParts.value(1).trimmed() == u"bcc" ? recipientParts.value(2).trimmed() : QString();
    const QString sender = senderAndLogin.section(u'\t', 0, 0).trimmed();
    const QString login = senderAndLogin.section(u'\t', 1);
    const qsizetype colon = login.indexOf(u':');
    const QByteArray user = login.left(colon).toUtf8();
    const QByteArray password = colon < 0 ? QByteArray() : login.mid(colon + 1).toUtf8();
    if (!IsPlainMailAddress(sender) || !IsPlainMailAddress(recipient) ||
        (!blindCopy.isEmpty() && !IsPlainMailAddress(blindCopy)))
        return failed(Failure::Other, QStringLiteral("not a plain mail address"));

    Curl curl(curl_easy_init());
    if (!curl)
        return failed(Failure::Other, QStringLiteral("no mail transfer"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const bool implicitTls = address.port == kImplicitTlsSmtpPort;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"))
                               .arg(address.host)
                               .arg(address.port)
                               .toUtf8();
    applyCommonOptions(curl.get(), errorBuffer, user, password);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    ApplyTls(curl.get(), address.tlsRequired);
    const QByteArray from = '<' + sender.toUtf8() + '>';
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.constData());
    const CurlList to(curl_slist_append(nullptr, ('<' + recipient.toUtf8() + '>').constData()));
    if (to && !blindCopy.isEmpty())
        curl_slist_append(to.get(), ('<' + blindCopy.toUtf8() + '>').constData()); // added at its end
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, to.get());
    Upload upload{composeMessage(sender, senderName, recipient, subject, body)};
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readFromUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    const CURLcode result = curl_easy_perform(curl.get());
    return result == CURLE_OK ? MailResult() : failureOf(result, errorBuffer);
}

std::variant<QStringList, MailResult> ReceiveMail(const QString &server, const QString &account,
                                                  const QString &password, const QString &command)
{
    using Failure = MailResult::Failure;
    initialiseLibraries();
    const ServerAddress address = serverAddress(server, 110);
    Curl curl(curl_easy_init());
    if (!curl)
        return failed(Failure::Other, QStringLiteral("no mail transfer"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const bool implicitTls = address.port == kImplicitTlsPop3Port;
    const QString base = QStringLiteral("%1://%2:%3/")
                             .arg(implicitTls ? QStringLiteral("pop3s") : QStringLiteral("pop3"))
                             .arg(address.host)
                             .arg(address.port);
    const QByteArray user = account.toUtf8();
    const QByteArray secret = password.toUtf8();
    applyCommonOptions(curl.get(), errorBuffer, user, secret);
    ApplyTls(curl.get(), address.tlsRequired);
    QByteArray response;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response);

    const QString verb = command.trimmed().section(u' ', 0, 0).toUpper();
    if (verb == u"DELE") {
        const int number = command.trimmed().section(u' ', 1, 1).toInt();
        if (number <= 0)
            return failed(Failure::Protocol, QStringLiteral("no such message"));
        const QByteArray url = (base + QString::number(number)).toUtf8();
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        CURLcode result = curl_easy_perform(curl.get());
        if (result != CURLE_OK)
            return failureOf(result, errorBuffer);
        // The server deletes a message only when the session ends with QUIT answered +OK:
        // a connection lost before that leaves the message in the box.
        curl_easy_setopt(curl.get(), CURLOPT_URL, base.toUtf8().constData());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "QUIT");
        result = curl_easy_perform(curl.get());
        if (result != CURLE_OK)
            return failed(Failure::CannotConnect, QStringLiteral("the deletion was not confirmed: ") +
                                                      failureOf(result, errorBuffer).text());
        return MailResult();
    }
    if (verb != u"LIST")
        return failed(Failure::Protocol, QStringLiteral("unknown command"));

    // The listing, then the headers of each message, over one connection.
    const QByteArray url = base.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        return failureOf(result, errorBuffer);
    QList<int> numbers;
    for (const QByteArray &line : response.split('\n')) {
        const int number = line.trimmed().split(' ').value(0).toInt();
        if (number > 0)
            numbers << number;
    }
    QStringList entries;
    for (int number : std::as_const(numbers)) {
        response.clear();
        const QByteArray top = "TOP " + QByteArray::number(number) + " 0";
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, top.constData());
        result = curl_easy_perform(curl.get());
        if (result != CURLE_OK)
            return failureOf(result, errorBuffer);
        entries << listingEntry(response);
    }
    return entries;
}

MailService MailLibraryService()
{
    return {SendOneMail, ReceiveMail, IsPlainMailAddress};
}
