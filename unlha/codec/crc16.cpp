#include "unlha/codec/crc16.h"

#include <array>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_CRC16_CLMUL 1
#endif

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

std::uint16_t tableCrc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = crc;
    while (n >= 16) advance<16>(c, p, n);
    if (n >= 8) advance<8>(c, p, n);
    if (n >= 4) advance<4>(c, p, n);
    while (n--) c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    return static_cast<std::uint16_t>(c);
}

#ifdef VELMORA_CRC16_CLMUL

// Long inputs are folded with carry-less multiplication: a 16-byte block B followed by
// d more bits has the CRC of (B * x^d mod P) in its place, so blocks are multiplied
// forward onto the ones after them, four streams side by side, until one block and a
// tail remain, which the tables finish. In the bit-reflected order a 64-bit half h at
// the top of a block times the constant for x^(d + 63) (the product comes out one bit
// short) lands where h * x^(d + 64) belongs, the bottom half's constant is for x^(d - 1).
constexpr std::uint32_t kPoly = 0x18005;  // x^16 + x^15 + x^2 + 1

// x^e mod P, as a 64-bit reflected value: the coefficient of x^k at bit 63 - k.
constexpr std::uint64_t reflectedPowerMod(unsigned e) {
    std::uint32_t r = 1;
    for (unsigned i = 0; i < e; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= kPoly;
    }
    std::uint64_t v = 0;
    for (unsigned k = 0; k < 16; ++k)
        if (r >> k & 1) v |= std::uint64_t{1} << (63 - k);
    return v;
}

// The constants that fold a block over `bits` bits: low half for the block's first 64
// bits (higher powers), high half for the rest.
struct Fold {
    std::uint64_t first, second;
};
constexpr Fold foldOver(unsigned bits) { return {reflectedPowerMod(bits + 63), reflectedPowerMod(bits - 1)}; }
constexpr Fold kOver128 = foldOver(128);
constexpr Fold kOver512 = foldOver(512);

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i block, __m128i k, __m128i next) {
    const __m128i a = _mm_clmulepi64_si128(block, k, 0x00);
    const __m128i b = _mm_clmulepi64_si128(block, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(a, b), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__attribute__((target("pclmul,sse2"))) inline __m128i constants(Fold f) {
    return _mm_set_epi64x(static_cast<long long>(f.second), static_cast<long long>(f.first));
}

// n >= 64.
__attribute__((target("pclmul,sse2"))) std::uint16_t clmulCrc16(std::uint16_t crc, const std::uint8_t* p,
                                                                std::size_t n) {
    __m128i r0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc));
    __m128i r1 = load(p + 16), r2 = load(p + 32), r3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k512 = constants(kOver512);
    for (; n >= 64; p += 64, n -= 64) {
        r0 = fold(r0, k512, load(p));
        r1 = fold(r1, k512, load(p + 16));
        r2 = fold(r2, k512, load(p + 32));
        r3 = fold(r3, k512, load(p + 48));
    }
    const __m128i k128 = constants(kOver128);
    __m128i r = fold(fold(fold(r0, k128, r1), k128, r2), k128, r3);
    for (; n >= 16; p += 16, n -= 16) r = fold(r, k128, load(p));
    alignas(16) std::uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), r);
    return tableCrc16(tableCrc16(0, last, sizeof last), p, n);
}

bool hasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul");
    return has;
}

#endif

}  // namespace

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
#ifdef VELMORA_CRC16_CLMUL
    // Below a few blocks the tables are as fast.
    if (n >= 128 && hasClmul()) return clmulCrc16(crc, p, n);
#endif
    return tableCrc16(crc, p, n);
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
