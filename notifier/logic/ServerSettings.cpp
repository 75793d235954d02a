/*
 * Loads hkserver.ini and overlays its numbered lines on the service's own hosts and domains. A
 * missing or unreadable file is parsed as empty and so yields the defaults unchanged.
 */
#include "ServerSettings.h"

#include "ServiceValues.h"
#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

ServerSettings LoadServerSettings(const QString &installationFolder)
{
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(JoinPath(installationFolder, QStringLiteral("hkserver.ini"))), bytes) !=
        ReadResult::Ok)
        bytes.clear();
    return ParseServerSettings(bytes);
}

ServerSettings ParseServerSettings(const QByteArray &bytes)
{
    ServerSettings settings{ServiceValues::SmtpHost, ServiceValues::Pop3Host, ServiceValues::MailDomain,
                            ServiceValues::FtpHost, ServiceValues::WebDomain};
    QString *const entries[] = {&settings.smtpHost, &settings.pop3Host, &settings.mailDomain,
                                &settings.ftpHost, &settings.webDomain};
    for (QString line : fromCp932(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Lines shorter than five characters and entry numbers outside 1–5 are ignored. A later
        // line for the same entry overwrites an earlier one.
        if (line.size() < 5)
            continue;
        const long long entry = NumericValue(line.left(4));
        if (entry >= 1 && entry <= 5)
            *entries[entry - 1] = line.mid(5);
    }
    return settings;
}
