#include "support/crafted_archive.h"

#include "unlha/codec/crc16.h"

namespace archive_test {

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::uint16_t crcOf(const std::string& s) {
    return unlha::crc16(0, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// A level-2 header (with header CRC) and its stored data.
std::string level2(const Extensions& ext, const std::string& data, const char* method) {
    std::string h = le16(0) + method + le32(static_cast<std::uint32_t>(data.size())) +
                    le32(static_cast<std::uint32_t>(data.size())) + le32(1000000000) + "\x20\x02" + le16(crcOf(data)) + "U";
    Extensions all = {{0x00, le16(0)}};
    all.insert(all.end(), ext.begin(), ext.end());
    for (const auto& [type, body] : all) h += le16(static_cast<unsigned>(3 + body.size())) + static_cast<char>(type) + body;
    h += le16(0);
    h.replace(0, 2, le16(static_cast<unsigned>(h.size())));
    h.replace(27, 2, le16(crcOf(h)));
    return h + data;
}

std::string level3(const Extensions& ext, const std::string& data, const char* method) {
    std::string h = le16(4) + method + le32(static_cast<std::uint32_t>(data.size())) +
                    le32(static_cast<std::uint32_t>(data.size())) + le32(1000000000) + "\x20\x03" + le16(crcOf(data)) + "U" +
                    le32(0);
    Extensions all = {{0x00, le16(0)}};
    all.insert(all.end(), ext.begin(), ext.end());
    for (const auto& [type, body] : all) h += le32(static_cast<std::uint32_t>(5 + body.size())) + static_cast<char>(type) + body;
    h += le32(0);
    h.replace(24, 4, le32(static_cast<std::uint32_t>(h.size())));
    h.replace(33, 2, le16(crcOf(h)));
    return h + data;
}

std::string level01(int level, const std::string& name, const std::string& data, const Extensions& ext,
                    const std::string& osTail, const char* method) {
    std::string ex;
    for (const auto& [type, body] : ext) ex += static_cast<char>(type) + body + le16(0);
    // Chain the sizes: each extension ends with the next one's size.
    std::vector<std::size_t> sizes;
    for (const auto& [type, body] : ext) sizes.push_back(3 + body.size());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        pos += sizes[i];
        ex.replace(pos - 2, 2, le16(i + 1 < sizes.size() ? static_cast<unsigned>(sizes[i + 1]) : 0));
    }
    std::uint32_t dos = (21u << 25) | (3u << 21) | (4u << 16) | (5u << 11) | (6u << 5) | 7u;  // 2001-03-04 05:06:14
    std::string base = std::string(method) + le32(static_cast<std::uint32_t>((level == 1 ? ex.size() : 0) + data.size())) +
                       le32(static_cast<std::uint32_t>(data.size())) + le32(dos) + (level == 1 ? '\x20' : '\x00') +
                       static_cast<char>(level) + static_cast<char>(name.size()) + name + le16(crcOf(data));
    if (level == 1) base += std::string("U") + le16(sizes.empty() ? 0 : static_cast<unsigned>(sizes[0]));
    else base += osTail;
    unsigned sum = 0;
    for (char c : base) sum += static_cast<unsigned char>(c);
    return std::string(1, static_cast<char>(base.size())) + static_cast<char>(sum & 0xFF) + base + (level == 1 ? ex : "") + data;
}

}  // namespace archive_test
