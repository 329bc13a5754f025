// Hash chains over the sliding window: every position is filed under a hash of its
// next three bytes, and a search walks that chain from the nearest match outwards.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "unlha/codec/lh_format.h"
#include "unlha/codec/sliding_window.h"

namespace unlha {

struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
};

class MatchFinder {
public:
    // Reads the first part of the input; a hash table of up to 2^hashBits entries.
    MatchFinder(std::uint32_t window, int hashBits, ByteReader& in);

    SlidingWindow& input() { return input_; }

    // Ensures `need` bytes of lookahead (or the end of input) and keeps the chains valid.
    void ensure(std::uint32_t need) {
        const std::uint32_t shift = input_.ensure(need);
        if (shift) rebase(shift);
    }

    // Files the current position (needs three bytes of lookahead) and returns the
    // previous position with the same hash: where a search starts.
    std::uint32_t insert() {
        const std::uint32_t v = base_ + input_.pos();
        std::uint32_t& h = head_[hash(input_.data() + input_.pos())];
        const std::uint32_t old = h;
        h = v;
        prev_[v & prevMask_] = old;
        return old;
    }

    // The longest match longer than `shorterThan`, walking at most `chain` candidates
    // from `candidate` and stopping at one of `nice` bytes; length 0 if none is longer.
    Match longest(std::uint32_t candidate, std::uint32_t shorterThan, int chain, std::uint32_t nice) const;

    // All useful matches: for each length found, the nearest match of that length or
    // longer, by increasing length. Returns how many were stored in `out`.
    int all(std::uint32_t candidate, int chain, std::uint32_t nice, Match* out) const;

    static std::uint32_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t max) {
        std::uint32_t n = 0;
        while (n < max) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            const std::uint64_t d = x ^ y;
            if (d) {
                n += static_cast<std::uint32_t>(
                    (std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d)) >> 3);
                return n < max ? n : max;
            }
            n += 8;
        }
        return max;
    }

private:
    std::uint32_t hash(const std::uint8_t* p) const {
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16);
        return (v * 2654435761u) >> hashShift_;
    }
    void rebase(std::uint32_t shift);

    SlidingWindow input_;
    std::uint32_t window_;
    std::uint32_t base_;  // chain position of buffer index 0
    int hashShift_;
    std::uint32_t prevMask_;
    std::vector<std::uint32_t> head_;
    std::unique_ptr<std::uint32_t[]> prev_;  // only entries of filed positions are read
};

}  // namespace unlha
