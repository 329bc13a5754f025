// Names held compactly: one buffer of their bytes and two numbers each (where a name
// ends, and its slot in an open-addressing table), about 16 bytes besides the name where
// a std::unordered_set<std::string> takes some 70. Each name added gets the next number;
// a name is found by its first number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unlha::library {

class NameTable {
public:
    // Adds `name` as number size(), whether or not an earlier one has it (find() keeps
    // giving the earlier one). Returns whether it is the first of its name.
    bool add(std::string_view name);
    // Adds `name` only when no earlier one has it; returns whether it did.
    bool insert(std::string_view name);

    std::optional<std::size_t> find(std::string_view name) const;
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(from, ends_[i] - from);
    }

private:
    static constexpr std::uint32_t kFree = UINT32_MAX;
    // The slot holding `name`'s first number, or the free slot where it would go.
    std::size_t slotOf(std::string_view name) const;
    void append(std::string_view name);
    void grow();

    std::string text_;                  // every name, one after the other
    std::vector<std::uint64_t> ends_;   // where each name ends in text_
    std::vector<std::uint32_t> slots_;  // numbers by hash, at most half of them taken
    std::size_t distinct_ = 0;
};

}  // namespace unlha::library
