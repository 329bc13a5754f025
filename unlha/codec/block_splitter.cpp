#include "unlha/codec/block_splitter.h"

#include <array>
#include <bit>
#include <cmath>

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

// A used symbol's term spares the branch on symbols that come and go.
double cTerm(std::uint32_t n) { return n < kTabled ? kTerms.c[n] : nLog2n(n) - kCTableBits; }

// The C symbols a run uses, in ascending order: its parts use no others, so that
// their estimates need not visit the rest of the alphabet.
struct UsedSymbols {
    std::array<std::uint16_t, lh::kNC> c;
    std::size_t count = 0;

    explicit UsedSymbols(const BlockStats& stats) {
        for (std::size_t i = 0; i < lh::kNC; ++i) {
            c[count] = static_cast<std::uint16_t>(i);
            count += stats.c[i] != 0;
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

// The estimates of a run split after `head`, summed: both parts in one pass over the
// used symbols, the rest's counts never stored.
double splitBits(const BlockStats& whole, const BlockStats& head, const UsedSymbols& used) {
    CEntropy h;
    CEntropy r;
    for (std::size_t i = 0; i < used.count; ++i) {
        const std::uint32_t k = head.c[used.c[i]];
        h.add(k);
        r.add(whole.c[used.c[i]] - k);
    }
    std::array<std::uint32_t, lh::kMaxNP> restP;
    for (std::size_t j = 0; j < lh::kMaxNP; ++j) restP[j] = whole.p()[j] - head.p()[j];
    return estimateBits(h, head.p()) + estimateBits(r, restP.data());
}

BlockStats minus(const BlockStats& whole, const BlockStats& part) {
    BlockStats rest = whole;
    for (std::size_t s = 0; s < lh::kNC; ++s) rest.c[s] -= part.c[s];
    for (std::size_t j = 0; j < rest.slots.size(); ++j) rest.slots[j] -= part.slots[j];
    return rest;
}

void addRange(BlockStats& stats, const LzSymbol* from, const LzSymbol* to) {
    for (const LzSymbol* s = from; s != to; ++s) stats.add(*s);
}

std::size_t candidate(std::size_t count, int q) { return count * static_cast<std::size_t>(q) / kCandidates; }

void writeKnown(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats, bool kept);

// Writes the run at its best split point, each part split again in turn; headAt(q)
// gives the statistics of the run up to candidate point q, asked for q = 1, 2, ... in turn
// (valid until the next call).
template <typename HeadAt>
void writeSplit(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats, bool kept,
                HeadAt headAt) {
    std::size_t bestSplit = 0;
    BlockStats bestHead;
    const UsedSymbols used(stats);
    double best = estimateBits(stats, used);
    for (int q = 1; q < kCandidates; ++q) {
        const BlockStats& head = headAt(q);
        const double cost = splitBits(stats, head, used);
        if (cost < best) {
            best = cost;
            bestSplit = candidate(count, q);
            bestHead = head;
        }
    }
    if (bestSplit == 0) {
        encoder.write(symbols, count, stats, kept);
        return;
    }
    writeKnown(encoder, symbols, bestSplit, bestHead, kept);
    writeKnown(encoder, symbols + bestSplit, count - bestSplit, minus(stats, bestHead), kept);
}

// A run whose statistics are known: the heads are counted as they are tried.
void writeKnown(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats, bool kept) {
    if (count < kMinSplit) {
        encoder.write(symbols, count, stats, kept);
        return;
    }
    BlockStats head;
    writeSplit(encoder, symbols, count, stats, kept, [&](int q) -> const BlockStats& {
        addRange(head, symbols + candidate(count, q - 1), symbols + candidate(count, q));
        return head;
    });
}

}  // namespace

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats) {
    writeKnown(encoder, symbols, count, stats, false);
}

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, bool kept) {
    BlockStats stats;
    if (count < kMinSplit) {
        addRange(stats, symbols, symbols + count);
        encoder.write(symbols, count, stats, kept);
        return;
    }
    std::array<BlockStats, kCandidates - 1> heads;
    for (int q = 1; q < kCandidates; ++q) {
        addRange(stats, symbols + candidate(count, q - 1), symbols + candidate(count, q));
        heads[static_cast<std::size_t>(q) - 1] = stats;
    }
    addRange(stats, symbols + candidate(count, kCandidates - 1), symbols + count);
    writeSplit(encoder, symbols, count, stats, kept, [&](int q) -> const BlockStats& { return heads[static_cast<std::size_t>(q) - 1]; });
}

}  // namespace unlha
