#include "unlha/codec/block_splitter.h"

#include <array>
#include <bit>
#include <cmath>

namespace unlha {
namespace {

// Below this many symbols a second set of tables rarely pays for itself.
constexpr std::size_t kMinSplit = 2048;
constexpr int kCandidates = 8;  // split points tried: every eighth of the run

// n log2 n, from a table for the small counts that dominate.
double nLog2n(std::uint32_t n) {
    static const std::array<float, 4096> kTable = [] {
        std::array<float, 4096> t{};
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = static_cast<float>(static_cast<double>(i) * std::log2(static_cast<double>(i)));
        return t;
    }();
    return n < kTable.size() ? kTable[n] : n * std::log2(static_cast<double>(n));
}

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

// Bits of a block estimated from the entropy of its symbols plus a few bits of table
// per used symbol: far cheaper than building the codes, and close enough to choose
// where to split. `used` holds at least the C symbols the block uses.
double estimateBits(const BlockStats& stats, const UsedSymbols& used) {
    auto entropy = [](const std::uint32_t* f, const std::uint16_t* symbols, std::size_t n, double tableBits) {
        std::uint32_t total = 0;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t k = f[symbols[i]];
            total += k;
            // Unused symbols come and go unpredictably: their term is masked to +0.0,
            // which adds exactly nothing, instead of being skipped by a branch.
            const double term = nLog2n(k) - tableBits;
            sum += std::bit_cast<double>(std::bit_cast<std::uint64_t>(term) & (0 - std::uint64_t{k != 0}));
        }
        return nLog2n(total) - sum;
    };
    static constexpr std::array<std::uint16_t, lh::kMaxNP> kClasses = [] {
        std::array<std::uint16_t, lh::kMaxNP> all{};
        for (std::size_t j = 0; j < all.size(); ++j) all[j] = static_cast<std::uint16_t>(j);
        return all;
    }();
    double bits = 16 + 5 + 9 + 5 + entropy(stats.c.data(), used.c.data(), used.count, 4.0) +
                  entropy(stats.p(), kClasses.data(), lh::kMaxNP, 3.0);
    for (std::size_t j = 2; j < lh::kMaxNP; ++j) bits += static_cast<double>(stats.p()[j]) * static_cast<double>(j - 1);
    return bits;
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
        const double cost = estimateBits(head, used) + estimateBits(minus(stats, head), used);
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
