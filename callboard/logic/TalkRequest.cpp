#include "TalkRequest.h"

#include "AtomicFile.h"
#include "PathResolver.h"
#include "TextEncoding.h"

void WriteTalkRequest(const QString &installationFolder, const QString &number)
{
    const QString trimmed = number.trimmed();
    const QString path = ResolvePath(JoinPath(installationFolder, trimmed + QStringLiteral(".talk")));
    ReplaceFileAtomically(path, toCp932(trimmed) + "\r\n");
}
