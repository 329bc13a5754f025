// What each compression level does.
#pragma once

#include <cstdint>

namespace unlha {

enum class Parse { Greedy,
                   Lazy,
                   Optimal };

struct LevelParams {
    Parse parse;
    int chain;                     // hash-chain candidates examined per search in an 8 KiB window
    int wideChain;                 // the same in a 32 or 64 KiB window
    int lazyChain;                 // lazy: the same for the search one position on from a match held
    int wideLazyChain;             // lazy: the same in a 32 or 64 KiB window
    std::uint32_t nice;            // a match this long ends the search
    std::uint32_t good;            // lazy: after a match this long, search a quarter of the lazy chain
    std::uint32_t secondLookUpTo;  // lazy: after a match up to this long from far back, search two positions on too
    int runShift;                  // greedy and lazy: after 2^runShift literals in a row, a search passes
    std::uint32_t maxPassed;       // a position, one more every 2^runShift literals, up to this many
    int passes;                    // optimal: shortest-path passes per segment
    int hashBits;
    std::uint32_t blockSymbols;  // greedy and lazy: symbols per block
};

// The parameters of `level` for a sliding window of `window` bytes.
LevelParams levelParams(int level, std::uint32_t window);

}  // namespace unlha
