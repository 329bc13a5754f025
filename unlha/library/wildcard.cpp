#include "unlha/library/wildcard.h"

#include "platform/dos_platform.h"

#include <cstdint>
#include <vector>

namespace unlha::library {
namespace {

// Code points with ASCII letters folded to upper case. Where the text is not valid UTF-8,
// a CP932 double-byte character is one unit (its trail byte is never folded) and any
// other byte stands for itself, so any name can be matched and "?" takes one character.
std::vector<std::uint32_t> folded(std::string_view s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2
                                     : (b >> 4) == 14  ? 3
                                     : (b >> 3) == 30  ? 4
                                                       : 0;
        bool valid = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            if (dos::charLength(s, i) == 2) {
                out.push_back(0x120000u + (b << 8) + static_cast<unsigned char>(s[i + 1]));
                i += 2;
            } else {
                out.push_back(0x110000u + b);
                ++i;
            }
            continue;
        }
        std::uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp >= 'a' && cp <= 'z')
            cp -= 'a' - 'A';
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Iterative glob with single-star backtracking: linear in practice, no recursion.
bool glob(const std::vector<std::uint32_t>& p, const std::vector<std::uint32_t>& n) {
    std::size_t pi = 0, ni = 0, starP = SIZE_MAX, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

}  // namespace

bool hasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    const auto p = folded(pattern);
    const auto n = folded(name);
    if (glob(p, n))
        return true;
    const bool nameHasDot = name.find('.') != std::string_view::npos;
    if (p.size() >= 2 && p[p.size() - 2] == '.' && p.back() == '*')
        return glob({p.begin(), p.end() - 2}, n);
    if (!p.empty() && p.back() == '.' && !nameHasDot)
        return glob({p.begin(), p.end() - 1}, n);
    return false;
}

}  // namespace unlha::library
