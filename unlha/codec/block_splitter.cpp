#include "unlha/codec/block_splitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace unlha {
namespace {

// Below this many symbols a second set of tables rarely pays for itself.
constexpr std::size_t kMinSplit = 2048;
constexpr int kCandidates = 8;  // split points tried: every eighth of the run

// The terms of the estimates below for the small counts that dominate: n log2 n, and
// the same less the table bits of a used C symbol (0 for an unused one, which adds
// exactly nothing). Filled before main, so that the loops read them without a guard.
constexpr std::size_t kTabled = 4096;
constexpr double kCTableBits = 4.0;
struct Terms {
    std::array<float, kTabled> nLog2n{};
    std::array<double, kTabled> c{};
};
const Terms kTerms = [] {
    Terms t;
    for (std::size_t i = 1; i < kTabled; ++i) {
        t.nLog2n[i] = static_cast<float>(static_cast<double>(i) * std::log2(static_cast<double>(i)));
        t.c[i] = static_cast<double>(t.nLog2n[i]) - kCTableBits;
    }
    return t;
}();

double nLog2n(std::uint32_t n) { return n < kTabled ? kTerms.nLog2n[n] : n * std::log2(static_cast<double>(n)); }

// A used symbol's term spares the branch on symbols that come and go. Counts past the
// table are rare: out of line, so that the loops over the symbols keep their sums and
// the table in registers.
[[gnu::noinline]] double cTermPastTable(std::uint32_t n) { return nLog2n(n) - kCTableBits; }
double cTerm(std::uint32_t n) { return n < kTabled ? kTerms.c[n] : cTermPastTable(n); }

// The C symbols a run uses, in ascending order: its parts use no others, so that
// their estimates need not visit the rest of the alphabet.
struct UsedSymbols {
    std::array<std::uint16_t, lh::kNC> c;
    std::size_t count = 0;
    std::uint32_t most = 0;  // the largest count: no part of the run has more of a symbol

    explicit UsedSymbols(const BlockStats& stats) {
        for (std::size_t i = 0; i < lh::kNC; ++i) {
            c[count] = static_cast<std::uint16_t>(i);
            count += stats.c[i] != 0;
            most = std::max(most, stats.c[i]);
        }
    }
};

// A part's C symbols so far: their count and the sum of their terms.
struct CEntropy {
    std::uint32_t total = 0;
    double terms = 0;
    void add(std::uint32_t k) {
        total += k;
        terms += cTerm(k);
    }
};

// Bits of a block estimated from the entropy of its symbols plus a few bits of table
// per used symbol: far cheaper than building the codes, and close enough to choose
// where to split. The C part comes summed over the symbols; `p` by distance class.
double estimateBits(const CEntropy& c, const std::uint32_t* p) {
    std::uint32_t total = 0;
    double terms = 0;
    for (std::size_t j = 0; j < lh::kMaxNP; ++j) {
        total += p[j];
        // Masked to +0.0 for an unused class, as cTerm gives for an unused symbol.
        const double term = nLog2n(p[j]) - 3.0;
        terms += std::bit_cast<double>(std::bit_cast<std::uint64_t>(term) & (0 - std::uint64_t{p[j] != 0}));
    }
    double bits = 16 + 5 + 9 + 5 + (nLog2n(c.total) - c.terms) + (nLog2n(total) - terms);
    for (std::size_t j = 2; j < lh::kMaxNP; ++j) bits += static_cast<double>(p[j]) * static_cast<double>(j - 1);
    return bits;
}

// `used` holds at least the C symbols the block uses.
double estimateBits(const BlockStats& stats, const UsedSymbols& used) {
    CEntropy c;
    for (std::size_t i = 0; i < used.count; ++i) c.add(stats.c[used.c[i]]);
    return estimateBits(c, stats.p());
}

// The estimates of a run split at a point, summed, from the block's counts up to the
// run's start, the point and the run's end: both parts in one pass over the used
// symbols, their counts never stored. A part's C counts add up to its symbols, given.
// Out of line: inside the splitter's loop its own loop ran short of registers.
[[gnu::noinline]] double splitBits(const BlockStats& atFrom, const BlockStats& atPoint, const BlockStats& atTo, const UsedSymbols& used,
                                   std::uint32_t headSymbols, std::uint32_t restSymbols) {
    double headTerms = 0;
    double restTerms = 0;
    auto sum = [&](auto term) {
        for (std::size_t i = 0; i < used.count; ++i) {
            const std::size_t s = used.c[i];
            const std::uint32_t atS = atPoint.c[s];
            headTerms += term(atS - atFrom.c[s]);
            restTerms += term(atTo.c[s] - atS);
        }
    };
    // Most runs have no count past the table: their loop needs no test for one.
    if (used.most < kTabled)
        sum([](std::uint32_t n) { return kTerms.c[n]; });
    else
        sum(cTerm);
    const CEntropy h{headSymbols, headTerms};
    const CEntropy r{restSymbols, restTerms};
    std::array<std::uint32_t, lh::kMaxNP> headP;
    std::array<std::uint32_t, lh::kMaxNP> restP;
    for (std::size_t j = 0; j < lh::kMaxNP; ++j) {
        headP[j] = atPoint.p()[j] - atFrom.p()[j];
        restP[j] = atTo.p()[j] - atPoint.p()[j];
    }
    return estimateBits(h, headP.data()) + estimateBits(r, restP.data());
}

BlockStats minus(const BlockStats& whole, const BlockStats& part) {
    BlockStats rest = whole;
    for (std::size_t s = 0; s < lh::kNC; ++s) rest.c[s] -= part.c[s];
    for (std::size_t j = 0; j < rest.slots.size(); ++j) rest.slots[j] -= part.slots[j];
    return rest;
}

std::size_t candidate(std::size_t count, int q) { return count * static_cast<std::size_t>(q) / kCandidates; }

// The block's counts up to every 32nd of it, taken as the block is first counted: the
// counts up to a point are counted on from the last mark before it (or the point tried
// before, if later) instead of from the start of its part. The block's own candidates
// are marks.
class Marks {
public:
    static constexpr std::size_t kMarks = 4 * kCandidates;

    // Counts the symbols up to the last mark. The marks are copies made as the count
    // goes (on the heap: they are too large to zero for every block).
    Marks(const LzSymbol* symbols, std::size_t count) : count_(count) {
        stats_.reserve(kMarks);
        stats_.emplace_back();
        for (std::size_t k = 1; k < kMarks; ++k) {
            stats_.push_back(stats_.back());
            stats_.back().add(symbols + at(k - 1), symbols + at(k));
        }
    }

    std::size_t at(std::size_t k) const { return count_ * k / kMarks; }
    // The last mark at or before x, for x below the block's count.
    std::size_t before(std::size_t x) const {
        const std::size_t k = x * kMarks / count_;
        return k + 1 < kMarks && at(k + 1) <= x ? k + 1 : k;
    }
    const BlockStats& operator[](std::size_t k) const { return stats_[k]; }

private:
    std::size_t count_;
    std::vector<BlockStats> stats_;
};

// Writes the block's symbols [from, to) at the run's best split point, each part split
// again in turn; atFrom and atTo are the block's counts up to the run's ends.
void writeRun(BlockEncoder& encoder, const LzSymbol* symbols, const Marks& marks, std::size_t from, std::size_t to,
              const BlockStats& atFrom, const BlockStats& atTo, bool kept) {
    const std::size_t count = to - from;
    const BlockStats stats = minus(atTo, atFrom);
    if (count < kMinSplit) {
        encoder.write(symbols + from, count, stats, kept);
        return;
    }
    const UsedSymbols used(stats);
    double best = estimateBits(stats, used);
    std::size_t bestSplit = from;
    BlockStats bestHead;
    BlockStats head;
    const BlockStats* last = &atFrom;  // the latest counts known, up to lastAt
    std::size_t lastAt = from;
    for (int q = 1; q < kCandidates; ++q) {
        const std::size_t point = from + candidate(count, q);
        const std::size_t k = marks.before(point);
        if (marks.at(k) > lastAt) {
            last = &marks[k];
            lastAt = marks.at(k);
        }
        if (lastAt < point) {
            if (last != &head) head = *last;
            head.add(symbols + lastAt, symbols + point);
            last = &head;
            lastAt = point;
        }
        const double cost = splitBits(atFrom, *last, atTo, used, static_cast<std::uint32_t>(point - from), static_cast<std::uint32_t>(to - point));
        if (cost < best) {
            best = cost;
            bestSplit = point;
            bestHead = *last;
        }
    }
    if (bestSplit == from) {
        encoder.write(symbols + from, count, stats, kept);
        return;
    }
    writeRun(encoder, symbols, marks, from, bestSplit, atFrom, bestHead, kept);
    writeRun(encoder, symbols, marks, bestSplit, to, bestHead, atTo, kept);
}

}  // namespace

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats) {
    if (count < kMinSplit) {
        encoder.write(symbols, count, stats);
        return;
    }
    const Marks marks(symbols, count);
    writeRun(encoder, symbols, marks, 0, count, marks[0], stats, false);
}

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, bool kept) {
    BlockStats stats;
    if (count < kMinSplit) {
        stats.add(symbols, symbols + count);
        encoder.write(symbols, count, stats, kept);
        return;
    }
    const Marks marks(symbols, count);
    stats = marks[Marks::kMarks - 1];
    stats.add(symbols + marks.at(Marks::kMarks - 1), symbols + count);
    writeRun(encoder, symbols, marks, 0, count, marks[0], stats, kept);
}

}  // namespace unlha
