#include "unlha/codec/crc16.h"

#include <array>

namespace unlha {
namespace {

// Slicing by four tables: data CRCs run over every archived byte, so this is hot.
using Table = std::array<std::array<std::uint16_t, 256>, 4>;

constexpr Table makeTables() {
    Table t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
        t[0][i] = c;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (int s = 1; s < 4; ++s)
            t[s][i] = static_cast<std::uint16_t>((t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF]);
    return t;
}

constexpr Table kTables = makeTables();

}  // namespace

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = crc;
    while (n >= 4) {
        c ^= static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
        c = kTables[3][c & 0xFF] ^ kTables[2][(c >> 8) & 0xFF] ^ kTables[1][p[2]] ^ kTables[0][p[3]];
        p += 4;
        n -= 4;
    }
    while (n--) c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    return static_cast<std::uint16_t>(c);
}

}  // namespace unlha
