#include "TalkRequest.h"

#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

bool WriteTalkRequest(const QString &installationFolder, const QString &number)
{
    const QString trimmed = number.trimmed();
    if (!IsDigitsOfLength(trimmed, 3))
        return false;
    const QString path = Installation(installationFolder).talkRequest(trimmed);
    return ReplaceFileNotFollowingLinks(path, toCp932(trimmed) + "\r\n");
}
