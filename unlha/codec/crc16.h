// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR), the CRC of LZH
// data and headers. crc16(0, "123456789") == 0xBB3D.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unlha {

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t* data, std::size_t n);

// The CRC of A followed by B, from crc16 of A, crc16(0, B) and B's length: pieces of
// one input can have their CRCs taken on different threads.
std::uint16_t crc16Combine(std::uint16_t crcA, std::uint16_t crcB, std::uint64_t lengthB);

}  // namespace unlha
