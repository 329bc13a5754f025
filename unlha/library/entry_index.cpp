#include "unlha/library/entry_index.h"

#include <bit>
#include <functional>
#include <stdexcept>

namespace unlha::library {

void EntryIndex::add(const Entry& e) {
    if (bounds_.empty())
        bounds_.push_back(e.headerOffset);
    else if (bounds_.back() != e.headerOffset)
        throw std::logic_error("archive entries are not contiguous");
    if (mtimes_.size() >= kFree)
        throw std::length_error("too many archive entries");
    bounds_.push_back(e.dataOffset + e.packedSize);
    names_.append(e.name);
    nameEnds_.push_back(names_.size());
    mtimes_.push_back(e.mtime);
    flags_.push_back(static_cast<std::uint8_t>((e.isDirectory ? kDirectory : 0) | (e.isSymlink ? kSymlink : 0) |
                                               (e.headerLevel < 2 ? kDosTime : 0)));
    if (withSizes_)
        sizes_.push_back(e.originalSize);
}

void EntryIndex::finish() {
    dropped_.assign(size(), false);
    // At most half full, so that a probe meets a free slot soon.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * size())), kFree);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < size(); ++i) {
        const std::string_view n = name(i);
        for (std::size_t at = std::hash<std::string_view>{}(n) & mask;; at = (at + 1) & mask) {
            if (slots_[at] == kFree) {
                slots_[at] = static_cast<std::uint32_t>(i);
                break;
            }
            if (name(slots_[at]) == n)
                break;  // a duplicate: the first keeps the name
        }
    }
}

std::optional<std::size_t> EntryIndex::find(std::string_view n) const {
    if (slots_.empty())
        return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(n) & mask; slots_[at] != kFree; at = (at + 1) & mask)
        if (name(slots_[at]) == n)
            return slots_[at];
    return std::nullopt;
}

KeptEntries EntryIndex::kept() const {
    KeptEntries kept;
    std::size_t last = size();
    for (std::size_t i = 0; i < size(); ++i) {
        if (dropped_[i])
            continue;
        kept.add(bounds_[i], bounds_[i + 1], withSizes_ ? sizes_[i] : 0, {});
        last = i;
    }
    if (last < size())
        kept.lastName = name(last);
    return kept;
}

}  // namespace unlha::library
