// The notifier's inputs from outside: "hkserver.ini", the entries of a mailbox listing and
// the lines of an FTP listing (MLSD and "ls -l").
// Any bytes parse; a listing entry becomes a registration only with a nine-character code
// and a sender without blanks, TAB or line ends, and never when it lacks a date or a sender.
#include "FtpListing.h"
#include "FuzzInput.h"
#include "ListingEntry.h"
#include "ServerSettings.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Stands in for the mail library's check: one "@", nothing that could split a record.
bool plainEnough(const QString &text)
{
    if (text.isEmpty() || text.count(u'@') != 1)
        return false;
    for (QChar character : text) {
        if (character.isSpace() || character.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int kind = input.choice(4);
    const bool serverFile = kind == 1;
    const QByteArray bytes = input.rest();
    if (kind >= 2) {
        FTPFile entry;
        if (ParseListingLine(bytes, kind == 2, QDate(2026, 12, 12), entry)) {
            FUZZ_CHECK(!entry.FileName.isEmpty() && entry.FileName != u"." && entry.FileName != u"..");
            FUZZ_CHECK(!entry.SearchEnd && (entry.FileType == 0 || entry.FileType == 16));
        }
        return 0;
    }
    if (serverFile) {
        const ServerSettings settings = ParseServerSettings(bytes);
        for (const QString *value : {&settings.smtpHost, &settings.pop3Host, &settings.mailDomain,
                                     &settings.ftpHost, &settings.webDomain})
            FUZZ_CHECK(!value->contains(u'\n'));
        return 0;
    }
    const QString entry = QString::fromUtf8(bytes);
    const ListingVerdict verdict = JudgeListingEntry(entry, QDate(2026, 12, 12), plainEnough);
    if (verdict.kind != ListingVerdict::Kind::DeleteOnly) {
        FUZZ_CHECK(plainEnough(verdict.sender));
        // The intake removes every blank first: "D ate:" is a date marker too.
        const QString compact = QString(entry).remove(u' ');
        FUZZ_CHECK(compact.contains(QStringLiteral("Date:")) && compact.contains(QStringLiteral("From:")));
    }
    if (verdict.kind == ListingVerdict::Kind::Registration)
        FUZZ_CHECK(verdict.code.size() == 9);
    return 0;
}
