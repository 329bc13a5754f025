#include "unlha/codec/huffman_builder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace unlha {
namespace {

// Huffman code lengths of frequencies sorted ascending, computed in place
// (Moffat and Katajainen): on return a[i] is the length of the i-th symbol.
void inPlaceLengths(std::vector<std::uint32_t>& a) {
    const int n = static_cast<int>(a.size());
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

// The used symbols of `freq` by ascending frequency, ties by symbol, into `symbols`
// (and their frequencies into `sorted`). Block frequencies fit 16 bits: a few hundred
// symbols are sorted by two stable byte passes, cheaper than comparisons.
void sortByFrequency(std::span<const std::uint32_t> freq, std::vector<std::uint32_t>& symbols,
                     std::vector<std::uint32_t>& sorted) {
    std::uint32_t most = 0;
    // Used and unused symbols alternate unpredictably: each is written, and kept by
    // moving on, without a branch.
    symbols.resize(freq.size());
    std::size_t used = 0;
    for (std::size_t i = 0; i < freq.size(); ++i) {
        symbols[used] = static_cast<std::uint32_t>(i);
        used += freq[i] != 0;
        most = std::max(most, freq[i]);
    }
    symbols.resize(used);
    if (symbols.size() <= 32) {
        for (std::size_t i = 1; i < symbols.size(); ++i) {
            const std::uint32_t s = symbols[i];
            std::size_t j = i;
            for (; j > 0 && freq[symbols[j - 1]] > freq[s]; --j) symbols[j] = symbols[j - 1];
            symbols[j] = s;
        }
    } else if (most > 0xFFFF) {
        std::stable_sort(symbols.begin(), symbols.end(), [&](std::uint32_t a, std::uint32_t b) { return freq[a] < freq[b]; });
    } else {
        std::vector<std::uint32_t> other(symbols.size());
        for (int shift : {0, 8}) {
            std::array<std::uint32_t, 257> start{};
            for (std::uint32_t s : symbols) ++start[((freq[s] >> shift) & 0xFF) + 1];
            for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
            for (std::uint32_t s : symbols) other[start[(freq[s] >> shift) & 0xFF]++] = s;
            symbols.swap(other);
        }
    }
    sorted.resize(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) sorted[i] = freq[symbols[i]];
}

}  // namespace

void buildCodeLengths(std::span<const std::uint32_t> freq, int maxLength, std::span<std::uint8_t> lengths) {
    assert(lengths.size() >= freq.size() && freq.size() <= 0x10000);
    std::fill(lengths.begin(), lengths.end(), 0);
    std::vector<std::uint32_t> symbols;
    std::vector<std::uint32_t> work;
    sortByFrequency(freq, symbols, work);
    if (symbols.empty()) return;
    if (symbols.size() == 1) {
        lengths[symbols[0]] = 1;
        return;
    }
    inPlaceLengths(work);  // work[i] now the length of symbols[i], non-increasing in i

    // Limit the lengths: fold deeper leaves to maxLength, then restore Kraft equality by
    // lengthening the deepest shorter leaves, one unit of overflow at a time.
    std::array<std::uint32_t, 64> count{};
    for (std::uint32_t len : work) ++count[std::min<std::uint32_t>(len, static_cast<std::uint32_t>(maxLength))];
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
