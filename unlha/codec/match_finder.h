// Hash chains over the sliding window: every position is filed under a hash of its
// next four bytes, and a search walks that chain from the nearest match outwards.
// Three-byte matches, worth taking only when near, come from a second table that keeps
// just the latest position per hash of three bytes: a chain of four-byte hashes holds
// far fewer candidates that fail at once.
// The tables stay with the thread from one finder to the next: clearing them for each
// of many small files cost more than compressing them.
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

// A position as the tables hold it. A type of its own: the compiler then knows that
// filing one leaves the finder's members alone, and keeps them in registers.
enum class Filed : std::uint32_t {};

// The heads and links a finder files into, as its thread's last finder left them.
struct MatchTables {
    std::vector<Filed> head;
    std::vector<Filed> head3;
    std::unique_ptr<Filed[]> prev;
    std::uint32_t prevSize = 0;
    std::uint32_t end = 0;  // one past the last position filed; above 2^31: clear first
};

class MatchFinder {
public:
    // Over `size` bytes in memory (see SlidingWindow); a hash table of up to
    // 2^hashBits entries.
    MatchFinder(std::uint32_t window, int hashBits, const std::uint8_t* bytes, std::uint32_t size);
    ~MatchFinder();
    MatchFinder(const MatchFinder&) = delete;
    MatchFinder& operator=(const MatchFinder&) = delete;

    SlidingWindow& input() { return input_; }

    // Ensures `need` bytes of lookahead (or the end of input).
    void ensure(std::uint32_t need) { base_ += input_.ensure(need); }

    // Files the current position (needs three bytes of lookahead) and returns the
    // distance back to the previous position with the same hash: where a search starts
    // (beyond the window if there is none). The latest position with the same
    // three-byte hash is kept for the search that follows.
    std::uint32_t insert() {
        const std::uint32_t v = base_ + input_.pos();
        const std::uint32_t mixed = mix(load4(input_.data() + input_.pos()));
        Filed& h3 = head3_[hash3(mixed, hashShift_)];
        near3_ = v - static_cast<std::uint32_t>(h3);
        h3 = Filed{v};
        Filed& h = head_[hash4(mixed, hashShift_)];
        const std::uint32_t d = v - static_cast<std::uint32_t>(h);
        prev_[v & prevMask_] = h;
        h = Filed{v};
        return d;
    }

    // Files the next `n` positions and moves past them: for matches of four bytes or
    // more only (positions inside a match taken, where no search is made), but for the
    // last `full` of them. Positions too near the end of input to be filed are passed.
    void skip(std::uint32_t n, std::uint32_t full) {
        const std::uint32_t avail = input_.lookahead();
        const std::uint32_t fileable = avail >= lh::kMinMatch ? avail - (lh::kMinMatch - 1) : 0;
        const std::uint32_t filed = n < fileable ? n : fileable;
        const std::uint32_t longOnly = filed > full ? filed - full : 0;
        const std::uint8_t* p = input_.data() + input_.pos();
        const std::uint32_t v = base_ + input_.pos();
        // As insert() does, but no search follows: the three-byte head is only written,
        // and the loop without it comes first.
        std::uint32_t k = 0;
        for (; k < longOnly; ++k) {
            Filed& h = head_[hash4(mix(load4(p + k)), hashShift_)];
            prev_[(v + k) & prevMask_] = h;
            h = Filed{v + k};
        }
        for (; k < filed; ++k) {
            const std::uint32_t mixed = mix(load4(p + k));
            head3_[hash3(mixed, hashShift_)] = Filed{v + k};
            Filed& h = head_[hash4(mixed, hashShift_)];
            prev_[(v + k) & prevMask_] = h;
            h = Filed{v + k};
        }
        input_.advance(n);
    }

    // The longest match longer than `shorterThan`, walking at most `chain` candidates
    // from `candidate` (after the three-byte one of the last insert()) and stopping at
    // one of `nice` bytes; length 0 if none is longer.
    // Inline: the parsers call it at most positions, and most searches end at once.
    [[gnu::always_inline]] Match longest(std::uint32_t candidate, std::uint32_t shorterThan, int chain, std::uint32_t nice) const {
        const std::uint8_t* cur = input_.data() + input_.pos();
        const std::uint32_t avail = input_.lookahead();
        const std::uint32_t maxLen = avail < lh::kMaxMatch ? avail : lh::kMaxMatch;
        if (shorterThan >= maxLen) return {};
        if (nice > maxLen) nice = maxLen;
        const std::uint32_t v = base_ + input_.pos();
        const std::uint32_t limit = reach();
        Match best{shorterThan, 0};
        walk(cur, v, limit, candidate, shorterThan, chain, nice, maxLen, [&](std::uint32_t len, std::uint32_t d) { best = {len, d}; });
        if (best.distance) return best;
        // Any four-byte match beats a three-byte one: it is only looked for when none.
        if (shorterThan < lh::kMinMatch) {
            const std::uint32_t d = near3(cur, limit);
            if (d) return {lh::kMinMatch, d};
        }
        return {};
    }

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

    // Eight bytes as one little-endian number, whatever the host.
    static std::uint64_t load8(const std::uint8_t* p) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        return x;
    }

    // Four bytes as one little-endian number, whatever the host.
    static std::uint32_t load4(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    // Walks at most `chain` candidates from `candidate` for the position v at `cur` and
    // calls `longer(length, distance)` for each match longer than `length` and than all
    // found before it, stopping at one of `nice` bytes (nice <= maxLen, the longest the
    // lookahead allows).
    // Candidates count by their offset from the oldest position in reach, which indexes
    // their bytes. Each link must lead to a smaller offset: one unsigned test for a link
    // out of reach and for the link of the oldest position, a window back, whose slot the
    // current position has just taken (a position 4 GiB back, at distance 0, is never a
    // candidate).
    template <typename Longer>
    [[gnu::always_inline]] void walk(const std::uint8_t* cur, std::uint32_t v, std::uint32_t limit, std::uint32_t candidate,
                                     std::uint32_t length, int chain, std::uint32_t nice, std::uint32_t maxLen,
                                     Longer longer) const {
        if (candidate - 1 >= limit) return;
        // Copies: the caller's stores could alias members for all the compiler knows.
        const Filed* prev = prev_;
        const std::uint32_t mask = prevMask_;
        const std::uint32_t oldest = v - limit;
        const std::uint8_t* from = cur - limit;
        Needed need = needed(cur, from, length);
        std::uint32_t p = v - candidate;
        std::uint32_t off = limit - candidate;
        for (int left = chain; left > 0; --left) {
            if (agrees(off, need)) {
                const std::uint32_t len = matchLength(from + off, cur, maxLen);
                if (len > length) {
                    length = len;
                    longer(len, limit - off);
                    if (len >= nice) break;
                    need = needed(cur, from, len);
                }
            }
            p = static_cast<std::uint32_t>(prev[p & mask]);
            const std::uint32_t next = p - oldest;
            if (next >= off) break;
            off = next;
        }
    }

    // Positions count on modulo 2^32 and are never rebased: distances are differences,
    // and an entry old enough to wrap into reach (after 4 GiB) only gives one more
    // candidate, compared byte by byte like any other. A finder's first position lies a
    // window past the last one filed before, so entries left by earlier inputs (or the
    // zeros of new ones) are out of its reach and it finds what a cleared table would.
    // Only an input that ends within the first lookahead is counted on from there (and
    // only below 2^31): its positions cannot wrap onto those entries.
    // A chain link is the position filed before under the same hash, as the head held
    // it: filing copies it, with no clamp, and a walk ends at a link out of reach by the
    // same test that ends it at a distance (twice the cache of 16-bit distances, paid
    // back by the instructions saved at every position).
    // How far back candidates may lie: a window, or to the start of input.
    std::uint32_t reach() const { return input_.pos() < window_ ? input_.pos() : window_; }

    // What a candidate must share with the current position to be longer than a match
    // of `length`: every byte up to that length, and at least the first four (shorter
    // matches come from the three-byte table). One load checks the last eight of them,
    // or all at the start; a candidate that passes is compared in full.
    struct Needed {
        const std::uint8_t* from;  // where the load starts, from the oldest byte in reach
        std::uint64_t bytes;       // the current position's eight bytes there
        std::uint64_t mask;        // the ones that count
    };
    static Needed needed(const std::uint8_t* cur, const std::uint8_t* oldest, std::uint32_t length) {
        // By the last byte's place in the load: the mask of that byte and those before it.
        static constexpr std::uint64_t kBytesUpTo[8] = {0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~std::uint64_t{0}};
        const std::uint32_t last = length > 3 ? length : 3;
        const std::uint32_t span = last < 7 ? last : 7;
        const std::uint32_t at = last - span;
        return {oldest + at, load8(cur + at), kBytesUpTo[span]};
    }
    // Of the candidate `off` bytes after the oldest in reach.
    static bool agrees(std::uint32_t off, const Needed& need) { return ((load8(need.from + off) ^ need.bytes) & need.mask) == 0; }

    // Past the end of input the buffer reads as zeros: a position with three bytes left
    // is filed as if a zero followed; candidates are compared byte by byte anyway.
    static std::uint32_t mix(std::uint32_t bytes) { return bytes * 2654435761u; }
    static std::uint32_t hash4(std::uint32_t mixed, int shift) { return mixed >> shift; }
    // The three-byte table has half the entries: the same shift as the four-byte hash's,
    // one bit lower (mix(bytes << 8) is mixed << 8), so that both shift by one register.
    static std::uint32_t hash3(std::uint32_t mixed, int shift) { return ((mixed << 7) & 0x7FFFFFFFu) >> shift; }
    // The distance of the three-byte match of the last insert(), or 0 if there is none
    // in reach. Whether there is one in reach is as good as random: a select, not a
    // branch (the caller branches on the result anyway).
    std::uint32_t near3(const std::uint8_t* cur, std::uint32_t reach) const {
        const std::uint32_t d = near3_ & (0u - static_cast<std::uint32_t>(near3_ <= reach));
        return ((load4(cur - d) ^ load4(cur)) << 8) == 0 ? d : 0;
    }

    SlidingWindow input_;
    std::uint32_t window_;
    std::uint32_t base_;  // chain position of buffer index 0, modulo 2^32
    int hashShift_;
    std::uint32_t prevMask_;
    std::uint32_t near3_ = 0;
    bool short_;  // the input ended within the first lookahead
    std::unique_ptr<MatchTables> tables_;
    Filed* head_;
    Filed* head3_;
    Filed* prev_;  // only entries of positions this finder filed are read
};

}  // namespace unlha
