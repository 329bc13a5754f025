// The entries of an archive being added to, held compactly: its names in one buffer and
// a few numbers per entry (about 33 bytes each besides the name), so that an archive of a
// million entries costs tens of megabytes, not hundreds. Each entry is found by name,
// the first of a name (a later duplicate is never replaced), marked when a fresh file
// replaces it, and the rest give the runs of old bytes to keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/library/archive_splice.h"

namespace unlha::library {

class EntryIndex {
public:
    // withSizes: keep the entries' original sizes, for a progress report's total.
    explicit EntryIndex(bool withSizes) : withSizes_(withSizes) {}

    // The entries in stored order, each starting where the one before ends (as the reader
    // reads them); then finish(), once, before find().
    void add(const Entry& e);
    void finish();

    std::size_t size() const { return mtimes_.size(); }
    // The first entry of that name.
    std::optional<std::size_t> find(std::string_view name) const;

    std::int64_t mtime(std::size_t i) const { return mtimes_[i]; }
    bool isDirectory(std::size_t i) const { return flags_[i] & kDirectory; }
    bool isSymlink(std::size_t i) const { return flags_[i] & kSymlink; }
    bool hasDosTime(std::size_t i) const { return flags_[i] & kDosTime; }  // two-second steps

    void drop(std::size_t i) { dropped_[i] = true; }
    // The entries not dropped, in their order.
    KeptEntries kept() const;

private:
    enum : std::uint8_t { kDirectory = 1, kSymlink = 2, kDosTime = 4 };
    static constexpr std::uint32_t kFree = UINT32_MAX;

    std::string_view name(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : nameEnds_[i - 1];
        return std::string_view(names_).substr(from, nameEnds_[i] - from);
    }

    const bool withSizes_;
    std::string names_;                     // every name, one after the other
    std::vector<std::uint64_t> nameEnds_;   // where each entry's name ends in names_
    std::vector<std::uint64_t> bounds_;     // where each entry starts, and where the last ends
    std::vector<std::int64_t> mtimes_;
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint64_t> sizes_;      // original sizes, withSizes_ only
    std::vector<bool> dropped_;
    std::vector<std::uint32_t> slots_;      // open addressing: entry numbers by name hash
};

}  // namespace unlha::library
