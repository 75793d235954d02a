// The settings file: any bytes parse, and a key written reads back as written while
// every other key keeps its value.
#include "FuzzInput.h"
#include "settings/IniDocument.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// Two entries count as one key when both section and key match ignoring case; the checks below let
// only that one key change.
const char *const kSections[] = {"USER INFOMATION", "A", "rudodo1 infomation"};
const char *const kKeys[] = {"TODAY", "MLOCK", "X", "user name"};

// Strips spaces and TABs from both ends only, as a written value is expected to read back; " a
// b\t" gives "a b", and other blanks stay.
QByteArray trimmedBlanks(QByteArray bytes)
{
    while (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.front() == '\t'))
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\t'))
        bytes.chop(1);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int section = input.choice(3);
    const int key = input.choice(4);
    QByteArray value = input.until('\n');
    // Values differing only in CR or NUL would differ after this step, so the check compares
    // against the replaced bytes.
    value.replace('\r', ' ').replace('\0', ' '); // the writer makes a value one line
    IniDocument document(input.rest());

    // All twelve pairs are read before the write; an absent key stays an empty optional, so a key
    // that appears from nowhere also fails the later check.
    std::optional<QByteArray> before[3][4];
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k)
            before[s][k] = document.value(kSections[s], kKeys[k]);

    document.setValue(kSections[section], kKeys[key], value);
    const auto written = document.value(kSections[section], kKeys[key]);
    // The key just written must exist and read back with its outer blanks dropped, whatever the
    // file held before.
    FUZZ_CHECK(written && *written == trimmedBlanks(value));
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k)
            if (QString(kSections[s]).compare(kSections[section], Qt::CaseInsensitive) != 0 ||
                QString(kKeys[k]).compare(kKeys[key], Qt::CaseInsensitive) != 0)
                FUZZ_CHECK(document.value(kSections[s], kKeys[k]) == before[s][k]);
    return 0;
}
