#include "unlha/codec/encoder_levels.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {

LevelParams levelParams(int level) {
    static constexpr LevelParams kLevels[] = {
        {Parse::Greedy, 4, 16, 0, 15, 16384},      // 1
        {Parse::Greedy, 8, 32, 0, 15, 16384},      // 2
        {Parse::Lazy, 8, 32, 8, 15, 16384},        // 3
        {Parse::Lazy, 16, 64, 16, 15, 16384},      // 4
        {Parse::Lazy, 32, 128, 32, 16, 16384},     // 5
        {Parse::Lazy, 64, 128, 64, 16, 16384},     // 6
        {Parse::Lazy, 256, 256, 128, 16, 16384},   // 7
        {Parse::Lazy, 1024, 256, 256, 16, 16384},  // 8
        {Parse::Optimal, 512, 256, 0, 16, 16384},  // 9
    };
    return kLevels[std::clamp(level, kMinLevel, kMaxLevel) - kMinLevel];
}

}  // namespace unlha
