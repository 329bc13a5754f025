// Reads an LZH archive: level 0, 1, 2 and 3 headers, and any method id; entries whose
// method has no decoder are listed but refuse extraction. All headers are read and checked
// when the archive is opened; entry data is streamed on demand. Any damage (truncation,
// CRC mismatch, sizes beyond the file, inconsistent header sizes) is an ArchiveError,
// never undefined behaviour. A file that does not start with a header (nor is empty, nor
// the end marker alone) is an archive only after a self-extracting program's stub: the
// first valid header within its first 64 KiB starts it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/codec/byte_stream.h"

namespace unlha {

class HeaderReader;

class ArchiveReader {
public:
    // Reads every header; throws ArchiveError(Damaged/Crc/Io).
    explicit ArchiveReader(const std::filesystem::path& file) : ArchiveReader(file, false) {}
    // Opens the archive without reading its headers: readNext() gives them one at a time,
    // so that a pass over a huge archive holds one entry, and entries() stays empty.
    struct Streamed {};
    ArchiveReader(const std::filesystem::path& file, Streamed) : ArchiveReader(file, true) {}
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    const std::filesystem::path& path() const { return path_; }
    // Where the first header lies: 0, or the size of a self-extracting program's stub.
    std::uint64_t archiveStart() const { return start_; }

    // Decodes an entry's data into out and checks its CRC (throws ArchiveError(Crc/Damaged)).
    void extract(const Entry& e, ByteWriter& out) const;
    // Decodes to nowhere and checks the CRC (the `t` command).
    void test(const Entry& e) const;

    // Reads the next header into `e` (a default Entry); false after the last. Throws as
    // the constructor does.
    bool readNext(Entry& e);

private:
    ArchiveReader(const std::filesystem::path& file, bool streamed);
    // Reads the headers from offset on; throws on reaching one of deadEnds (when given).
    void readEntries(HeaderReader& headers, std::uint64_t offset, const std::unordered_set<std::uint64_t>* deadEnds);
    void findArchiveInProgram(HeaderReader& headers);

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0, start_ = 0;
    std::vector<Entry> entries_;
    std::unique_ptr<HeaderReader> headers_;
    std::uint64_t nextOffset_ = 0;  // of readNext(): each entry starts after the previous one's data
};

}  // namespace unlha
