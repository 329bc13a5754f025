// Reads an LZH archive: level 0, 1 and 2 headers, methods -lh0-, -lh5-, -lh6-, -lh7-
// and -lhd-. All headers are read and checked when the archive is opened; entry data is
// streamed on demand. Any damage (truncation, CRC mismatch, sizes beyond the file,
// inconsistent header sizes) is an ArchiveError, never undefined behaviour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/codec/byte_stream.h"

namespace unlha {

class HeaderReader;

class ArchiveReader {
public:
    // Reads every header; throws ArchiveError(Damaged/Crc/Io).
    explicit ArchiveReader(const std::filesystem::path& file);
    // Opens the archive without reading its headers: readNext() gives them one at a time,
    // so that a pass over a huge archive holds one entry, and entries() stays empty.
    struct Streamed {};
    ArchiveReader(const std::filesystem::path& file, Streamed);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    const std::filesystem::path& path() const { return path_; }

    // Decodes an entry's data into out and checks its CRC (throws ArchiveError(Crc/Damaged)).
    void extract(const Entry& e, ByteWriter& out) const;
    // Decodes to nowhere and checks the CRC (the `t` command).
    void test(const Entry& e) const;
    // Copies the entry's packed bytes unchanged (for carrying an entry into a new archive).
    void copyPacked(const Entry& e, ByteWriter& out) const;

    // Reads the next header into `e` (a default Entry); false after the last. Throws as
    // the constructor does.
    bool readNext(Entry& e);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
    std::unique_ptr<HeaderReader> headers_;
    std::uint64_t nextOffset_ = 0;  // each entry starts after the previous one's data
};

}  // namespace unlha
