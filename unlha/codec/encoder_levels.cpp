#include "unlha/codec/encoder_levels.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {

// Tuned on the benchmark corpus (bench/codec, the whole tar of it): the default is the
// strongest lazy parse that stays clearly faster than gzip -6; above a lazy parse with a
// long chain, the shortest-path parse beats any lazier search. The second look pays for
// itself at the default; with the short chains of levels 3 and 4 it costs more than it
// saves. At the default the first search walks a long chain and the search one position
// on from a match held a short one: a longer first match spares the searches of the
// positions it covers, while the next position's search finds little past its first
// candidates. A wider window's chains hold more candidates worth having: there the
// search one position on walks more of them, or -lh6- and -lh7- would grow. A second
// look only after matches of up to 6 bytes, and steps over runs of literals from 128 on,
// save more searches than they cost.
LevelParams levelParams(int level, std::uint32_t window) {
    static constexpr LevelParams kLevels[] = {
        {Parse::Greedy, 4, 4, 0, 0, 16, 0, 0, 9, 7, 0, 15, 16384},           // 1
        {Parse::Greedy, 8, 8, 0, 0, 32, 0, 0, 9, 7, 0, 15, 16384},           // 2
        {Parse::Lazy, 8, 8, 8, 8, 32, 8, 0, 9, 7, 0, 15, 16384},             // 3
        {Parse::Lazy, 16, 16, 16, 16, 64, 16, 0, 9, 7, 0, 15, 16384},        // 4
        {Parse::Lazy, 56, 56, 20, 32, 128, 32, 6, 7, 31, 0, 16, 16384},      // 5
        {Parse::Lazy, 128, 128, 128, 128, 256, 64, 16, 9, 7, 0, 16, 16384},  // 6
        {Parse::Optimal, 6, 6, 0, 0, 128, 0, 0, 0, 0, 1, 16, 0},             // 7
        {Parse::Optimal, 16, 16, 0, 0, 256, 0, 0, 0, 0, 2, 16, 0},           // 8
        {Parse::Optimal, 48, 48, 0, 0, 256, 0, 0, 0, 0, 3, 16, 0},           // 9
    };
    LevelParams p = kLevels[std::clamp(level, kMinLevel, kMaxLevel) - kMinLevel];
    if (window > 8 * 1024) {
        p.chain = p.wideChain;
        p.lazyChain = p.wideLazyChain;
    }
    return p;
}

}  // namespace unlha
