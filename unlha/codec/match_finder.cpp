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

// Chain positions start above two windows so that 0 always lies out of reach.
MatchFinder::MatchFinder(std::uint32_t window, int hashBits, ByteReader& in)
    : input_(window, in), window_(window), base_(2 * window), prevMask_(2 * window - 1) {
    const int bits = hashBitsFor(input_, window, hashBits);
    hashShift_ = 32 - bits;
    hash3Shift_ = 32 - (bits - 1);
    head_.assign(std::size_t{1} << bits, 0);
    head3_.assign(std::size_t{1} << (bits - 1), 0);
    prev_.reset(new std::uint32_t[2 * window]);
}

void MatchFinder::rebase(std::uint32_t shift) {
    base_ += shift;
    if (base_ < 0xC0000000u) return;
    // Long inputs: pull every stored position down so that they cannot overflow.
    const std::uint32_t delta = base_ - 2 * window_;
    auto lower = [delta](std::uint32_t& p) { p = p > delta ? p - delta : 0; };
    std::for_each(head_.begin(), head_.end(), lower);
    std::for_each(head3_.begin(), head3_.end(), lower);
    lower(near3_);
    std::for_each(prev_.get(), prev_.get() + 2 * window_, lower);
    base_ -= delta;
}

// A candidate is compared in full only if it agrees at the byte that would make it
// longer than the best so far and in its first four bytes.
Match MatchFinder::longest(std::uint32_t candidate, std::uint32_t shorterThan, int chain, std::uint32_t nice) const {
    const std::uint8_t* data = input_.data();
    const std::uint8_t* cur = data + input_.pos();
    const std::uint32_t maxLen = std::min<std::uint32_t>(input_.lookahead(), lh::kMaxMatch);
    Match best{shorterThan, 0};
    if (best.length >= maxLen) return {};
    if (nice > maxLen) nice = maxLen;
    const std::uint32_t v = base_ + input_.pos();
    const std::uint32_t limit = v - window_;
    if (best.length < lh::kMinMatch) {
        const std::uint32_t c = near3(cur, v);
        best = c ? Match{lh::kMinMatch, v - c} : best;
    }
    const std::uint32_t head = load4(cur);
    while (candidate >= limit && chain-- > 0) {
        const std::uint8_t* m = data + (candidate - base_);
        if (m[best.length] == cur[best.length] && load4(m) == head) {
            const std::uint32_t len = matchLength(m, cur, maxLen);
            if (len > best.length) {
                best = {len, v - candidate};
                if (len >= nice) break;
            }
        }
        candidate = prev_[candidate & prevMask_];
    }
    return best.distance ? best : Match{};
}

int MatchFinder::all(std::uint32_t candidate, int chain, std::uint32_t nice, Match* out) const {
    const std::uint8_t* data = input_.data();
    const std::uint8_t* cur = data + input_.pos();
    const std::uint32_t maxLen = std::min<std::uint32_t>(input_.lookahead(), lh::kMaxMatch);
    if (maxLen < lh::kMinMatch) return 0;
    if (nice > maxLen) nice = maxLen;
    const std::uint32_t v = base_ + input_.pos();
    const std::uint32_t limit = v - window_;
    std::uint32_t bestLen = lh::kMinMatch - 1;
    int n = 0;
    if (const std::uint32_t c = near3(cur, v)) {
        bestLen = lh::kMinMatch;
        out[n++] = {bestLen, v - c};
    }
    const std::uint32_t head = load4(cur);
    while (candidate >= limit && chain-- > 0) {
        const std::uint8_t* m = data + (candidate - base_);
        if (m[bestLen] == cur[bestLen] && load4(m) == head) {
            const std::uint32_t len = matchLength(m, cur, maxLen);
            if (len > bestLen) {
                bestLen = len;
                out[n++] = {len, v - candidate};
                if (len >= nice) break;
            }
        }
        candidate = prev_[candidate & prevMask_];
    }
    return n;
}

}  // namespace unlha
