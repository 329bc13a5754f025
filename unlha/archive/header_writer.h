// Builds the level-2 header our writer stores in front of each entry.
#pragma once

#include <cstdint>
#include <vector>

#include "unlha/archive/entry.h"

namespace unlha {

// Checks a stored name (any bytes; one that is not UTF-8 is stored as it is): no NUL and
// no 0xFF (the separator of LZH paths), components joined by '/', none empty, "." or
// "..", not absolute. A directory or link name may not contain '|', which readers take as
// the link separator. Throws ArchiveError(UnsafeName).
void checkStoredName(const std::string& name, bool isDirectory, bool isSymlink);

// The complete header for e (name, method, sizes, CRC, mtime, mode; uid/gid when withOwner):
// UTF-8 names, with code page 65001 and UTF-16LE copies when not ASCII, the header CRC,
// and an empty comment when the total size would have a zero low byte. Throws ArchiveError(TooLarge)
// for sizes of 4 GiB or more or a name too long for the header.
std::vector<std::uint8_t> buildHeader(const Entry& e, bool withOwner);

// Sets packed size, original size and data CRC in a header made by buildHeader and
// recomputes its header CRC (the header size does not change).
void setHeaderData(std::vector<std::uint8_t>& header, std::uint64_t packed, std::uint64_t original,
                   std::uint16_t crc);

}  // namespace unlha
