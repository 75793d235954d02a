#pragma once

#include <QString>

#include <cstdint>

// Windows file attribute bits. On Linux read-only is the absence of write permission;
// hidden, system and archive are kept in an extended attribute where the file system
// has them (and are silently not kept elsewhere); folder comes from the file type.
namespace Attribute {
constexpr std::uint16_t Normal = 0;
constexpr std::uint16_t ReadOnly = 1;
constexpr std::uint16_t Hidden = 2;
constexpr std::uint16_t System = 4;
constexpr std::uint16_t Folder = 16;
constexpr std::uint16_t Archive = 32;
} // namespace Attribute

// The attribute bits of the file; 0 when they cannot be read.
std::uint16_t GetAttributes(const QString &path);

// If none of `bits` is set on the file yet, sets its attributes to exactly `bits`
// (0 makes it a normal, writable file). Errors are ignored.
void AddAttributes(const QString &path, std::uint16_t bits);
