#include "unlha/archive/header_reader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/name_codec.h"
#include "unlha/codec/crc16.h"

namespace unlha {
namespace {

// Level-1 extended headers live outside the base header, and a level-3 header's size
// has 32 bits; more than this is not a name and a few attributes but a hostile archive.
constexpr std::size_t kMaxLevel1Extensions = 1 << 20, kMaxLevel3Header = 1 << 20;

// Bytes read per refill: many small entries' headers at once. After a jump over more
// than kFarJump unread bytes (a large entry's data) the next header most likely lies
// alone, and a small refill wastes less copying.
constexpr std::size_t kRefillSize = 64 << 10, kSmallRefillSize = 4 << 10, kFarJump = 4 << 10;

std::uint32_t get16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t get32(const std::uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

std::uint64_t get64(const std::uint8_t* p) { return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32); }

// Bytes [at, at + len) of the header being parsed; offsets, because the header may move
// in the buffer while a level-1 header's extensions are read.
struct Span {
    std::uint32_t at = 0, len = 0;
};

// The raw name parts and attributes a header carries, before decoding.
struct RawHeader {
    Span file, dir;                     // 8-bit forms, dir with 0xFF separators
    std::optional<Span> file16, dir16;  // UTF-16LE forms
    std::optional<std::uint32_t> codePage;
    std::optional<std::uint32_t> crcAt;  // offset of the header CRC field
    std::optional<std::uint64_t> packed64, original64;
    std::optional<std::int64_t> unixMtime;
    std::uint32_t dosTime = 0;  // levels 0 and 1
};

// "-" three letters or digits "-": the form of every method id, known here or not.
bool isMethodId(std::string_view id) {
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    return id[0] == '-' && id[4] == '-' && alnum(id[1]) && alnum(id[2]) && alnum(id[3]);
}

std::int64_t dosTimeToUnix(std::uint32_t dos) {
    std::tm tm{};
    tm.tm_sec = static_cast<int>((dos & 0x1F) * 2);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

constexpr std::uint64_t kEachByte = 0x0101010101010101u, kHighBits = 0x8080808080808080u;

// The high bit of each byte of w that is zero.
std::uint64_t zeroBytes(std::uint64_t w) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((w & kLow7) + kLow7) | w) & kHighBits;
}

// Copies s to d (s.size() bytes), 0xFF separators (and with dosSeparators backslashes)
// turned into '/', when it holds nothing but ASCII and separators: each part then
// decodes to itself. Otherwise returns false. Eight bytes at a time: this runs for every
// name.
bool copyAsciiPath(char* d, std::string_view s, bool dosSeparators) {
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; n -= 8, p += 8, d += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        std::uint64_t seps = zeroBytes(~w);
        if ((w & kHighBits) != seps) return false;
        std::uint64_t slashes = seps | (dosSeparators ? zeroBytes(w ^ (kEachByte * '\\')) : 0);
        if (slashes) {
            std::uint64_t mask = (slashes >> 7) * 0xFF;
            w = (w & ~mask) | (mask & (kEachByte * '/'));
        }
        std::memcpy(d, &w, 8);
    }
    for (; n > 0; --n, ++p, ++d) {
        auto c = static_cast<unsigned char>(*p);
        if (c == 0xFF || (dosSeparators && c == '\\')) c = '/';
        else if (c >= 0x80) return false;
        *d = static_cast<char>(c);
    }
    return true;
}

bool appendAsciiPath(std::string& out, std::string_view s, bool dosSeparators) {
    std::size_t at = out.size();
    out.resize(at + s.size());
    if (copyAsciiPath(out.data() + at, s, dosSeparators)) return true;
    out.resize(at);
    return false;
}

void slashesForBackslashes(std::string& s, std::size_t from) {
    std::replace(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), '\\', '/');
}

class HeaderParser {
public:
    HeaderParser(HeaderSource& src, std::uint64_t offset, std::size_t maxSize, HeaderReader::Carry& carry)
        : src_(src), offset_(offset), fileSize_(src.fileSize()), maxSize_(maxSize), file_(carry.file), dir_(carry.dir),
          carry_(carry) {}

    bool parse(Entry& e);

private:
    [[noreturn]] void damaged(const std::string& why) const {
        throw ArchiveError(ErrorKind::Damaged, "damaged header at offset " + std::to_string(offset_) + ": " + why);
    }
    // Makes the header's first n bytes available at h_.
    void need(std::size_t n) {
        if (n > fileSize_ - offset_) damaged("truncated");
        if (n > maxSize_) damaged("header longer than " + std::to_string(maxSize_) + " bytes");
        h_ = src_.bytes(offset_, n);
        len_ = n;
    }
    std::string_view text(Span s) const { return {reinterpret_cast<const char*>(h_) + s.at, s.len}; }
    // An extension of `size` bytes at pos, ending in a next-size field of SizeField bytes.
    template <std::size_t SizeField>
    void parseExtension(std::size_t pos, std::size_t size, RawHeader& raw, Entry& e) const;
    // The part of a name before a NUL; what follows is the comment Amiga archivers put there.
    Span nameBeforeNul(Span name, Entry& e) const;
    // The part of a name before its first NUL (8-bit) or U+0000 (UTF-16LE): what the other
    // readers take, and no name on disk can hold one.
    Span beforeNul(Span name) const;
    Span beforeNul16(Span name) const;
    void parseLevel01(Entry& e, RawHeader& raw);
    // The sizes, time, CRC and OS of the base header, at the same offsets in levels 2 and 3.
    void takeBaseFields(Entry& e) const;
    void parseLevel2(Entry& e, RawHeader& raw);
    void parseLevel3(Entry& e, RawHeader& raw);
    void takeMethod(Entry& e);
    void decodeNames(const RawHeader& raw, Entry& e) const;
    // The path from the directory and file parts into path: the common case of ASCII
    // names, or false (path left empty) for anything else.
    bool joinAsciiName(const RawHeader& raw, bool dosSeparators, std::string& path) const;
    void joinName(const RawHeader& raw, bool dosSeparators, std::string& path) const;
    void append8(std::string& out, std::string_view bytes, const RawHeader& raw) const;
    void append16(std::string& out, std::string_view bytes) const;
    void appendPath8(std::string& out, std::string_view s, const RawHeader& raw, bool dosSeparators) const;
    void appendPath16(std::string& out, std::string_view s, bool dosSeparators) const;

    HeaderSource& src_;
    std::uint64_t offset_, fileSize_;
    std::size_t maxSize_;
    std::string &file_, &dir_;
    HeaderReader::Carry& carry_;
    const std::uint8_t* h_ = nullptr;  // the header's first len_ bytes
    std::size_t len_ = 0;
};

Span HeaderParser::nameBeforeNul(Span name, Entry& e) const {
    const Span cut = beforeNul(name);
    if (cut.len != name.len) e.comment.assign(text({name.at + cut.len + 1, name.len - cut.len - 1}));
    return cut;
}

Span HeaderParser::beforeNul(Span name) const {
    const void* nul = std::memchr(h_ + name.at, 0, name.len);
    if (!nul) return name;
    return {name.at, static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - (h_ + name.at))};
}

Span HeaderParser::beforeNul16(Span name) const {
    for (std::uint32_t i = 0; i + 1 < name.len; i += 2)
        if (h_[name.at + i] == 0 && h_[name.at + i + 1] == 0) return {name.at, i};
    return name;
}

template <std::size_t SizeField>
void HeaderParser::parseExtension(std::size_t pos, std::size_t size, RawHeader& raw, Entry& e) const {
    const std::uint8_t* x = h_ + pos;
    std::size_t len = size - 1 - SizeField;
    // Headers are at most kMaxLevel1Extensions (or kMaxLevel3Header) and a base header long.
    Span span{static_cast<std::uint32_t>(pos + 1), static_cast<std::uint32_t>(len)};
    switch (x[0]) {
    case 0x00:
        if (len < 2) damaged("short header CRC field");
        raw.crcAt = span.at;
        break;
    case 0x01: raw.file = nameBeforeNul(span, e); break;
    case 0x02: raw.dir = beforeNul(span); break;
    case 0x3F: e.comment.assign(text(span)); break;
    case 0x42:
        if (len >= 16) {
            raw.packed64 = get64(x + 1);
            raw.original64 = get64(x + 9);
        }
        break;
    case 0x44: raw.file16 = beforeNul16(span); break;
    case 0x45: raw.dir16 = beforeNul16(span); break;
    case 0x46:
        if (len >= 4) raw.codePage = get32(x + 1);
        break;
    case 0x50:
        if (len >= 2) e.unixMode = static_cast<std::uint16_t>(get16(x + 1));
        break;
    case 0x51:
        if (len >= 4) {
            e.gid = static_cast<std::uint16_t>(get16(x + 1));
            e.uid = static_cast<std::uint16_t>(get16(x + 3));
        }
        break;
    case 0x54:
        if (len >= 4) raw.unixMtime = get32(x + 1);
        break;
    default: break;
    }
}

void HeaderParser::parseLevel01(Entry& e, RawHeader& raw) {
    std::size_t base = static_cast<std::size_t>(h_[0]) + 2;
    need(base);
    unsigned sum = 0;
    for (std::size_t i = 2; i < base; ++i) sum += h_[i];
    if ((sum & 0xFF) != h_[1]) throw ArchiveError(ErrorKind::Crc, "header checksum error at offset " + std::to_string(offset_));
    std::size_t nameLen = h_[21];
    std::size_t after = 22 + nameLen;
    bool level1 = h_[20] == 1;
    if (after + (level1 ? 5 : 2) > base) damaged("name longer than the header");
    raw.file = nameBeforeNul({22, static_cast<std::uint32_t>(nameLen)}, e);
    e.crc = static_cast<std::uint16_t>(get16(h_ + after));
    std::uint64_t skip = get32(h_ + 7);
    e.originalSize = get32(h_ + 11);
    raw.dosTime = get32(h_ + 15);
    e.osId = 0;
    if (!level1) {
        e.packedSize = skip;
        e.headerSize = base;
        if (base > after + 2) e.osId = static_cast<char>(h_[after + 2]);
        // The UNIX extension of level 0: 'U', version, mtime, mode, uid, gid. OS-9/68k
        // archivers ('K') write it too, with their own permission bits: only the time counts.
        if ((e.osId == 'U' || e.osId == 'K') && base >= after + 2 + 12) {
            const std::uint8_t* u = h_ + after + 4;
            raw.unixMtime = get32(u);
            if (e.osId == 'U') {
                e.unixMode = static_cast<std::uint16_t>(get16(u + 4));
                e.uid = static_cast<std::uint16_t>(get16(u + 6));
                e.gid = static_cast<std::uint16_t>(get16(u + 8));
            }
        }
        return;
    }
    e.osId = static_cast<char>(h_[after + 2]);
    std::size_t nextSize = get16(h_ + base - 2);
    std::size_t extTotal = 0;
    while (nextSize != 0) {
        if (nextSize < 3) damaged("extended header smaller than its fields");
        extTotal += nextSize;
        if (extTotal > skip || extTotal > kMaxLevel1Extensions) damaged("extended headers larger than the entry");
        std::size_t pos = len_;
        need(pos + nextSize);
        parseExtension<2>(pos, nextSize, raw, e);
        nextSize = get16(h_ + pos + nextSize - 2);
    }
    e.packedSize = skip - extTotal;
    e.headerSize = len_;
}

void HeaderParser::takeBaseFields(Entry& e) const {
    e.packedSize = get32(h_ + 7);
    e.originalSize = get32(h_ + 11);
    e.mtime = get32(h_ + 15);
    e.crc = static_cast<std::uint16_t>(get16(h_ + 21));
    e.osId = static_cast<char>(h_[23]);
}

void HeaderParser::parseLevel2(Entry& e, RawHeader& raw) {
    std::size_t total = get16(h_);
    if (total < 26) damaged("header size below the base header");
    need(total);
    takeBaseFields(e);
    std::size_t pos = 26, nextSize = get16(h_ + 24);
    bool stretched = false;
    while (nextSize != 0) {
        if (nextSize < 3) damaged("extended header smaller than its fields");
        if (nextSize > total - pos) {
            // OS-9/68k LHa 2.01 leaves the last extension's closing size field out of the
            // header size; the header CRC and the data follow the whole header.
            if (stretched || nextSize != total + 2 - pos) damaged("extended header beyond the header size");
            stretched = true;
            total += 2;
            need(total);
        }
        parseExtension<2>(pos, nextSize, raw, e);
        pos += nextSize;
        nextSize = get16(h_ + pos - 2);
    }
    e.headerSize = total;
}

// Level 3: the level-2 fields with 32-bit sizes: a unit size of 4 at offset 0, the header
// size at 24, the first extension's size at 28, and four-byte size fields in the chain.
void HeaderParser::parseLevel3(Entry& e, RawHeader& raw) {
    need(32);
    if (get16(h_) != 4) damaged("level-3 header with a unit size other than 4");
    std::size_t total = get32(h_ + 24);
    if (total < 32) damaged("header size below the base header");
    if (total > kMaxLevel3Header) damaged("header larger than any name and attributes need");
    need(total);
    takeBaseFields(e);
    e.headerSize = total;
    std::size_t pos = 32, nextSize = get32(h_ + 28);
    while (nextSize != 0) {
        if (nextSize < 5) damaged("extended header smaller than its fields");
        if (nextSize > total - pos) damaged("extended header beyond the header size");
        parseExtension<4>(pos, nextSize, raw, e);
        pos += nextSize;
        nextSize = get32(h_ + pos - 4);
    }
}

void HeaderParser::takeMethod(Entry& e) {
    std::string_view id(reinterpret_cast<const char*>(h_) + 2, 5);
    if (id != methodId(carry_.lastMethod)) {
        auto method = methodFromId(id);
        if (!method || !decoderFor(*method)) {
            // Listed and kept, but never decoded: one entry, not the archive, is refused.
            if (!isMethodId(id)) damaged("no method id");
            std::copy(id.begin(), id.end(), e.unsupportedMethod.begin());
            return;
        }
        carry_.lastMethod = *method;
    }
    e.method = carry_.lastMethod;
}

void HeaderParser::append8(std::string& out, std::string_view bytes, const RawHeader& raw) const {
    // Code page 65001 is what the unmarked decoding below takes first anyway.
    if (raw.codePage && *raw.codePage != 65001)
        if (auto s = codePageToUtf8(bytes, *raw.codePage)) {
            out += *s;
            return;
        }
    out += decodeUnmarkedName(bytes);
}

void HeaderParser::append16(std::string& out, std::string_view bytes) const {
    if (!appendUtf16leAsUtf8(out, bytes)) damaged("invalid UTF-16 name");
}

// An 8-bit path: parts separated by 0xFF, each decoded on its own, joined with '/'.
void HeaderParser::appendPath8(std::string& out, std::string_view s, const RawHeader& raw, bool dosSeparators) const {
    // A code page other than UTF-8 might map even ASCII bytes differently.
    if ((!raw.codePage || *raw.codePage == 65001) && appendAsciiPath(out, s, dosSeparators)) return;
    std::size_t at = out.size();
    for (;;) {
        std::size_t sep = s.find('\xFF');
        append8(out, s.substr(0, sep), raw);
        if (sep == std::string_view::npos) break;
        out += '/';
        s.remove_prefix(sep + 1);
    }
    if (dosSeparators) slashesForBackslashes(out, at);
}

// A UTF-16LE path: parts separated by 0xFFFF units, each decoded on its own.
void HeaderParser::appendPath16(std::string& out, std::string_view s, bool dosSeparators) const {
    std::size_t at = out.size(), start = 0;
    for (std::size_t i = 0; i + 2 <= s.size(); i += 2) {
        if (s[i] == '\xFF' && s[i + 1] == '\xFF') {
            append16(out, s.substr(start, i - start));
            out += '/';
            start = i + 2;
        }
    }
    append16(out, s.substr(start));
    if (dosSeparators) slashesForBackslashes(out, at);
}

bool HeaderParser::joinAsciiName(const RawHeader& raw, bool dosSeparators, std::string& path) const {
    if (raw.file16 || raw.dir16 || (raw.codePage && *raw.codePage != 65001)) return false;
    std::string_view file = text(raw.file), dir = text(raw.dir);
    path.resize(dir.size() + 1 + file.size());
    char* d = path.data();
    bool ascii = copyAsciiPath(d, dir, dosSeparators);
    std::size_t len = dir.size();
    while (len > 0 && d[len - 1] == '/') --len;
    if (ascii && !file.empty()) {
        if (len > 0) d[len++] = '/';
        ascii = copyAsciiPath(d + len, file, dosSeparators);
        len += file.size();
    }
    path.resize(ascii ? len : 0);
    return ascii;
}

void HeaderParser::joinName(const RawHeader& raw, bool dosSeparators, std::string& path) const {
    file_.clear();
    dir_.clear();
    if (raw.file16) {
        append16(file_, text(*raw.file16));
        if (dosSeparators) slashesForBackslashes(file_, 0);
    } else {
        appendPath8(file_, text(raw.file), raw, dosSeparators);
    }
    if (raw.dir16) appendPath16(dir_, text(*raw.dir16), dosSeparators);
    else appendPath8(dir_, text(raw.dir), raw, dosSeparators);
    while (!dir_.empty() && dir_.back() == '/') dir_.pop_back();
    path.reserve(dir_.size() + 1 + file_.size());
    path = dir_;
    if (!dir_.empty() && !file_.empty()) path += '/';
    path += file_;
}

void HeaderParser::decodeNames(const RawHeader& raw, Entry& e) const {
    // DOS and Windows writers separate with '\'; on UNIX it is an ordinary character.
    bool dosSeparators = e.headerLevel < 2 || e.osId != 'U';
    std::string& path = e.name;
    if (!joinAsciiName(raw, dosSeparators, path)) joinName(raw, dosSeparators, path);
    // A link is "name|target", its target's '/' possibly in the directory header.
    if (e.method == Method::Lhd && e.methodSupported()) {
        std::size_t bar = path.find('|');
        if (bar != std::string::npos) {
            e.isSymlink = true;
            e.linkTarget = path.substr(bar + 1);
            path.resize(bar);
        } else {
            e.isDirectory = true;
        }
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    // A directory without a name stands for the archive's top (OS-9 and Amiga archivers).
    if (path.empty() && !e.isDirectory) damaged("entry without a name");
}

bool HeaderParser::parse(Entry& e) {
    if (offset_ >= fileSize_) return false;
    need(1);
    if (h_[0] == 0) {
        // The end marker, unless a level-2 header whose size is a multiple of 256 starts here.
        if (fileSize_ - offset_ < 26) return false;
        need(22);
        if (h_[20] != 2 || !isMethodId({reinterpret_cast<const char*>(h_) + 2, 5})) return false;
    }
    need(22);
    e.headerOffset = offset_;
    e.headerLevel = h_[20];
    RawHeader raw;
    if (e.headerLevel == 0 || e.headerLevel == 1) {
        if (h_[0] < 20) damaged("header size below the base header");
        parseLevel01(e, raw);
    } else if (e.headerLevel == 2) {
        parseLevel2(e, raw);
    } else if (e.headerLevel == 3) {
        parseLevel3(e, raw);
    } else {
        damaged("unsupported header level " + std::to_string(e.headerLevel));
    }
    if (raw.crcAt) {
        // The CRC covers the whole header with its own field taken as zero.
        static constexpr std::uint8_t kZero[2] = {};
        std::size_t at = *raw.crcAt;
        std::uint16_t crc = crc16(crc16(crc16(0, h_, at), kZero, 2), h_ + at + 2, len_ - at - 2);
        if (crc != get16(h_ + at)) throw ArchiveError(ErrorKind::Crc, "header CRC error at offset " + std::to_string(offset_));
    }
    carry_.checked = e.headerLevel < 2 || raw.crcAt;
    takeMethod(e);
    if (raw.packed64) {
        e.packedSize = *raw.packed64;
        e.originalSize = *raw.original64;
    }
    if (raw.unixMtime) e.mtime = *raw.unixMtime;
    else if (e.headerLevel < 2) e.mtime = dosTimeToUnix(raw.dosTime);
    decodeNames(raw, e);
    e.dataOffset = offset_ + e.headerSize;
    if (e.dataOffset > fileSize_ || e.packedSize > fileSize_ - e.dataOffset) damaged("data beyond the end of the archive");
    if (e.method == Method::Lh0 && e.methodSupported() && e.packedSize != e.originalSize) damaged("stored entry with different sizes");
    return true;
}

}  // namespace

HeaderSource::HeaderSource(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

const std::uint8_t* HeaderSource::refill(std::uint64_t at, std::size_t n) {
    // Refill from `at`: the next headers most likely follow within the buffer.
    std::uint64_t end = bufAt_ + bufLen_;
    std::uint64_t size = at > end && at - end > kFarJump ? kSmallRefillSize : kRefillSize;
    // A header outgrowing the buffer (a long chain of level-1 extensions, asked for one
    // by one) gets twice what it asks for, so it is read a few times, not once per step.
    if (n > size) size = 2 * static_cast<std::uint64_t>(n);
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, fileSize_ - at));
    if (want > bufCapacity_) {
        buf_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
        bufCapacity_ = want;
    }
    bufAt_ = at;
    bufLen_ = 0;
    bufLen_ = RangeReader(fd_, at, want, "archive header").read(buf_.get(), want);
    return buf_.get();
}

bool HeaderReader::read(std::uint64_t offset, Entry& e, std::size_t maxSize) {
    return HeaderParser(src_, offset, maxSize, carry_).parse(e);
}

}  // namespace unlha
