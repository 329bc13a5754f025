#include "unlha/codec/match_finder.h"

#include <algorithm>

namespace unlha {

namespace {

// A small window or input needs no more hash entries than it has positions: a larger
// table only costs cache misses, and clearing it for each of many small files would
// cost more than compressing them.
int hashBitsFor(SlidingWindow& input, std::uint32_t window, int hashBits) {
    hashBits = std::min(hashBits, static_cast<int>(std::bit_width(window)) + 1);
    input.ensure(SlidingWindow::kMaxLookahead);
    if (!input.atEnd()) return hashBits;
    return std::clamp(static_cast<int>(std::bit_width(input.lookahead())) + 1, 8, hashBits);
}

}  // namespace

// Positions start a window on, so that the zeros the heads start with lie out of reach.
// One window of links: the current position takes the slot of the one a window back,
// whose link a walk would follow out of the window anyway.
MatchFinder::MatchFinder(std::uint32_t window, int hashBits, ByteReader& in)
    : input_(window, in), window_(window), base_(window), prevMask_(window - 1) {
    const int bits = hashBitsFor(input_, window, hashBits);
    hashShift_ = 32 - bits;
    hash3Shift_ = 32 - (bits - 1);
    head_.assign(std::size_t{1} << bits, 0);
    head3_.assign(std::size_t{1} << (bits - 1), 0);
    prev_.reset(new std::uint16_t[window]);
}

int MatchFinder::all(std::uint32_t candidate, int chain, std::uint32_t nice, Match* out) const {
    const std::uint8_t* cur = input_.data() + input_.pos();
    const std::uint32_t maxLen = std::min<std::uint32_t>(input_.lookahead(), lh::kMaxMatch);
    if (maxLen < lh::kMinMatch) return 0;
    if (nice > maxLen) nice = maxLen;
    const std::uint32_t v = base_ + input_.pos();
    const std::uint32_t limit = reach();
    std::uint32_t bestLen = lh::kMinMatch - 1;
    int n = 0;
    if (const std::uint32_t d = near3(cur, limit)) {
        bestLen = lh::kMinMatch;
        out[n++] = {bestLen, d};
    }
    const std::uint32_t head = load4(cur);
    for (std::uint32_t d = candidate; d <= limit && chain-- > 0; d += prev_[(v - d) & prevMask_] + 1u) {
        const std::uint8_t* m = cur - d;
        if (m[bestLen] == cur[bestLen] && load4(m) == head) {
            const std::uint32_t len = matchLength(m, cur, maxLen);
            if (len > bestLen) {
                bestLen = len;
                out[n++] = {len, d};
                if (len >= nice) break;
            }
        }
    }
    return n;
}

}  // namespace unlha
