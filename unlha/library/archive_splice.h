// Building an archive from the entries of an old one and freshly written entries.
//
// Kept entries are copied byte for byte, header and data as they are, in contiguous runs
// of the old file (in-kernel copies where the file systems allow); the fresh entries
// follow, then the end marker. An archive update thus costs a copy of the old bytes, not
// a pass through every entry. LZH headers hold no offsets, so the runs stay valid.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "unlha/archive/entry.h"

namespace unlha::library {

struct ByteRange {
    std::uint64_t offset = 0, length = 0;
};

// The ranges the entries occupy, adjacent ones merged, in the order given.
std::vector<ByteRange> rangesOf(const std::vector<const Entry*>& entries);

// Writes `out` (an existing empty file): the ranges of `oldArchive`, then every entry of
// the complete archive `fresh` (when given), then the end marker; synced. Throws
// ArchiveError (NoSpace / ReadOnly / Io).
void spliceArchive(const std::filesystem::path& out, const std::filesystem::path& oldArchive,
                   const std::vector<ByteRange>& ranges, const std::filesystem::path* fresh);

}  // namespace unlha::library
