// What each compression level does.
#pragma once

#include <cstdint>

namespace unlha {

enum class Parse { Greedy,
                   Lazy,
                   Optimal };

struct LevelParams {
    Parse parse;
    int chain;           // hash-chain candidates examined per search
    std::uint32_t nice;  // a match this long ends the search
    std::uint32_t good;  // lazy: after a match this long, search a quarter of the chain
    bool secondLook;     // lazy: after a short match from far back, search two positions on too
    int passes;          // optimal: shortest-path passes per segment
    int hashBits;
    std::uint32_t blockSymbols;  // greedy and lazy: symbols per block
};

LevelParams levelParams(int level);

}  // namespace unlha
