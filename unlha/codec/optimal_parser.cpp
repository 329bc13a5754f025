#include "unlha/codec/optimal_parser.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "unlha/codec/block_splitter.h"

namespace unlha {
namespace {

using namespace lh;

// Bytes parsed together; each segment's symbols are written as one or more blocks.
constexpr std::uint32_t kSegment = 32 * 1024;
static_assert(kSegment <= kMaxBlockSymbols);
// A match at least this long is taken as it is: no searches inside it.
constexpr std::uint32_t kTakeWhole = 160;

struct Prices {
    std::array<std::uint32_t, kNC> c{};
    std::array<std::uint32_t, kMaxNP> p{};

    std::uint32_t distance(std::uint32_t d) const {
        const int j = distanceClass(d);
        return p[static_cast<std::size_t>(j)] + (j > 1 ? static_cast<std::uint32_t>(j - 1) : 0);
    }
};

// Prices from the code lengths the statistics would give; symbols the statistics never
// saw get a price a little above the longest code, so new choices stay possible.
Prices pricesFor(const BlockEncoder& encoder, const BlockStats& stats, int np) {
    const BlockCodes codes = encoder.codesFor(stats);
    Prices prices;
    auto fill = [](const std::uint8_t* len, int n, std::uint32_t* out) {
        const std::uint8_t longest = *std::max_element(len, len + n);
        for (int i = 0; i < n; ++i) out[i] = len[i] ? len[i] : static_cast<std::uint32_t>(std::max<int>(longest, 1) + 2);
    };
    fill(codes.c.data(), kNC, prices.c.data());
    fill(codes.p.data(), np, prices.p.data());
    return prices;
}

class SegmentParser {
public:
    SegmentParser(MatchFinder& finder, const LevelParams& level, BlockEncoder& encoder, int np)
        : finder_(finder), level_(level), encoder_(encoder), np_(np) {}

    // Parses and writes the next segment; false at the end of input.
    bool next() {
        SlidingWindow& in = finder_.input();
        finder_.ensure(kSegment + kMaxMatch + 1);
        const std::uint32_t n = std::min(in.lookahead(), kSegment);
        if (n == 0) return false;
        bytes_.assign(in.data() + in.pos(), in.data() + in.pos() + n);
        if (cost_.size() < n + 1) {
            cost_.resize(n + 1);
            step_.resize(n + 1);
        }
        gatherMatches(n);

        BlockStats stats = greedyStats(n);
        std::vector<LzSymbol> symbols;
        // Each pass is priced by the code lengths the previous one produced.
        for (int pass = 0; pass < level_.passes; ++pass) {
            shortestPath(n, pricesFor(encoder_, stats, np_));
            symbols = trace(n);
            stats = BlockStats{};
            for (LzSymbol s : symbols) stats.add(s);
        }
        writeBlocks(encoder_, symbols.data(), symbols.size(), stats);
        return true;
    }

private:
    // Files every position of the segment and keeps its matches, nearest first for
    // each length, clipped to the segment.
    void gatherMatches(std::uint32_t n) {
        SlidingWindow& in = finder_.input();
        matches_.clear();
        offsets_.assign(1, 0);
        Match found[kMaxMatch];
        std::uint32_t skip = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (in.lookahead() >= kMinMatch) {
                const std::uint32_t candidate = finder_.insert();
                if (skip == 0) {
                    const int k = finder_.all(candidate, level_.chain, level_.nice, found);
                    for (int m = 0; m < k; ++m) {
                        Match x = found[m];
                        x.length = std::min(x.length, n - i);
                        if (x.length < kMinMatch) break;
                        matches_.push_back(x);
                        if (x.length >= kTakeWhole) skip = x.length;
                    }
                }
            }
            if (skip) --skip;
            in.advance(1);
            offsets_.push_back(static_cast<std::uint32_t>(matches_.size()));
        }
    }

    // First-pass statistics: the longest match everywhere.
    BlockStats greedyStats(std::uint32_t n) const {
        BlockStats stats;
        for (std::uint32_t i = 0; i < n;) {
            if (offsets_[i + 1] > offsets_[i]) {
                const Match m = matches_[offsets_[i + 1] - 1];
                stats.add(LzSymbol::match(m.length, m.distance));
                i += m.length;
            } else {
                stats.add(LzSymbol::literal(bytes_[i]));
                ++i;
            }
        }
        return stats;
    }

    void shortestPath(std::uint32_t n, const Prices& prices) {
        constexpr std::uint32_t kInf = std::numeric_limits<std::uint32_t>::max();
        std::fill(cost_.begin(), cost_.begin() + n + 1, kInf);
        cost_[0] = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t here = cost_[i];
            if (here == kInf) continue;
            const std::uint32_t lit = here + prices.c[bytes_[i]];
            if (lit < cost_[i + 1]) {
                cost_[i + 1] = lit;
                step_[i + 1] = {1, 0};
            }
            std::uint32_t from = kMinMatch;
            for (std::uint32_t k = offsets_[i]; k < offsets_[i + 1]; ++k) {
                const Match m = matches_[k];
                const std::uint32_t base = here + prices.distance(m.distance);
                for (std::uint32_t len = from; len <= m.length; ++len) {
                    const std::uint32_t c = base + prices.c[static_cast<std::size_t>(matchSymbol(len))];
                    if (c < cost_[i + len]) {
                        cost_[i + len] = c;
                        step_[i + len] = {len, m.distance};
                    }
                }
                from = m.length + 1;
            }
        }
    }

    std::vector<LzSymbol> trace(std::uint32_t n) const {
        std::vector<LzSymbol> symbols;
        for (std::uint32_t i = n; i > 0;) {
            const Match s = step_[i];
            i -= s.length;
            if (s.distance == 0)
                symbols.push_back(LzSymbol::literal(bytes_[i]));
            else
                symbols.push_back(LzSymbol::match(s.length, s.distance));
        }
        std::reverse(symbols.begin(), symbols.end());
        return symbols;
    }

    MatchFinder& finder_;
    const LevelParams& level_;
    BlockEncoder& encoder_;
    int np_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Match> matches_;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> cost_;
    std::vector<Match> step_;  // how each position is best reached: length, distance (0: literal)
};

}  // namespace

void parseOptimal(MatchFinder& finder, const LevelParams& level, BlockEncoder& blocks) {
    SegmentParser parser(finder, level, blocks, blocks.params().np);
    while (parser.next()) {
    }
}

}  // namespace unlha
