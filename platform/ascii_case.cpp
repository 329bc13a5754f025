#include "platform/platform_internal.h"

#include "platform/dos_platform.h"

namespace dos::detail {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

namespace {

// Walks a text byte by byte, folding a to z only where they are characters of their own:
// the trail byte of a CP932 character (0x61 in 0x83 0x61) is no letter.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view s) : s_(s) {}
    unsigned char next() {
        const char c = s_[i_];
        if (i_ == charEnd_) {
            charEnd_ = i_ + charLength(s_, i_);
            single_ = charEnd_ == i_ + 1;
        }
        ++i_;
        return static_cast<unsigned char>(single_ ? asciiUpper(c) : c);
    }

private:
    std::string_view s_;
    std::size_t i_ = 0, charEnd_ = 0;
    bool single_ = true;
};

}  // namespace

int compareIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    FoldedBytes fa(a), fb(b);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fa.next();
        const unsigned char y = fb.next();
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareIgnoringAsciiCase(a, b) == 0;
}

std::string_view trimSpaces(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace dos::detail
