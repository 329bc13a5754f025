#include "unlha/codec/encoder_levels.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {

// Tuned on the benchmark corpus (bench/codec): the default is the strongest lazy parse
// that stays clearly faster than gzip -6; above a lazy parse with a long chain, the
// shortest-path parse beats any lazier search. The second look pays for a shorter chain
// at the default; with the short chains of levels 3 and 4 it costs more than it saves.
// A wider window's chains hold more candidates worth having: the default's short chain
// would make -lh6- and -lh7- text larger. At the default, the search one position on
// from a match held is worth a longer chain than the first: it decides between two
// matches, where the first search mostly finds none. Its cost is paid by searching
// fewer positions: a second look only after matches of up to 8 bytes, and steps over
// long runs of literals that start sooner and grow further.
LevelParams levelParams(int level, std::uint32_t window) {
    static constexpr LevelParams kLevels[] = {
        {Parse::Greedy, 4, 4, 0, 0, 16, 0, 0, 9, 7, 0, 15, 16384},           // 1
        {Parse::Greedy, 8, 8, 0, 0, 32, 0, 0, 9, 7, 0, 15, 16384},           // 2
        {Parse::Lazy, 8, 8, 8, 8, 32, 8, 0, 9, 7, 0, 15, 16384},             // 3
        {Parse::Lazy, 16, 16, 16, 16, 64, 16, 0, 9, 7, 0, 15, 16384},        // 4
        {Parse::Lazy, 26, 34, 45, 59, 128, 32, 8, 8, 31, 0, 16, 16384},      // 5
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
