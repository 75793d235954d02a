#include "TalkRequest.h"

#include "AtomicFile.h"
#include "NumericValue.h"
#include "PathResolver.h"
#include "TextEncoding.h"

bool WriteTalkRequest(const QString &installationFolder, const QString &number)
{
    const QString trimmed = number.trimmed();
    if (!IsDigitsOfLength(trimmed, 3))
        return false;
    const QString path = ResolvePath(JoinPath(installationFolder, trimmed + QStringLiteral(".talk")));
    return ReplaceFileNotFollowingLinks(path, toCp932(trimmed) + "\r\n");
}
