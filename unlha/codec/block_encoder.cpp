#include "unlha/codec/block_encoder.h"

#include <algorithm>

#include "unlha/codec/huffman_builder.h"

namespace unlha {
namespace {

using namespace lh;

int usedCount(const std::uint8_t* lengths, int alphabet) {
    int n = alphabet;
    while (n > 0 && lengths[n - 1] == 0) --n;
    return n;
}

int symbolsUsed(const std::uint8_t* lengths, int alphabet) {
    return static_cast<int>(std::count_if(lengths, lengths + alphabet, [](std::uint8_t l) { return l != 0; }));
}

// Visits the T symbols (with their extra bits) that code the C lengths.
template <typename Emit>
void forEachTSymbol(const std::uint8_t* lengths, int n, Emit emit) {
    int i = 0;
    while (i < n) {
        if (lengths[i]) {
            emit(lengths[i] + 2, 0, 0);
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < n && lengths[i + run] == 0) ++run;
        i += run;
        if (run <= 2) {
            for (int k = 0; k < run; ++k) emit(0, 0, 0);
        } else if (run <= 18) {
            emit(1, 4, run - 3);
        } else if (run == 19) {
            emit(0, 0, 0);
            emit(1, 4, 15);
        } else {
            emit(2, 9, run - 20);  // n <= 510, so a run is at most 510
        }
    }
}

}  // namespace

BlockEncoder::BlockEncoder(const StreamParams& params, BitWriter& out) : params_(params), out_(out) {}

BlockCodes BlockEncoder::codesFor(const BlockStats& stats) const {
    BlockCodes codes;
    buildCodeLengths(stats.c, kMaxCodeLength, codes.c);
    if (symbolsUsed(codes.c.data(), kNC) == 1) {
        // bsdtar rejects the one-symbol form for C: pair the symbol with an unused one.
        codes.c[codes.c[0] ? 1 : 0] = 1;
    }
    buildCodeLengths(std::span(stats.p.data(), static_cast<std::size_t>(params_.np)), kMaxCodeLength,
                     std::span(codes.p.data(), static_cast<std::size_t>(params_.np)));
    std::array<std::uint32_t, kNT> tFreq{};
    forEachTSymbol(codes.c.data(), usedCount(codes.c.data(), kNC), [&](int t, int, int) { ++tFreq[t]; });
    buildCodeLengths(tFreq, kMaxCodeLength, codes.t);
    return codes;
}

void BlockEncoder::writePtLengths(const std::uint8_t* lengths, int alphabet, int countBits, int special) {
    if (symbolsUsed(lengths, alphabet) <= 1) {
        const auto it = std::find_if(lengths, lengths + alphabet, [](std::uint8_t l) { return l != 0; });
        out_.put(static_cast<unsigned>(countBits), 0);
        out_.put(static_cast<unsigned>(countBits), it == lengths + alphabet ? 0u : static_cast<unsigned>(it - lengths));
        return;
    }
    const int n = usedCount(lengths, alphabet);
    out_.put(static_cast<unsigned>(countBits), static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const unsigned len = lengths[i++];
        if (len <= 6)
            out_.put(3, len);
        else
            out_.put(len - 3, (1u << (len - 3)) - 2);  // 111, len - 7 ones, 0
        if (i == special) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            out_.put(2, static_cast<unsigned>(zeros));
            i += zeros;
        }
    }
}

void BlockEncoder::writeCLengths(const BlockCodes& codes, const std::array<std::uint16_t, kNT>& tCodes) {
    const int n = usedCount(codes.c.data(), kNC);
    out_.put(kCBits, static_cast<unsigned>(n));
    const bool singleT = symbolsUsed(codes.t.data(), kNT) <= 1;
    forEachTSymbol(codes.c.data(), n, [&](int t, int extraBits, int extra) {
        if (!singleT) out_.put(codes.t[t], tCodes[t]);
        if (extraBits) out_.put(static_cast<unsigned>(extraBits), static_cast<unsigned>(extra));
    });
}

void BlockEncoder::write(const LzSymbol* symbols, std::size_t count, const BlockStats& stats) {
    const BlockCodes codes = codesFor(stats);
    std::array<std::uint16_t, kNC> cCodes{};
    std::array<std::uint16_t, kMaxNP> pCodes{};
    std::array<std::uint16_t, kNT> tCodes{};
    buildCanonicalCodes(codes.c, cCodes);
    buildCanonicalCodes(std::span(codes.p.data(), static_cast<std::size_t>(params_.np)), pCodes);
    buildCanonicalCodes(codes.t, tCodes);
    const bool singleP = symbolsUsed(codes.p.data(), params_.np) <= 1;

    out_.put(16, static_cast<std::uint32_t>(count));
    writePtLengths(codes.t.data(), kNT, kTBits, kTSpecial);
    writeCLengths(codes, tCodes);
    writePtLengths(codes.p.data(), params_.np, params_.pbits, -1);

    std::array<std::uint8_t, kMaxNP> pLen{};
    if (!singleP) std::copy_n(codes.p.begin(), params_.np, pLen.begin());
    for (std::size_t i = 0; i < count; ++i) {
        const LzSymbol s = symbols[i];
        out_.put(codes.c[s.c], cCodes[s.c]);
        if (s.c >= 256) {
            const std::uint32_t d = s.distanceMinusOne;
            const int j = d ? std::bit_width(d) : 0;
            out_.put(pLen[j], pCodes[j]);
            if (j > 1) out_.put(static_cast<unsigned>(j - 1), d & ((1u << (j - 1)) - 1));
        }
    }
}

}  // namespace unlha
