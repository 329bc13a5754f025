// Parses one LZH header (level 0, 1 or 2) into an Entry.
#pragma once

#include <cstdint>
#include <optional>

#include "unlha/archive/entry.h"

namespace unlha {

// Reads and checks the header at `offset` of the archive open as fd (fileSize bytes long).
// Returns nullopt at the end marker or exactly at the end of the file. Throws
// ArchiveError(Damaged) for anything inconsistent and ArchiveError(Crc) for a header
// checksum or CRC mismatch.
std::optional<Entry> readHeader(int fd, std::uint64_t offset, std::uint64_t fileSize);

}  // namespace unlha
