// The entries of an archive being added to, held compactly: their names in a NameTable
// and a few numbers each (about 33 bytes besides the name for an update, 24 for an add),
// so that an archive of a million entries costs tens of megabytes, not hundreds. Each
// entry is found by name, the first of a name (a later duplicate is never replaced),
// marked when a fresh file replaces it, and the rest give the runs of old bytes to keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/library/archive_splice.h"
#include "unlha/library/name_table.h"

namespace unlha::library {

class EntryIndex {
public:
    // withTimes: keep what an update compares (times, header levels, kinds); withSizes:
    // the original sizes, for a progress report's total.
    EntryIndex(bool withTimes, bool withSizes) : withTimes_(withTimes), withSizes_(withSizes) {}

    // The entries in stored order, each starting where the one before ends (as the reader
    // reads them).
    void add(const Entry& e);

    std::size_t size() const { return names_.size(); }
    // The first entry of that name.
    std::optional<std::size_t> find(std::string_view name) const { return names_.find(name); }

    // withTimes only:
    std::int64_t mtime(std::size_t i) const { return mtimes_[i]; }
    bool isDirectory(std::size_t i) const { return flags_[i] & kDirectory; }
    bool isSymlink(std::size_t i) const { return flags_[i] & kSymlink; }
    bool hasDosTime(std::size_t i) const { return flags_[i] & kDosTime; }  // two-second steps

    void drop(std::size_t i);
    // The entries not dropped, in their order.
    KeptEntries kept() const;

private:
    enum : std::uint8_t { kDirectory = 1,
                          kSymlink = 2,
                          kDosTime = 4 };

    const bool withTimes_, withSizes_;
    NameTable names_;
    std::vector<std::uint64_t> bounds_;  // where each entry starts, and where the last ends
    std::vector<std::int64_t> mtimes_;
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint64_t> sizes_;
    std::vector<bool> dropped_;
};

}  // namespace unlha::library
