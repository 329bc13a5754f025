#include "unlha/codec/crc16.h"

#include <array>
#include <utility>

namespace unlha {
namespace {

// Slicing by sixteen tables: data CRCs run over every archived byte, so this is hot.
using Table = std::array<std::array<std::uint16_t, 256>, 16>;

constexpr Table makeTables() {
    Table t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
        t[0][i] = c;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (int s = 1; s < 16; ++s)
            t[s][i] = static_cast<std::uint16_t>((t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF]);
    return t;
}

constexpr Table kTables = makeTables();

// The CRC after the N = 2 + sizeof...(K) bytes at p: the CRC's two bytes are folded into
// the first two, each byte then looked up in the table for the bytes that follow it.
template <std::size_t... K>
std::uint32_t step(std::uint32_t c, const std::uint8_t* p, std::index_sequence<K...>) {
    constexpr std::size_t n = sizeof...(K) + 2;
    c ^= static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    return kTables[n - 1][c & 0xFF] ^ kTables[n - 2][c >> 8] ^ (kTables[n - 3 - K][p[K + 2]] ^ ...);
}

// One step over the next N bytes, of which there must be N.
template <std::size_t N>
void advance(std::uint32_t& c, const std::uint8_t*& p, std::size_t& n) {
    c = step(c, p, std::make_index_sequence<N - 2>{});
    p += N;
    n -= N;
}

}  // namespace

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = crc;
    while (n >= 16) advance<16>(c, p, n);
    if (n >= 8) advance<8>(c, p, n);
    if (n >= 4) advance<4>(c, p, n);
    while (n--) c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    return static_cast<std::uint16_t>(c);
}

namespace {

// A linear map on CRC values over GF(2): column k is the image of bit k.
using Operator = std::array<std::uint16_t, 16>;

std::uint16_t apply(const Operator& m, std::uint16_t v) {
    std::uint16_t r = 0;
    for (int k = 0; v; ++k, v >>= 1)
        if (v & 1) r ^= m[static_cast<std::size_t>(k)];
    return r;
}

}  // namespace

// The CRC carried over a zero byte is linear in the CRC (initial 0, no final XOR), so
// carrying it over n zero bytes is that map to the n-th power, by repeated squaring.
std::uint16_t crc16Combine(std::uint16_t crcA, std::uint16_t crcB, std::uint64_t lengthB) {
    if (crcA == 0) return crcB;  // the map is linear
    Operator step;
    const std::uint8_t zero = 0;
    for (int k = 0; k < 16; ++k) step[static_cast<std::size_t>(k)] = crc16(static_cast<std::uint16_t>(1u << k), &zero, 1);
    for (; lengthB; lengthB >>= 1) {
        if (lengthB & 1) crcA = apply(step, crcA);
        Operator squared;
        for (std::size_t k = 0; k < 16; ++k) squared[k] = apply(step, step[k]);
        step = squared;
    }
    return static_cast<std::uint16_t>(crcA ^ crcB);
}

}  // namespace unlha
