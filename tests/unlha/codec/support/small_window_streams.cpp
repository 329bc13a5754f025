#include "support/small_window_streams.h"

#include <algorithm>
#include <stdexcept>

#include "unlha/codec/adaptive_huffman.h"
#include "unlha/codec/bit_writer.h"
#include "unlha/codec/lh1_decoder.h"

namespace unlha::test {
namespace {

struct Limits {
    std::uint32_t window;
    std::uint32_t minMatch;
    std::uint32_t maxMatch;
    std::uint32_t ringStart;  // -lzs- / -lz5-: where the first byte goes in the ring
};

Limits limits(Method m) {
    switch (m) {
    case Method::Lh1: return {lh1::kWindow, lh1::kMinMatch, lh1::kMaxMatch, 0};
    case Method::Lzs: return {2048, 2, 17, 2048 - 17};
    case Method::Lz5: return {4096, 3, 18, 4096 - 18};
    default: throw std::invalid_argument("not a small-window method");
    }
}

void writeLh1(const std::vector<Token>& tokens, BitWriter& bits) {
    AdaptiveHuffman model;
    auto symbol = [&](int s) {
        const AdaptiveHuffman::Code c = model.code(s);
        for (int left = c.length; left > 0;) {
            const int n = std::min(left, 32);
            left -= n;
            bits.put(static_cast<unsigned>(n), static_cast<std::uint32_t>((c.bits >> left) & ((std::uint64_t{1} << n) - 1)));
        }
        model.update(s);
    };
    for (const Token& t : tokens) {
        if (t.length == 0) {
            symbol(t.literal);
            continue;
        }
        symbol(static_cast<int>(256 + t.length - lh1::kMinMatch));
        const std::uint32_t d = t.distance - 1;
        // The canonical code of the upper bits, from the fixed lengths.
        const std::uint32_t upper = d >> lh1::kLowBits;
        std::uint32_t code = 0;
        for (std::uint32_t v = 0; v < upper; ++v) {
            code += 1;
            code <<= lh1::kHighLengths[v + 1] - lh1::kHighLengths[v];
        }
        bits.put(lh1::kHighLengths[upper], code);
        bits.put(lh1::kLowBits, d & ((1u << lh1::kLowBits) - 1));
    }
}

}  // namespace

std::vector<Token> greedyParse(Method method, const Bytes& data) {
    const Limits lim = limits(method);
    constexpr std::uint32_t kHashSize = 1 << 14;
    constexpr int kTries = 64;
    std::vector<std::int64_t> head(kHashSize, -1);
    std::vector<std::int64_t> prev(data.size(), -1);
    auto hash = [&](std::size_t i) {
        return (data[i] * 2654435761u ^ data[i + 1] * 40503u ^ data[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](std::size_t i) {
        if (i + 3 > data.size()) return;
        const std::uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = static_cast<std::int64_t>(i);
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < data.size();) {
        std::uint32_t bestLength = 0, bestDistance = 0;
        if (i + 3 <= data.size()) {
            const std::size_t most = std::min<std::size_t>(lim.maxMatch, data.size() - i);
            std::int64_t c = head[hash(i)];
            for (int tries = 0; c >= 0 && i - static_cast<std::size_t>(c) <= lim.window && tries < kTries; ++tries) {
                const auto from = static_cast<std::size_t>(c);
                std::size_t n = 0;
                while (n < most && data[from + n] == data[i + n]) ++n;
                if (n > bestLength) {
                    bestLength = static_cast<std::uint32_t>(n);
                    bestDistance = static_cast<std::uint32_t>(i - from);
                }
                c = prev[from];
            }
        }
        if (bestLength >= std::max<std::uint32_t>(lim.minMatch, 3)) {
            tokens.push_back({0, bestDistance, bestLength});
            for (std::uint32_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            tokens.push_back({data[i], 0, 0});
            insert(i);
            ++i;
        }
    }
    return tokens;
}

Bytes writeTokens(Method method, const std::vector<Token>& tokens) {
    const Limits lim = limits(method);
    MemoryWriter out;
    BitWriter bits(out);
    if (method == Method::Lh1) {
        writeLh1(tokens, bits);
        bits.finish();
        return std::move(out.data);
    }
    // Ring positions follow the output.
    std::uint32_t ringPos = lim.ringStart;
    auto position = [&](const Token& t) { return (ringPos - t.distance) & (lim.window - 1); };
    if (method == Method::Lzs) {
        for (const Token& t : tokens) {
            if (t.length == 0) {
                bits.put(9, 0x100u | t.literal);
            } else {
                bits.put(16, position(t) << 4 | (t.length - lim.minMatch));
            }
            ringPos += std::max<std::uint32_t>(t.length, 1);
        }
        bits.finish();
        return std::move(out.data);
    }
    // -lz5-: groups of eight items behind their flag byte.
    for (std::size_t first = 0; first < tokens.size(); first += 8) {
        Bytes group;
        std::uint8_t flags = 0;
        for (std::size_t k = 0; k < 8 && first + k < tokens.size(); ++k) {
            const Token& t = tokens[first + k];
            if (t.length == 0) {
                flags = static_cast<std::uint8_t>(flags | 1u << k);
                group.push_back(t.literal);
            } else {
                const std::uint32_t p = position(t);
                group.push_back(static_cast<std::uint8_t>(p));
                group.push_back(static_cast<std::uint8_t>((p >> 4 & 0xF0) | (t.length - lim.minMatch)));
            }
            ringPos += std::max<std::uint32_t>(t.length, 1);
        }
        bits.put(8, flags);
        for (std::uint8_t b : group) bits.put(8, b);
    }
    bits.finish();
    return std::move(out.data);
}

}  // namespace unlha::test
