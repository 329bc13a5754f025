#include "unlha/codec/block_splitter.h"

#include <array>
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

// Bits of a block estimated from the entropy of its symbols plus a few bits of table
// per used symbol: far cheaper than building the codes, and close enough to choose
// where to split.
double estimateBits(const BlockStats& stats) {
    auto entropy = [](const std::uint32_t* f, std::size_t n, double tableBits) {
        std::uint32_t total = 0;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!f[i]) continue;
            total += f[i];
            sum += nLog2n(f[i]) - tableBits;
        }
        return nLog2n(total) - sum;
    };
    double bits = 16 + 5 + 9 + 5 + entropy(stats.c.data(), lh::kNC, 4.0) + entropy(stats.p.data(), lh::kMaxNP, 3.0);
    for (std::size_t j = 2; j < lh::kMaxNP; ++j) bits += static_cast<double>(stats.p[j]) * static_cast<double>(j - 1);
    return bits;
}

BlockStats minus(const BlockStats& whole, const BlockStats& part) {
    BlockStats rest = whole;
    for (std::size_t s = 0; s < lh::kNC; ++s) rest.c[s] -= part.c[s];
    for (std::size_t j = 0; j < lh::kMaxNP; ++j) rest.p[j] -= part.p[j];
    return rest;
}

}  // namespace

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats) {
    std::size_t bestSplit = 0;
    BlockStats bestHead;
    if (count >= kMinSplit) {
        double best = estimateBits(stats);
        BlockStats head;
        std::size_t done = 0;
        for (int q = 1; q < kCandidates; ++q) {
            const std::size_t at = count * static_cast<std::size_t>(q) / kCandidates;
            for (; done < at; ++done) head.add(symbols[done]);
            const double cost = estimateBits(head) + estimateBits(minus(stats, head));
            if (cost < best) {
                best = cost;
                bestSplit = at;
                bestHead = head;
            }
        }
    }
    if (bestSplit == 0) {
        encoder.write(symbols, count, stats);
        return;
    }
    writeBlocks(encoder, symbols, bestSplit, bestHead);
    writeBlocks(encoder, symbols + bestSplit, count - bestSplit, minus(stats, bestHead));
}

}  // namespace unlha
