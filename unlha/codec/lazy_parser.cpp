#include "unlha/codec/lazy_parser.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace unlha {
namespace {

// A three-byte match this far back costs more than three literals.
constexpr std::uint32_t kTooFar = 2048;

Match worthwhile(Match m) { return m.length == lh::kMinMatch && m.distance > kTooFar ? Match{} : m; }

constexpr std::uint32_t kLookahead = lh::kMaxMatch + 1;

// Positions inside a match taken are filed for longer matches only, but for the last
// few: the three-byte table keeps one position per hash, and the nearest is the one
// worth having.
constexpr std::uint32_t kFiledInFull = 4;

// What a match is worth: three points a byte of length against a point a bit of
// distance, so that a slightly longer match from much further back loses to a nearer one.
int points(Match m) { return 3 * static_cast<int>(m.length) - static_cast<int>(std::bit_width(m.distance)); }

// A match two positions on costs a second literal, which a longer match must make up.
constexpr int kSecondLiteral = 2;

// A short match from far back is worth a second look one more position on: its
// distance costs as much as its length saves, and a longer match there often starts
// where a literal would. Longer matches (past the level's limit) or nearer ones rarely
// lose, and the search costs.
bool worthSecondLook(const LevelParams& level, Match m) { return m.length <= level.secondLookUpTo && m.distance >= 128; }

// Packed data (compressed files, fonts) holds next to no matches, and the searches
// that find none are most of what it costs. After 2^runShift literals in a row only
// every second position is searched, one more being passed every 2^runShift literals
// up to the level's limit; those passed go out as literals and are still filed, so
// that later matches may start there, and stay in the block being filled, so that a
// match found next that starts among them may still take them back.
// Emits the literal at the current position, whose search found nothing, and after a
// long run of them (`run` counts the run) the next few unsearched.
[[gnu::always_inline]] inline void passLiterals(MatchFinder& mf, const LevelParams& level, BlockBuilder& blocks, std::uint32_t& run) {
    SlidingWindow& in = mf.input();
    const std::uint8_t* p = in.data() + in.pos();
    blocks.literal(p[0]);
    in.advance(1);
    if (++run < (1u << level.runShift)) return;
    std::uint32_t passed = std::min({run >> level.runShift, level.maxPassed, in.lookahead()});
    if (passed >= blocks.room()) passed = static_cast<std::uint32_t>(blocks.room()) - 1;
    blocks.literalsWithin(p + 1, passed);
    run += passed;
    mf.skip(passed, passed);
}

// Takes the match found at the current position as it stands (from `back` bytes
// before it) and moves past it.
void emitGreedily(MatchFinder& mf, BlockBuilder& blocks, Match m, std::uint32_t back = 0) {
    blocks.match(m.length + back, m.distance);
    mf.input().advance(1);
    mf.skip(m.length - 1, kFiledInFull);
}

// A match found after positions passed unsearched (`run` literals in a row) may start
// among them. If it covers some of the literals still in the block being filled, takes
// them back and the match from its start at once (the next position seldom has one
// worth losing those bytes) and returns true. Out of line: it is rare.
[[gnu::noinline]] bool emitCaughtUp(MatchFinder& mf, BlockBuilder& blocks, std::uint32_t run, Match m) {
    SlidingWindow& in = mf.input();
    const std::uint8_t* cur = in.data() + in.pos();
    const std::uint8_t* src = cur - m.distance;
    const std::uint32_t limit = std::min({run, static_cast<std::uint32_t>(blocks.pending()),
                                          lh::kMaxMatch - m.length, in.pos() - m.distance});
    std::uint32_t back = 0;
    while (back < limit && cur[-1 - static_cast<std::ptrdiff_t>(back)] == src[-1 - static_cast<std::ptrdiff_t>(back)]) ++back;
    if (back == 0) return false;
    blocks.takeBack(back);
    emitGreedily(mf, blocks, m, back);
    return true;
}

// Emits `held`, found at the current position, or a longer match one or two positions
// on with the bytes before it as literals (and so on from there), and moves past it.
void emitLazily(MatchFinder& mf, const LevelParams& level, BlockBuilder& blocks, Match held) {
    SlidingWindow& in = mf.input();
    for (;;) {
        in.advance(1);
        mf.ensure(kLookahead);
        Match next;
        if (in.lookahead() >= lh::kMinMatch) {
            const std::uint32_t candidate = mf.insert();
            if (held.length < level.nice) {
                const int chain = held.length >= level.good ? level.lazyChain / 4 : level.lazyChain;
                next = worthwhile(mf.longest(candidate, held.length, chain, level.nice));
            }
        }
        if (next.length && points(next) > points(held)) {
            blocks.literal(in.data()[in.pos() - 1]);
            held = next;
            continue;
        }
        std::uint32_t filed = 2;  // positions of held already filed
        if (worthSecondLook(level, held)) {
            in.advance(1);
            mf.ensure(kLookahead);
            Match after;
            if (in.lookahead() >= lh::kMinMatch) after = worthwhile(mf.longest(mf.insert(), held.length, level.lazyChain / 4, level.nice));
            if (after.length && points(after) - kSecondLiteral > points(held)) {
                blocks.literal(in.data()[in.pos() - 2]);
                blocks.literal(in.data()[in.pos() - 1]);
                held = after;
                continue;
            }
            filed = 3;
        }
        blocks.match(held.length, held.distance);
        in.advance(1);
        mf.skip(held.length - filed, kFiledInFull);
        return;
    }
}

// Searches each position (or, in long runs of literals, every few) and hands the matches
// found to `emit`, which moves past them.
template <typename Emit>
void parseMatches(MatchFinder& mf, const LevelParams& level, BlockBuilder& blocks, Emit emit) {
    SlidingWindow& in = mf.input();
    std::uint32_t run = 0;
    const std::uint32_t longRun = 1u << level.runShift;  // literals in a row before positions are passed
    for (;;) {
        mf.ensure(kLookahead);
        const std::uint32_t avail = in.lookahead();
        if (avail == 0) break;
        Match m;
        if (avail >= lh::kMinMatch) m = worthwhile(mf.longest(mf.insert(), lh::kMinMatch - 1, level.chain, level.nice));
        if (m.length == 0) {
            passLiterals(mf, level, blocks, run);
            continue;
        }
        const bool caughtUp = run >= longRun && emitCaughtUp(mf, blocks, run, m);
        run = 0;
        if (!caughtUp) emit(m);
    }
}

}  // namespace

void parseLazy(MatchFinder& finder, const LevelParams& level, BlockBuilder& blocks) {
    // Greedy takes each match as found; lazy holds it back while a position or two on
    // may have a better one, the held bytes then going out as literals.
    if (level.parse == Parse::Greedy)
        parseMatches(finder, level, blocks, [&](Match m) { emitGreedily(finder, blocks, m); });
    else
        parseMatches(finder, level, blocks, [&](Match m) { emitLazily(finder, level, blocks, m); });
}

}  // namespace unlha
