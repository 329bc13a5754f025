// Building an archive from the entries of an old one and freshly written entries.
//
// Kept entries are copied byte for byte, header and data as they are, in contiguous runs
// of the old file (in-kernel copies where the file systems allow), to the front of the
// new file; the writer puts the fresh entries and the end marker behind them. An archive
// update thus costs a copy of the old bytes, not a pass through every entry. LZH headers
// hold no offsets, so the runs stay valid.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/parallel/thread_pool.h"

namespace unlha::library {

struct ByteRange {
    std::uint64_t offset = 0, length = 0;
};

// What is kept of an old archive: the runs of its bytes the kept entries occupy, in
// their order, adjacent ones merged, and what a progress report tells of them.
struct KeptEntries {
    std::vector<ByteRange> ranges;
    std::size_t count = 0;
    std::uint64_t originalBytes = 0;  // the entries' original sizes together
    std::string lastName;             // of the last one

    // The next kept entry, bytes [from, to) of the old archive.
    void add(std::uint64_t from, std::uint64_t to, std::uint64_t originalSize, std::string_view name);
    // The bytes the ranges hold together: where the entries after them start.
    std::uint64_t length() const;
};

// Writes the ranges of `oldArchive` one after the other into `out` from its offset 0 on,
// on a thread of the pool, so that the caller can write the fresh entries behind them
// meanwhile (the copy uses explicit offsets and leaves the file position alone); their
// writeback starts as they are copied. get() waits for the copy and throws what it met:
// ArchiveError (NoSpace / ReadOnly / Io, Damaged when the archive is shorter). `out`
// must stay open until then.
parallel::TaskResult<void> copyRanges(int out, const std::filesystem::path& oldArchive, std::vector<ByteRange> ranges);

// Copies the first `length` bytes of the file `in` (named `inName` in errors) into `out`
// at offset `at`, on the calling thread. Throws as copyRanges does.
void copyFileInto(int out, std::uint64_t at, int in, std::uint64_t length, const std::filesystem::path& inName);

// Once its entries are copied, the old archive's cached pages are of no more use: it is
// about to be replaced. The returned task drops them while the new archive is being
// synced; otherwise the last close after the rename would, with the caller waiting
// (about 5 ms for a 44 MB archive). Keep it until the archive is committed.
parallel::TaskResult<void> dropCachedPages(const std::filesystem::path& oldArchive);

}  // namespace unlha::library
