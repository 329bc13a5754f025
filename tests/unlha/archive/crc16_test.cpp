// CRC-16 of headers and data against a bit-at-a-time reference: every length through
// the table-driven steps, the folding of long inputs by carry-less multiplication and
// the byte tail, every start alignment, any running value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "unlha/codec/crc16.h"

namespace {

std::uint16_t bitwiseCrc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

TEST(Crc16, MatchesTheBitwiseDefinitionForEveryLengthAlignmentAndStart) {
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(unlha::crc16(0, check, sizeof check), 0xBB3D);
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(1100);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (std::uint16_t start : {0x0000, 0x0001, 0x8000, 0xFFFF, 0x1234})
        for (std::size_t align = 0; align < 16; ++align)
            for (std::size_t n = 0; n + align <= 1050; ++n)
                ASSERT_EQ(unlha::crc16(start, data.data() + align, n), bitwiseCrc16(start, data.data() + align, n))
                    << "start " << start << ", alignment " << align << ", length " << n;
}

TEST(Crc16, LongInputsOfEveryKindMatchTheBitwiseDefinition) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> random((1 << 20) + 77);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    const std::vector<std::vector<std::uint8_t>> inputs = {
        random, std::vector<std::uint8_t>(70000, 0), std::vector<std::uint8_t>(70001, 0xFF),
        std::vector<std::uint8_t>(random.begin(), random.begin() + 4096)};
    for (const auto& data : inputs)
        for (std::uint16_t start : {0x0000, 0xA001, 0xFFFF})
            EXPECT_EQ(unlha::crc16(start, data.data(), data.size()), bitwiseCrc16(start, data.data(), data.size()))
                << data.size() << " bytes from " << start;
}

TEST(Crc16, CombinesTheCrcsOfTwoPiecesIntoThatOfTheWhole) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> data(5000);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (std::size_t split : {0, 1, 2, 7, 64, 1000, 4999, 5000}) {
        const std::uint16_t a = unlha::crc16(0, data.data(), split);
        const std::uint16_t b = unlha::crc16(0, data.data() + split, data.size() - split);
        EXPECT_EQ(unlha::crc16Combine(a, b, data.size() - split), bitwiseCrc16(0, data.data(), data.size())) << split;
    }
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    EXPECT_EQ(unlha::crc16Combine(0x1234, 0, zeros.size()), bitwiseCrc16(0x1234, zeros.data(), zeros.size()));
}

TEST(Crc16, CarriesOverAnySplitOfTheInput) {
    std::vector<std::uint8_t> data(4099);
    std::mt19937 rng(11);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::uint16_t whole = bitwiseCrc16(0, data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); cut += 37)
        ASSERT_EQ(unlha::crc16(unlha::crc16(0, data.data(), cut), data.data() + cut, data.size() - cut), whole) << "cut " << cut;
}

}  // namespace
