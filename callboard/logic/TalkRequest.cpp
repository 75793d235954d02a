/*
 * Turns a three-digit ticket number into a talk request file for voicer. After calls are stored,
 * it writes one request per number when the voice setting is on, then raises the call-sound flag
 * that the display acts on.
 */
#include "TalkRequest.h"

#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "settings/IniRedWrt.h"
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

void AnnounceStoredCalls(const QString &installationFolder, const QStringList &numbers)
{
    const QString settings = SettingsPathOf(installationFolder);
    // CALL SOUND is set even when the voice is off, so the chime can still play. A number that
    // WriteTalkRequest refuses is skipped, and the other numbers still get their requests.
    if (NumericValue(ReadSetting(Key::Display::TalkSelect, settings)) != 0) {
        for (const QString &number : numbers)
            WriteTalkRequest(installationFolder, number);
    }
    WriteSetting(Key::Display::CallSound, QStringLiteral("1"), settings);
}
