/*
 * Maps the Windows attribute bits onto Linux: read-only and folder are derived from the stat mode,
 * while hidden, system and archive are stored as a decimal number in one extended attribute.
 * GetAttributes merges both sources, and AddAttributes rewrites the permission bits and the
 * extended attribute together.
 */
#include "files/FileAttributes.h"

#include "files/PathResolver.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

const char kAttributeName[] = "user.rudodo.attributes";
// Only these three bits are written to or read back from the attribute; read-only and folder
// always come from stat.
constexpr std::uint16_t kKeptInAttribute = Attribute::Hidden | Attribute::System | Attribute::Archive;

std::uint16_t storedBits(const QByteArray &path)
{
    char buffer[16] = {};
    // One byte of the buffer is held back, and the value is parsed from the returned length, so no
    // terminator is needed; a missing attribute gives -1 and thus no stored bits.
    const ssize_t length = ::getxattr(path.constData(), kAttributeName, buffer, sizeof buffer - 1);
    if (length <= 0)
        return 0;
    return static_cast<std::uint16_t>(QByteArray(buffer, length).toUInt() & kKeptInAttribute);
}

void storeBits(const QByteArray &path, std::uint16_t bits)
{
    bits &= kKeptInAttribute;
    // With nothing left to keep, the attribute is removed rather than stored as "0".
    if (bits == 0) {
        ::removexattr(path.constData(), kAttributeName);
        return;
    }
    const QByteArray text = QByteArray::number(bits);
    ::setxattr(path.constData(), kAttributeName, text.constData(), static_cast<size_t>(text.size()), 0);
}

} // namespace

std::uint16_t GetAttributes(const QString &path)
{
    const QByteArray native = QFile::encodeName(ResolvePath(path.trimmed()));
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        return 0;
    std::uint16_t bits = storedBits(native);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        bits |= Attribute::ReadOnly;
    if (S_ISDIR(info.st_mode))
        bits |= Attribute::Folder;
    return bits;
}

void AddAttributes(const QString &path, std::uint16_t bits)
{
    const QByteArray native = QFile::encodeName(ResolvePath(path.trimmed()));
    // Example: a file that is already hidden (2), asked for Hidden|Archive (34), shares bit 2, so
    // nothing changes. With bits 0 the test is always false, so the call goes on.
    if ((GetAttributes(path) & bits) != 0)
        return;
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        return;
    // Without ReadOnly only the owner's write bit is added; group and others keep what they had.
    mode_t mode = info.st_mode & 07777;
    if (bits & Attribute::ReadOnly)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    ::chmod(native.constData(), mode);
    storeBits(native, bits);
}
