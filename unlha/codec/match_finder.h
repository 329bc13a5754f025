// Hash chains over the sliding window: every position is filed under a hash of its
// next four bytes, and a search walks that chain from the nearest match outwards.
// Three-byte matches, worth taking only when near, come from a second table that keeps
// just the latest position per hash of three bytes: a chain of four-byte hashes holds
// far fewer candidates that fail at once.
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
    // previous position with the same hash: where a search starts. The latest
    // position with the same three-byte hash is kept for the search that follows.
    std::uint32_t insert() {
        const std::uint32_t v = base_ + input_.pos();
        const std::uint8_t* p = input_.data() + input_.pos();
        std::uint32_t& h3 = head3_[hash3(p)];
        near3_ = h3;
        h3 = v;
        std::uint32_t& h = head_[hash4(p)];
        const std::uint32_t old = h;
        h = v;
        prev_[v & prevMask_] = old;
        return old;
    }

    // Files the current position for matches of four bytes or more only: for positions
    // inside a match taken, where the search is skipped.
    void insertLong() {
        const std::uint32_t v = base_ + input_.pos();
        std::uint32_t& h = head_[hash4(input_.data() + input_.pos())];
        prev_[v & prevMask_] = h;
        h = v;
    }

    // The longest match longer than `shorterThan`, walking at most `chain` candidates
    // from `candidate` (after the three-byte one of the last insert()) and stopping at
    // one of `nice` bytes; length 0 if none is longer.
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

    // Four bytes as one little-endian number, whatever the host.
    static std::uint32_t load4(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    // Past the end of input the buffer reads as zeros: a position with three bytes left
    // is filed as if a zero followed; candidates are compared byte by byte anyway.
    std::uint32_t hash4(const std::uint8_t* p) const { return (load4(p) * 2654435761u) >> hashShift_; }
    std::uint32_t hash3(const std::uint8_t* p) const { return ((load4(p) << 8) * 2654435761u) >> hash3Shift_; }
    // The three-byte match of the last insert(), or 0 if none lies in the window.
    // Whether there is one is as good as random: selects, not branches.
    std::uint32_t near3(const std::uint8_t* cur, std::uint32_t v) const {
        const std::uint32_t inWindow = 0u - static_cast<std::uint32_t>(near3_ >= v - window_);
        const std::uint32_t c = (near3_ & inWindow) | (v & ~inWindow);
        const std::uint32_t same = 0u - static_cast<std::uint32_t>(((load4(input_.data() + (c - base_)) ^ load4(cur)) & 0xFFFFFFu) == 0);
        return c & inWindow & same;
    }
    void rebase(std::uint32_t shift);

    SlidingWindow input_;
    std::uint32_t window_;
    std::uint32_t base_;  // chain position of buffer index 0
    int hashShift_;
    int hash3Shift_;
    std::uint32_t prevMask_;
    std::uint32_t near3_ = 0;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> head3_;
    std::unique_ptr<std::uint32_t[]> prev_;  // only entries of filed positions are read
};

}  // namespace unlha
