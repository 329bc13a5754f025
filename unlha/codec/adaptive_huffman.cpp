#include "unlha/codec/adaptive_huffman.h"

#include <algorithm>

namespace unlha {

AdaptiveHuffman::AdaptiveHuffman() {
    for (std::uint32_t s = 0; s < kSymbols; ++s) {
        count_[s] = 1;
        child_[s] = kNodes + s;
        leaf_[s] = s;
    }
    for (std::uint32_t n = kSymbols, first = 0; n < kNodes; ++n, first += 2) {
        count_[n] = count_[first] + count_[first + 1];
        child_[n] = first;
        parent_[first] = parent_[first + 1] = n;
    }
    count_[kNodes] = 0xFFFF;
    parent_[kRoot] = 0;
}

AdaptiveHuffman::Code AdaptiveHuffman::code(int symbol) const {
    Code c{0, 0};
    for (std::uint32_t n = leaf_[static_cast<std::size_t>(symbol)]; n != kRoot; n = parent_[n])
        c.bits |= std::uint64_t{n & 1} << c.length++;
    return c;
}

void AdaptiveHuffman::update(int symbol) {
    if (count_[kRoot] == kRescaleAt) rebuild();
    std::uint32_t n = leaf_[static_cast<std::size_t>(symbol)];
    do {
        const std::uint32_t k = ++count_[n];
        if (k > count_[n + 1]) {
            // Swap n with the last node whose count is below k, children and all.
            std::uint32_t last = n + 1;
            while (k > count_[last + 1]) ++last;
            count_[n] = count_[last];
            count_[last] = k;
            const std::uint32_t mine = child_[n];
            const std::uint32_t theirs = child_[last];
            auto adopt = [this](std::uint32_t c, std::uint32_t node) {
                if (c >= kNodes) {
                    leaf_[c - kNodes] = node;
                } else {
                    parent_[c] = parent_[c + 1] = node;
                }
            };
            adopt(mine, last);
            adopt(theirs, n);
            child_[last] = mine;
            child_[n] = theirs;
            n = last;
        }
        n = parent_[n];
    } while (n != 0);
}

void AdaptiveHuffman::rebuild() {
    // Leaves to the front, in their order, with halved counts.
    std::uint32_t leaves = 0;
    for (std::uint32_t n = 0; n < kNodes; ++n) {
        if (child_[n] >= kNodes) {
            count_[leaves] = (count_[n] + 1) / 2;
            child_[leaves] = child_[n];
            ++leaves;
        }
    }
    // Pair them up again; each new node goes after the nodes of its count or less.
    for (std::uint32_t n = kSymbols, first = 0; n < kNodes; ++n, first += 2) {
        const std::uint32_t k = count_[first] + count_[first + 1];
        std::uint32_t at = n;
        while (k < count_[at - 1]) --at;
        std::copy_backward(count_.begin() + at, count_.begin() + n, count_.begin() + n + 1);
        std::copy_backward(child_.begin() + at, child_.begin() + n, child_.begin() + n + 1);
        count_[at] = k;
        child_[at] = first;
    }
    for (std::uint32_t n = 0; n < kNodes; ++n) {
        const std::uint32_t c = child_[n];
        if (c >= kNodes) {
            leaf_[c - kNodes] = n;
        } else {
            parent_[c] = parent_[c + 1] = n;
        }
    }
}

}  // namespace unlha
