#include "unlha/archive/name_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace unlha {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i, or -1.
long nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned c = b(i);
    int extra;
    unsigned long cp;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else return -1;
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size()) return -1;
        unsigned t = b(i + k);
        if ((t & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += extra + 1;
    return static_cast<long>(cp);
}

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUnit(std::string& out, unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}

std::optional<std::string> iconvToUtf8(std::string_view bytes, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    std::vector<char> in(bytes.begin(), bytes.end());
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char buf[256];
    bool ok = true;
    while (inLeft > 0) {
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, outp - buf);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
    // Names are mostly ASCII: such bytes are checked eight at a time, or one by one here.
    for (std::size_t i = 0; i < s.size();) {
        std::uint64_t w;
        if (s.size() - i >= 8 && (std::memcpy(&w, s.data() + i, 8), (w & 0x8080808080808080u) == 0)) {
            i += 8;
        } else if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else if (nextCodePoint(s, i) < 0) {
            return false;
        }
    }
    return true;
}

std::string escapeControls(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    auto escapeByte = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += '\\';
            out += c == '\n' ? 'n' : c == '\r' ? 'r'
                                               : 't';
            ++i;
        } else if (c < 0x80) {
            escapeByte(c);
            ++i;
        } else {
            const std::size_t start = i;
            const long cp = nextCodePoint(s, i);
            if (cp < 0) {
                escapeByte(c);
                i = start + 1;
            } else if (cp < 0xA0) {
                for (std::size_t k = start; k < i; ++k) escapeByte(static_cast<unsigned char>(s[k]));
            } else {
                out.append(s.substr(start, i - start));
            }
        }
    }
    return out;
}

std::optional<std::string> utf8ToUtf16le(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        long cp = nextCodePoint(s, i);
        if (cp < 0) return std::nullopt;
        if (cp >= 0x10000) {
            unsigned long v = static_cast<unsigned long>(cp) - 0x10000;
            appendUnit(out, 0xD800 | (v >> 10));
            appendUnit(out, 0xDC00 | (v & 0x3FF));
        } else {
            appendUnit(out, static_cast<unsigned>(cp));
        }
    }
    return out;
}

bool appendUtf16leAsUtf8(std::string& out, std::string_view bytes) {
    if (bytes.size() % 2) return false;
    auto unit = [&](std::size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[k + 1])) << 8);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        unsigned u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            unsigned lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            appendUtf8(out, 0x10000 + ((static_cast<unsigned long>(u) - 0xD800) << 10) + (lo - 0xDC00));
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        } else {
            appendUtf8(out, u);
        }
    }
    return true;
}

std::optional<std::string> utf16leToUtf8(std::string_view bytes) {
    std::string out;
    if (!appendUtf16leAsUtf8(out, bytes)) return std::nullopt;
    return out;
}

std::optional<std::string> codePageToUtf8(std::string_view bytes, std::uint32_t codePage) {
    if (codePage == 65001) {
        if (!isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    std::string name = "CP" + std::to_string(codePage);
    return iconvToUtf8(bytes, name.c_str());
}

std::string decodeUnmarkedName(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    if (auto s = codePageToUtf8(bytes, 932)) return *s;
    return std::string(bytes);
}

std::string decodeUnmarkedPath(std::string_view path) {
    std::string out;
    for (;;) {
        const std::size_t slash = path.find('/');
        out += decodeUnmarkedName(path.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        out += '/';
        path.remove_prefix(slash + 1);
    }
}

}  // namespace unlha
