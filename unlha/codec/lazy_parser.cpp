#include "unlha/codec/lazy_parser.h"

#include <bit>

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

// Whether a longer match one position on is worth the literal it costs: four points
// a byte of length against a point a bit of distance, so that a slightly longer match
// from much further back loses to the held one.
bool better(Match next, Match held) {
    const int gain = 4 * static_cast<int>(next.length) - static_cast<int>(std::bit_width(next.distance));
    const int kept = 4 * static_cast<int>(held.length) - static_cast<int>(std::bit_width(held.distance));
    return gain > kept;
}

void parseGreedy(MatchFinder& mf, const LevelParams& level, BlockBuilder& blocks) {
    SlidingWindow& in = mf.input();
    for (;;) {
        mf.ensure(kLookahead);
        const std::uint32_t avail = in.lookahead();
        if (avail == 0) break;
        Match m;
        if (avail >= lh::kMinMatch) m = worthwhile(mf.longest(mf.insert(), lh::kMinMatch - 1, level.chain, level.nice));
        if (m.length == 0) {
            blocks.literal(in.data()[in.pos()]);
            in.advance(1);
            continue;
        }
        blocks.match(m.length, m.distance);
        in.advance(1);
        mf.skip(m.length - 1, kFiledInFull);
    }
}

// Each match is held back one position: if the next position has a longer one, the
// held byte goes out as a literal instead.
void parseLazyMatches(MatchFinder& mf, const LevelParams& level, BlockBuilder& blocks) {
    SlidingWindow& in = mf.input();
    for (;;) {
        mf.ensure(kLookahead);
        const std::uint32_t avail = in.lookahead();
        if (avail == 0) break;
        Match held;
        if (avail >= lh::kMinMatch) held = worthwhile(mf.longest(mf.insert(), lh::kMinMatch - 1, level.chain, level.nice));
        if (held.length == 0) {
            blocks.literal(in.data()[in.pos()]);
            in.advance(1);
            continue;
        }
        for (;;) {
            in.advance(1);
            mf.ensure(kLookahead);
            Match next;
            if (in.lookahead() >= lh::kMinMatch) {
                const std::uint32_t candidate = mf.insert();
                if (held.length < level.nice) {
                    const int chain = held.length >= level.good ? level.chain / 4 : level.chain;
                    next = worthwhile(mf.longest(candidate, held.length, chain, level.nice));
                }
            }
            if (next.length == 0 || !better(next, held)) break;
            blocks.literal(in.data()[in.pos() - 1]);
            held = next;
        }
        blocks.match(held.length, held.distance);
        // The held match started one byte back; this position is already filed.
        in.advance(1);
        mf.skip(held.length - 2, kFiledInFull);
    }
}

}  // namespace

void parseLazy(MatchFinder& finder, const LevelParams& level, BlockBuilder& blocks) {
    if (level.parse == Parse::Greedy)
        parseGreedy(finder, level, blocks);
    else
        parseLazyMatches(finder, level, blocks);
}

}  // namespace unlha
