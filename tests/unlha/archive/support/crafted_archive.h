// Hand-made headers for cases our writer never produces: other encodings, other
// header levels, damage.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace archive_test {

std::string le16(unsigned v);
std::string le32(std::uint32_t v);
std::uint16_t crcOf(const std::string& s);

using Extensions = std::vector<std::pair<int, std::string>>;

// A level-2 header (with header CRC) and its data, sizes both data.size().
std::string level2(const Extensions& ext, const std::string& data, const char* method = "-lh0-");

// A level-3 header (32-bit sizes, with header CRC) and its data, sizes both data.size().
std::string level3(const Extensions& ext, const std::string& data, const char* method = "-lh0-");

// A level-0 or level-1 header with the name in the base header, stored data. A level-0
// header ends with osTail after its data CRC (an OS id and its extension), when given.
std::string level01(int level, const std::string& name, const std::string& data, const Extensions& ext = {},
                    const std::string& osTail = "", const char* method = "-lh0-");

// The end marker of an archive.
inline const std::string kEnd(1, '\0');

}  // namespace archive_test
