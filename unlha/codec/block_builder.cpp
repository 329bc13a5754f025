#include "unlha/codec/block_builder.h"

#include <algorithm>

#include "unlha/codec/block_splitter.h"

namespace unlha {

BlockBuilder::BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols)
    : encoder_(params, out), blockSymbols_(blockSymbols) {
    symbols_.reserve(blockSymbols);
}

void BlockBuilder::dropCostlyMatches() {
    const BlockCodes codes = encoder_.codesFor(stats_);
    // A symbol the block does not use yet would get a code a little longer than its longest.
    const std::uint32_t unused = *std::max_element(codes.c.begin(), codes.c.end()) + 2u;
    auto price = [&](std::uint8_t len) { return len ? std::uint32_t{len} : unused; };
    const int np = encoder_.params().np;
    const bool singleP = std::count_if(codes.p.begin(), codes.p.begin() + np, [](std::uint8_t l) { return l; }) <= 1;

    scratch_.clear();
    bool changed = false;
    std::size_t at = 0;  // offset of the current symbol's bytes
    for (const LzSymbol s : symbols_) {
        if (s.c < 256) {
            scratch_.push_back(s);
            ++at;
            continue;
        }
        const std::uint32_t length = s.c - 256u + lh::kMinMatch;
        const int j = std::bit_width(static_cast<unsigned>(s.distanceMinusOne));
        const std::uint32_t cost = codes.c[s.c] + (singleP ? 0u : codes.p[static_cast<std::size_t>(j)]) +
                                   (j > 1 ? static_cast<std::uint32_t>(j - 1) : 0u);
        std::uint32_t literals = 0;
        for (std::uint32_t k = 0; k < length && literals < cost; ++k) literals += price(codes.c[bytes_[at + k]]);
        if (literals < cost) {
            for (std::uint32_t k = 0; k < length; ++k) scratch_.push_back({bytes_[at + k], 0});
            changed = true;
        } else {
            scratch_.push_back(s);
        }
        at += length;
    }
    if (!changed) return;
    symbols_.swap(scratch_);
    stats_ = BlockStats{};
    for (const LzSymbol s : symbols_) stats_.add(s);
}

void BlockBuilder::flush() {
    if (symbols_.empty()) return;
    if (std::any_of(stats_.c.begin() + 256, stats_.c.end(), [](std::uint32_t f) { return f; }))
        dropCostlyMatches();
    // Literals put back can take a block past the symbol limit of the format.
    for (std::size_t start = 0; start < symbols_.size(); start += lh::kMaxBlockSymbols) {
        const std::size_t count = std::min<std::size_t>(lh::kMaxBlockSymbols, symbols_.size() - start);
        if (count == symbols_.size()) {
            writeBlocks(encoder_, symbols_.data(), count, stats_);
            break;
        }
        BlockStats part;
        for (std::size_t i = start; i < start + count; ++i) part.add(symbols_[i]);
        writeBlocks(encoder_, symbols_.data() + start, count, part);
    }
    symbols_.clear();
    bytes_.clear();
    stats_ = BlockStats{};
}

}  // namespace unlha
