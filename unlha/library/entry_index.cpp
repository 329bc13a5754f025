#include "unlha/library/entry_index.h"

#include <stdexcept>

namespace unlha::library {

void EntryIndex::add(const Entry& e) {
    if (bounds_.empty())
        bounds_.push_back(e.headerOffset);
    else if (bounds_.back() != e.headerOffset)
        throw std::logic_error("archive entries are not contiguous");
    names_.add(e.name);
    bounds_.push_back(e.dataOffset + e.packedSize);
    if (withTimes_) {
        mtimes_.push_back(e.mtime);
        flags_.push_back(static_cast<std::uint8_t>((e.isDirectory ? kDirectory : 0) | (e.isSymlink ? kSymlink : 0) |
                                                   (e.headerLevel < 2 ? kDosTime : 0)));
    }
    if (withSizes_)
        sizes_.push_back(e.originalSize);
}

void EntryIndex::drop(std::size_t i) {
    if (dropped_.empty())
        dropped_.resize(size());
    dropped_[i] = true;
}

KeptEntries EntryIndex::kept() const {
    KeptEntries kept;
    std::size_t last = size();
    for (std::size_t i = 0; i < size(); ++i) {
        if (!dropped_.empty() && dropped_[i])
            continue;
        kept.add(bounds_[i], bounds_[i + 1], withSizes_ ? sizes_[i] : 0, {});
        last = i;
    }
    if (last < size())
        kept.lastName = names_[last];
    return kept;
}

}  // namespace unlha::library
