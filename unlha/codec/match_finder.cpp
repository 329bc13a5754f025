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

// The thread's tables while no finder holds them.
thread_local std::unique_ptr<MatchTables> idleTables;

// Where a short input's positions may start from: below 2^31, they stay below 2^32.
constexpr std::uint32_t kLastStart = 1u << 31;
// The end a long input leaves, whose positions may have wrapped: the next finder clears.
constexpr std::uint32_t kMustClear = 0xFFFFFFFFu;

}  // namespace

// One window of links: the current position takes the slot of the one a window back,
// whose link a walk would follow out of the window anyway.
MatchFinder::MatchFinder(std::uint32_t window, int hashBits, const std::uint8_t* bytes, std::uint32_t size)
    : input_(window, bytes, size),
      window_(window),
      prevMask_(window - 1),
      tables_(idleTables ? std::move(idleTables) : std::make_unique<MatchTables>()) {
    const int bits = hashBitsFor(input_, window, hashBits);
    hashShift_ = 32 - bits;
    const std::size_t heads = std::size_t{1} << bits;
    MatchTables& t = *tables_;
    short_ = input_.atEnd();
    if (!short_ || t.end > kLastStart) {
        t.head.assign(heads, Filed{});
        t.head3.assign(heads / 2, Filed{});
        t.end = 0;
    }
    // What a table grows by is new and zero: out of reach like any older entry.
    if (t.head.size() < heads) t.head.resize(heads, Filed{});
    if (t.head3.size() < heads / 2) t.head3.resize(heads / 2, Filed{});
    if (t.prevSize < window) {
        t.prev.reset(new Filed[window]);
        t.prevSize = window;
    }
    base_ = t.end + window;
    head_ = t.head.data();
    head3_ = t.head3.data();
    prev_ = t.prev.get();
}

MatchFinder::~MatchFinder() {
    tables_->end = short_ ? base_ + input_.end() : kMustClear;
    if (!idleTables) idleTables = std::move(tables_);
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
    walk(cur, v, limit, candidate, bestLen, chain, nice, maxLen, [&](std::uint32_t len, std::uint32_t d) { out[n++] = {len, d}; });
    return n;
}

}  // namespace unlha
