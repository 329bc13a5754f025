// Parses an archive's LZH headers (level 0, 1, 2 or 3) into Entries, one after another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "unlha/archive/entry.h"

namespace unlha {

// Holds archive bytes in one buffer refilled with pread: headers are small and close
// together (small entries' data lies between them), so most need no system call of
// their own, and a header is parsed where it lies in the buffer.
class HeaderSource {
public:
    HeaderSource(int fd, std::uint64_t fileSize);
    std::uint64_t fileSize() const { return fileSize_; }
    // Bytes [at, at + n) of the file, which must lie within fileSize(); valid until the
    // next call. Throws ArchiveError (Io; Damaged when the file turns out shorter).
    const std::uint8_t* bytes(std::uint64_t at, std::size_t n) {
        if (at >= bufAt_ && at - bufAt_ <= bufLen_ && n <= bufLen_ - (at - bufAt_)) return buf_.get() + (at - bufAt_);
        return refill(at, n);
    }

private:
    const std::uint8_t* refill(std::uint64_t at, std::size_t n);

    int fd_;
    std::uint64_t fileSize_, bufAt_ = 0;
    std::unique_ptr<std::uint8_t[]> buf_;
    std::size_t bufCapacity_ = 0, bufLen_ = 0;
};

class HeaderReader {
public:
    HeaderReader(int fd, std::uint64_t fileSize) : src_(fd, fileSize) {}
    // Reads and checks the header at `offset` into e, which must be a default Entry.
    // Returns false at the end marker (a zero byte that does not start a level-2 header
    // whose size is a multiple of 256) or exactly at the end of the file. Throws
    // ArchiveError(Damaged) for anything inconsistent and ArchiveError(Crc) for a header
    // checksum or CRC mismatch. A header longer than maxSize bytes is Damaged too.
    bool read(std::uint64_t offset, Entry& e, std::size_t maxSize = SIZE_MAX);

    // What one header's parse leaves for the next.
    struct Carry {
        std::string file, dir;            // decoded name parts, kept to reuse their storage
        Method lastMethod = Method::Lh0;  // archives mostly hold one or two methods
        bool checked = false;             // the last header had a checksum or CRC (and it matched)
    };

    // Whether the header last read carried a checksum or CRC, which matched.
    bool lastChecked() const { return carry_.checked; }

private:
    HeaderSource src_;
    Carry carry_;
};

}  // namespace unlha
