#include "unlha/codec/huffman_builder.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace unlha {
namespace {

// Huffman code lengths of frequencies sorted ascending, computed in place
// (Moffat and Katajainen): on return a[i] is the length of the i-th symbol.
void inPlaceLengths(std::uint32_t* a, int n) {
    int leaf = 0;
    int root = 0;
    for (int next = 0; next < n - 1; ++next) {
        // first child
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] = a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] = a[leaf++];
        }
        // second child
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    // parent pointers to internal node depths
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    // internal node depths to leaf depths
    int avail = 1;
    int used = 0;
    std::uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (avail > 0) {
        while (root >= 0 && a[root] == depth) {
            ++used;
            --root;
        }
        while (avail > used) {
            a[next--] = depth;
            --avail;
        }
        avail = 2 * used;
        ++depth;
        used = 0;
    }
}

// Alphabets are at most the C alphabet: the work lists live on the stack, so that a
// block's codes cost no allocation.
constexpr std::size_t kMaxAlphabet = 512;
using SymbolList = std::array<std::uint32_t, kMaxAlphabet>;

// The used symbols of `freq` by ascending frequency, ties by symbol, into `symbols`
// (and their frequencies into `sorted`); returns how many. Block frequencies fit 16
// bits, those of small blocks 8: a few hundred symbols are sorted by one stable byte
// pass per byte of the largest, cheaper than comparisons.
std::size_t sortByFrequency(std::span<const std::uint32_t> freq, SymbolList& symbols, SymbolList& sorted) {
    std::uint32_t most = 0;
    // Used and unused symbols alternate unpredictably: each is written, and kept by
    // moving on, without a branch.
    std::size_t used = 0;
    auto visit = [&](std::size_t i) {
        symbols[used] = static_cast<std::uint32_t>(i);
        used += freq[i] != 0;
        most = std::max(most, freq[i]);
    };
    // A small block leaves long runs of the C alphabet unused: four unused at a time
    // are passed over.
    std::size_t i = 0;
    for (; i + 4 <= freq.size(); i += 4) {
        if ((freq[i] | freq[i + 1] | freq[i + 2] | freq[i + 3]) == 0) continue;
        visit(i);
        visit(i + 1);
        visit(i + 2);
        visit(i + 3);
    }
    for (; i < freq.size(); ++i) visit(i);
    if (used <= 32) {
        for (std::size_t i = 1; i < used; ++i) {
            const std::uint32_t s = symbols[i];
            std::size_t j = i;
            for (; j > 0 && freq[symbols[j - 1]] > freq[s]; --j) symbols[j] = symbols[j - 1];
            symbols[j] = s;
        }
    } else if (most > 0xFFFF) {
        std::stable_sort(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(used),
                         [&](std::uint32_t a, std::uint32_t b) { return freq[a] < freq[b]; });
    } else {
        SymbolList& other = sorted;  // free until the end
        for (int shift = 0; shift == 0 || (shift == 8 && most > 0xFF); shift += 8) {
            std::array<std::uint32_t, 257> start{};
            for (std::size_t i = 0; i < used; ++i) ++start[((freq[symbols[i]] >> shift) & 0xFF) + 1];
            // Summed up to the largest byte there is: small blocks have no large counts.
            const std::size_t buckets = std::min<std::uint32_t>(most >> shift, 0xFF) + 2;
            for (std::size_t b = 1; b < buckets; ++b) start[b] += start[b - 1];
            for (std::size_t i = 0; i < used; ++i) other[start[(freq[symbols[i]] >> shift) & 0xFF]++] = symbols[i];
            std::copy(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(used), symbols.begin());
        }
    }
    for (std::size_t i = 0; i < used; ++i) sorted[i] = freq[symbols[i]];
    return used;
}

}  // namespace

std::size_t buildCodeLengths(std::span<const std::uint32_t> freq, int maxLength, std::span<std::uint8_t> lengths) {
    assert(lengths.size() >= freq.size() && freq.size() <= kMaxAlphabet);
    std::fill(lengths.begin(), lengths.end(), 0);
    SymbolList symbols;
    SymbolList work;
    const std::size_t used = sortByFrequency(freq, symbols, work);
    if (used == 0) return 0;
    if (used == 1) {
        lengths[symbols[0]] = 1;
        return 1;
    }
    inPlaceLengths(work.data(), static_cast<int>(used));  // work[i] now the length of symbols[i], non-increasing in i

    // Limit the lengths: fold deeper leaves to maxLength, then restore Kraft equality by
    // lengthening the deepest shorter leaves, one unit of overflow at a time.
    std::array<std::uint32_t, 64> count{};
    for (std::size_t i = 0; i < used; ++i) ++count[std::min<std::uint32_t>(work[i], static_cast<std::uint32_t>(maxLength))];
    std::uint64_t kraft = 0;
    for (int len = 1; len <= maxLength; ++len) kraft += static_cast<std::uint64_t>(count[len]) << (maxLength - len);
    const std::uint64_t full = std::uint64_t{1} << maxLength;
    while (kraft > full) {
        --count[maxLength];
        for (int len = maxLength - 1; len > 0; --len) {
            if (count[len]) {
                --count[len];
                count[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // Longest lengths to the rarest symbols.
    std::size_t i = 0;
    for (int len = maxLength; len > 0; --len)
        for (std::uint32_t k = 0; k < count[len]; ++k) lengths[symbols[i++]] = static_cast<std::uint8_t>(len);
    return used;
}

void buildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    std::array<std::uint32_t, 18> count{};
    for (std::uint8_t len : lengths) ++count[len];
    count[0] = 0;
    std::array<std::uint32_t, 18> next{};
    std::uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (std::size_t s = 0; s < lengths.size(); ++s)
        codes[s] = lengths[s] ? static_cast<std::uint16_t>(next[lengths[s]]++) : 0;
}

}  // namespace unlha
