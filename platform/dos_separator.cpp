// Finding "\" in DOS path text. Names from old Japanese disks are CP932 bytes, where
// 0x5C is also the trail byte of many double-byte characters (表 = 0x95 0x5C); as on a
// Japanese Windows, such a trail byte belongs to its character and separates nothing.
// UTF-8 never has 0x5C inside a sequence, so UTF-8 text splits as it always did.
#include "platform/dos_platform.h"

namespace dos {
namespace {

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// Bytes of the valid UTF-8 sequence starting at pos, or 0.
std::size_t utf8Length(std::string_view text, std::size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    const std::size_t n = c < 0x80 ? 1 : inRange(c, 0xC2, 0xDF) ? 2
                                     : inRange(c, 0xE0, 0xEF)   ? 3
                                     : inRange(c, 0xF0, 0xF4)   ? 4
                                                                : 0;
    if (n == 0 || text.size() - pos < n) return 0;
    return isValidUtf8(text.substr(pos, n)) ? n : 0;
}

}  // namespace

std::size_t charLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (const std::size_t n = utf8Length(text, pos)) return n;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if ((inRange(lead, 0x81, 0x9F) || inRange(lead, 0xE0, 0xFC)) && pos + 1 < text.size()) {
        const auto trail = static_cast<unsigned char>(text[pos + 1]);
        if (inRange(trail, 0x40, 0x7E) || inRange(trail, 0x80, 0xFC)) return 2;
    }
    return 1;
}

std::size_t findSeparator(std::string_view path, std::size_t from) {
    for (std::size_t i = from; i < path.size(); i += charLength(path, i))
        if (path[i] == '\\') return i;
    return std::string_view::npos;
}

std::size_t findLastSeparator(std::string_view path) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = findSeparator(path); i != std::string_view::npos; i = findSeparator(path, i + 1))
        last = i;
    return last;
}

bool hasSeparator(std::string_view path) { return findSeparator(path) != std::string_view::npos; }

bool separatorAt(std::string_view path, std::size_t pos) {
    std::size_t i = 0;
    while (i < pos && i < path.size()) i += charLength(path, i);
    return i == pos && pos < path.size() && path[pos] == '\\';
}

bool endsWithSeparator(std::string_view path) {
    return !path.empty() && findLastSeparator(path) == path.size() - 1;
}

std::size_t countSeparators(std::string_view path) {
    std::size_t n = 0;
    for (std::size_t i = findSeparator(path); i != std::string_view::npos; i = findSeparator(path, i + 1))
        ++n;
    return n;
}

}  // namespace dos
