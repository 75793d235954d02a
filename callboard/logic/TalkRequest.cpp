#include "TalkRequest.h"

#include "AtomicFile.h"
#include "PathResolver.h"
#include "TextEncoding.h"

#include <algorithm>

bool IsTicketNumber(const QString &number)
{
    return number.size() == 3 &&
           std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool WriteTalkRequest(const QString &installationFolder, const QString &number)
{
    const QString trimmed = number.trimmed();
    if (!IsTicketNumber(trimmed))
        return false;
    const QString path = ResolvePath(JoinPath(installationFolder, trimmed + QStringLiteral(".talk")));
    return ReplaceFileNotFollowingLinks(path, toCp932(trimmed) + "\r\n");
}
