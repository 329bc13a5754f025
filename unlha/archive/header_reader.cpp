#include "unlha/archive/header_reader.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/name_codec.h"
#include "unlha/codec/crc16.h"

namespace unlha {
namespace {

// Level-1 extended headers live outside the base header; more than this is not a name
// and a few attributes but a hostile archive.
constexpr std::size_t kMaxLevel1Extensions = 1 << 20;

std::uint32_t get16(const std::vector<std::uint8_t>& h, std::size_t at) {
    return static_cast<std::uint32_t>(h[at]) | (static_cast<std::uint32_t>(h[at + 1]) << 8);
}

std::uint32_t get32(const std::vector<std::uint8_t>& h, std::size_t at) {
    return get16(h, at) | (get16(h, at + 2) << 16);
}

std::uint64_t get64(const std::vector<std::uint8_t>& h, std::size_t at) {
    return get32(h, at) | (static_cast<std::uint64_t>(get32(h, at + 4)) << 32);
}

// The raw name parts and attributes a header carries, before decoding.
struct RawHeader {
    std::string file, dir;                           // 8-bit forms, dir with 0xFF separators
    std::optional<std::string> file16, dir16;        // UTF-16LE forms
    std::optional<std::uint32_t> codePage;
    std::optional<std::size_t> crcAt;                // offset of the header CRC field
    std::optional<std::uint64_t> packed64, original64;
    std::optional<std::int64_t> unixMtime;
};

class HeaderParser {
public:
    HeaderParser(HeaderSource& src, std::uint64_t offset)
        : src_(src), offset_(offset), fileSize_(src.fileSize()) {}

    std::optional<Entry> parse();

private:
    [[noreturn]] void damaged(const std::string& why) const {
        throw ArchiveError(ErrorKind::Damaged, "damaged header at offset " + std::to_string(offset_) + ": " + why);
    }
    // Appends n bytes at archive offset `at` to h.
    void readInto(std::vector<std::uint8_t>& h, std::uint64_t at, std::size_t n) const;
    void parseExtension(const std::vector<std::uint8_t>& h, std::size_t pos, std::size_t size, RawHeader& raw) const;
    void parseLevel01(std::vector<std::uint8_t>& h, Entry& e, RawHeader& raw);
    void parseLevel2(std::vector<std::uint8_t>& h, Entry& e, RawHeader& raw);
    void decodeNames(const RawHeader& raw, Entry& e) const;
    std::string decode8(const std::string& bytes, const RawHeader& raw) const;

    HeaderSource& src_;
    std::uint64_t offset_, fileSize_;
};

void HeaderParser::readInto(std::vector<std::uint8_t>& h, std::uint64_t at, std::size_t n) const {
    if (at > fileSize_ || n > fileSize_ - at) damaged("truncated");
    std::size_t old = h.size();
    h.resize(old + n);
    if (n > 0) src_.read(at, h.data() + old, n);
}

void HeaderParser::parseExtension(const std::vector<std::uint8_t>& h, std::size_t pos, std::size_t size,
                                  RawHeader& raw) const {
    std::size_t data = pos + 1, len = size - 3;
    auto bytes = [&] { return std::string(h.begin() + data, h.begin() + data + len); };
    switch (h[pos]) {
    case 0x00:
        if (len < 2) damaged("short header CRC field");
        raw.crcAt = data;
        break;
    case 0x01: raw.file = bytes(); break;
    case 0x02: raw.dir = bytes(); break;
    case 0x42:
        if (len >= 16) { raw.packed64 = get64(h, data); raw.original64 = get64(h, data + 8); }
        break;
    case 0x44: raw.file16 = bytes(); break;
    case 0x45: raw.dir16 = bytes(); break;
    case 0x46:
        if (len >= 4) raw.codePage = get32(h, data);
        break;
    case 0x50:
    case 0x51:
        break;  // read by the caller, which holds the entry
    case 0x54:
        if (len >= 4) raw.unixMtime = get32(h, data);
        break;
    default: break;
    }
}

void HeaderParser::parseLevel01(std::vector<std::uint8_t>& h, Entry& e, RawHeader& raw) {
    std::size_t base = static_cast<std::size_t>(h[0]) + 2;
    readInto(h, offset_ + h.size(), base - h.size());
    unsigned sum = 0;
    for (std::size_t i = 2; i < base; ++i) sum += h[i];
    if ((sum & 0xFF) != h[1]) throw ArchiveError(ErrorKind::Crc, "header checksum error at offset " + std::to_string(offset_));
    std::size_t nameLen = h[21];
    std::size_t after = 22 + nameLen;
    bool level1 = h[20] == 1;
    if (after + (level1 ? 5 : 2) > base) damaged("name longer than the header");
    raw.file.assign(h.begin() + 22, h.begin() + after);
    e.crc = static_cast<std::uint16_t>(get16(h, after));
    std::uint64_t skip = get32(h, 7);
    e.originalSize = get32(h, 11);
    std::uint32_t dos = get32(h, 15);
    std::tm tm{};
    tm.tm_sec = static_cast<int>((dos & 0x1F) * 2);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    tm.tm_isdst = -1;
    e.mtime = std::mktime(&tm);
    e.osId = 0;
    if (!level1) {
        e.packedSize = skip;
        e.headerSize = base;
        if (base > after + 2) e.osId = static_cast<char>(h[after + 2]);
        // The UNIX extension of level 0: 'U', version, mtime, mode, uid, gid.
        if (e.osId == 'U' && base >= after + 2 + 12) {
            std::size_t u = after + 4;
            raw.unixMtime = get32(h, u);
            e.unixMode = static_cast<std::uint16_t>(get16(h, u + 4));
            e.uid = static_cast<std::uint16_t>(get16(h, u + 6));
            e.gid = static_cast<std::uint16_t>(get16(h, u + 8));
        }
        return;
    }
    e.osId = static_cast<char>(h[after + 2]);
    std::size_t nextSize = get16(h, base - 2);
    std::size_t extTotal = 0;
    while (nextSize != 0) {
        if (nextSize < 3) damaged("extended header smaller than its fields");
        extTotal += nextSize;
        if (extTotal > skip || extTotal > kMaxLevel1Extensions) damaged("extended headers larger than the entry");
        std::size_t pos = h.size();
        readInto(h, offset_ + pos, nextSize);
        parseExtension(h, pos, nextSize, raw);
        if (h[pos] == 0x50 && nextSize >= 5) e.unixMode = static_cast<std::uint16_t>(get16(h, pos + 1));
        if (h[pos] == 0x51 && nextSize >= 7) {
            e.gid = static_cast<std::uint16_t>(get16(h, pos + 1));
            e.uid = static_cast<std::uint16_t>(get16(h, pos + 3));
        }
        nextSize = get16(h, pos + nextSize - 2);
    }
    e.packedSize = skip - extTotal;
    e.headerSize = h.size();
}

void HeaderParser::parseLevel2(std::vector<std::uint8_t>& h, Entry& e, RawHeader& raw) {
    std::size_t total = get16(h, 0);
    if (total < 26) damaged("header size below the base header");
    readInto(h, offset_ + h.size(), total - h.size());
    e.packedSize = get32(h, 7);
    e.originalSize = get32(h, 11);
    e.mtime = get32(h, 15);
    e.crc = static_cast<std::uint16_t>(get16(h, 21));
    e.osId = static_cast<char>(h[23]);
    e.headerSize = total;
    std::size_t pos = 26, nextSize = get16(h, 24);
    while (nextSize != 0) {
        if (nextSize < 3) damaged("extended header smaller than its fields");
        if (nextSize > total - pos) damaged("extended header beyond the header size");
        parseExtension(h, pos, nextSize, raw);
        if (h[pos] == 0x50 && nextSize >= 5) e.unixMode = static_cast<std::uint16_t>(get16(h, pos + 1));
        if (h[pos] == 0x51 && nextSize >= 7) {
            e.gid = static_cast<std::uint16_t>(get16(h, pos + 1));
            e.uid = static_cast<std::uint16_t>(get16(h, pos + 3));
        }
        pos += nextSize;
        nextSize = get16(h, pos - 2);
    }
}

std::string HeaderParser::decode8(const std::string& bytes, const RawHeader& raw) const {
    if (raw.codePage)
        if (auto s = codePageToUtf8(bytes, *raw.codePage)) return *s;
    if (isValidUtf8(bytes)) return bytes;
    if (auto s = codePageToUtf8(bytes, 932)) return *s;
    damaged("undecodable name");
}

// Joins the pieces of `s` split at `sep` (0xFF or 0xFFFF units), each decoded by dec.
template <class Decode>
std::string joinPath(const std::string& s, std::size_t unit, Decode dec) {
    auto isSep = [&](std::size_t i) {
        for (std::size_t k = 0; k < unit; ++k)
            if (static_cast<unsigned char>(s[i + k]) != 0xFF) return false;
        return true;
    };
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i + unit <= s.size(); i += unit) {
        if (isSep(i)) {
            out += dec(s.substr(start, i - start));
            out += '/';
            start = i + unit;
        }
    }
    return out + dec(s.substr(start));
}

void HeaderParser::decodeNames(const RawHeader& raw, Entry& e) const {
    auto dec8 = [&](const std::string& b) { return decode8(b, raw); };
    auto dec16 = [&](const std::string& b) {
        auto s = utf16leToUtf8(b);
        if (!s) damaged("invalid UTF-16 name");
        return *s;
    };
    std::string file = raw.file16 ? dec16(*raw.file16) : joinPath(raw.file, 1, dec8);
    std::string dir = raw.dir16 ? joinPath(*raw.dir16, 2, dec16) : joinPath(raw.dir, 1, dec8);
    // DOS and Windows writers separate with '\'; on UNIX it is an ordinary character.
    if (e.headerLevel < 2 || e.osId != 'U') {
        for (char& c : file) if (c == '\\') c = '/';
        for (char& c : dir) if (c == '\\') c = '/';
    }
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    std::string path = dir.empty() ? file : file.empty() ? dir : dir + "/" + file;
    // A link is "name|target", its target's '/' possibly in the directory header.
    if (e.method == Method::Lhd) {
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
    e.name = path;
    if (e.name.empty()) damaged("entry without a name");
}

std::optional<Entry> HeaderParser::parse() {
    if (offset_ >= fileSize_) return std::nullopt;
    std::vector<std::uint8_t> h;
    readInto(h, offset_, 1);
    if (h[0] == 0) return std::nullopt;
    if (fileSize_ - offset_ < 22) damaged("truncated");
    readInto(h, offset_ + 1, 21);
    Entry e;
    e.headerOffset = offset_;
    e.headerLevel = h[20];
    RawHeader raw;
    if (e.headerLevel == 0 || e.headerLevel == 1) {
        if (h[0] < 20) damaged("header size below the base header");
        parseLevel01(h, e, raw);
    } else if (e.headerLevel == 2) {
        parseLevel2(h, e, raw);
    } else {
        damaged("unsupported header level " + std::to_string(e.headerLevel));
    }
    if (raw.crcAt) {
        std::uint16_t stored = static_cast<std::uint16_t>(get16(h, *raw.crcAt));
        h[*raw.crcAt] = h[*raw.crcAt + 1] = 0;
        if (crc16(0, h.data(), h.size()) != stored)
            throw ArchiveError(ErrorKind::Crc, "header CRC error at offset " + std::to_string(offset_));
    }
    std::string id(h.begin() + 2, h.begin() + 7);
    auto method = methodFromId(id);
    if (!method) damaged("unsupported method " + id);
    e.method = *method;
    if (raw.packed64) {
        e.packedSize = *raw.packed64;
        e.originalSize = *raw.original64;
    }
    if (raw.unixMtime) e.mtime = *raw.unixMtime;
    decodeNames(raw, e);
    e.dataOffset = offset_ + e.headerSize;
    if (e.dataOffset > fileSize_ || e.packedSize > fileSize_ - e.dataOffset) damaged("data beyond the end of the archive");
    if (e.method == Method::Lh0 && e.packedSize != e.originalSize) damaged("stored entry with different sizes");
    return e;
}

constexpr std::size_t kHeaderBufferSize = 64 << 10;

}  // namespace

HeaderSource::HeaderSource(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

void HeaderSource::read(std::uint64_t at, std::uint8_t* dst, std::size_t n) {
    if (at < bufAt_ || at + n > bufAt_ + bufLen_) {
        if (n > kHeaderBufferSize) {
            RangeReader(fd_, at, n, "archive header").read(dst, n);
            return;
        }
        // Refill from `at`: the next headers most likely follow within the buffer.
        buf_.resize(kHeaderBufferSize);
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderBufferSize, fileSize_ - at));
        bufAt_ = at;
        bufLen_ = 0;
        bufLen_ = RangeReader(fd_, at, want, "archive header").read(buf_.data(), want);
    }
    std::copy_n(buf_.data() + (at - bufAt_), n, dst);
}

std::optional<Entry> readHeader(HeaderSource& src, std::uint64_t offset) {
    return HeaderParser(src, offset).parse();
}

}  // namespace unlha
