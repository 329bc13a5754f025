// Parses one LZH header (level 0, 1 or 2) into an Entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "unlha/archive/entry.h"

namespace unlha {

// Reads an archive's headers through one buffer: headers are small and close together
// (small entries' data lies between them), so most need no system call of their own.
class HeaderSource {
public:
    HeaderSource(int fd, std::uint64_t fileSize);
    std::uint64_t fileSize() const { return fileSize_; }
    // Copies bytes [at, at + n) of the file, which must lie within fileSize(), to dst.
    // Throws ArchiveError (Io; Damaged when the file turns out shorter).
    void read(std::uint64_t at, std::uint8_t* dst, std::size_t n);

private:
    int fd_;
    std::uint64_t fileSize_, bufAt_ = 0;
    std::vector<std::uint8_t> buf_;
    std::size_t bufLen_ = 0;
};

// Reads and checks the header at `offset` of the archive `src`.
// Returns nullopt at the end marker or exactly at the end of the file. Throws
// ArchiveError(Damaged) for anything inconsistent and ArchiveError(Crc) for a header
// checksum or CRC mismatch.
std::optional<Entry> readHeader(HeaderSource& src, std::uint64_t offset);

}  // namespace unlha
