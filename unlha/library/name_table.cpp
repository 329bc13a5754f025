#include "unlha/library/name_table.h"

#include <functional>
#include <stdexcept>

namespace unlha::library {

std::size_t NameTable::slotOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(name)&mask;
    while (slots_[at] != kFree && (*this)[slots_[at]] != name)
        at = (at + 1) & mask;
    return at;
}

void NameTable::append(std::string_view name) {
    text_.append(name);
    ends_.push_back(text_.size());
}

void NameTable::grow() {
    std::vector<std::uint32_t> old(slots_.empty() ? 16 : 2 * slots_.size(), kFree);
    old.swap(slots_);
    for (const std::uint32_t i : old)
        if (i != kFree)
            slots_[slotOf((*this)[i])] = i;
}

bool NameTable::add(std::string_view name) {
    const bool first = insert(name);
    if (!first)
        append(name);
    return first;
}

bool NameTable::insert(std::string_view name) {
    if (size() >= kFree)
        throw std::length_error("too many names");
    if (2 * (distinct_ + 1) > slots_.size())
        grow();
    const std::size_t at = slotOf(name);
    if (slots_[at] != kFree)
        return false;
    slots_[at] = static_cast<std::uint32_t>(size());
    append(name);
    ++distinct_;
    return true;
}

std::optional<std::size_t> NameTable::find(std::string_view name) const {
    if (slots_.empty())
        return std::nullopt;
    const std::size_t at = slotOf(name);
    if (slots_[at] == kFree)
        return std::nullopt;
    return slots_[at];
}

}  // namespace unlha::library
