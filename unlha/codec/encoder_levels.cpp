#include "unlha/codec/encoder_levels.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {

// Tuned on the benchmark corpus (bench/codec): the default is the strongest lazy parse
// that stays clearly faster than gzip -6; above a lazy parse with a long chain, the
// shortest-path parse beats any lazier search. The second look pays for a shorter chain
// at the default; with the short chains of levels 3 and 4 it costs more than it saves.
// A wider window's chains hold more candidates worth having: the default's short chain
// would make -lh6- and -lh7- text larger.
LevelParams levelParams(int level, std::uint32_t window) {
    static constexpr LevelParams kLevels[] = {
        {Parse::Greedy, 4, 4, 16, 0, false, 0, 15, 16384},     // 1
        {Parse::Greedy, 8, 8, 32, 0, false, 0, 15, 16384},     // 2
        {Parse::Lazy, 8, 8, 32, 8, false, 0, 15, 16384},       // 3
        {Parse::Lazy, 16, 16, 64, 16, false, 0, 15, 16384},    // 4
        {Parse::Lazy, 26, 34, 128, 32, true, 0, 16, 16384},    // 5
        {Parse::Lazy, 128, 128, 256, 64, true, 0, 16, 16384},  // 6
        {Parse::Optimal, 6, 6, 128, 0, false, 1, 16, 0},       // 7
        {Parse::Optimal, 16, 16, 256, 0, false, 2, 16, 0},     // 8
        {Parse::Optimal, 48, 48, 256, 0, false, 3, 16, 0},     // 9
    };
    LevelParams p = kLevels[std::clamp(level, kMinLevel, kMaxLevel) - kMinLevel];
    if (window > 8 * 1024) p.chain = p.wideChain;
    return p;
}

}  // namespace unlha
