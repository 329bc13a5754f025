#include "unlha/archive/header_writer.h"

#include <algorithm>
#include <string_view>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/name_codec.h"
#include "unlha/codec/crc16.h"

namespace unlha {
namespace {

constexpr std::size_t kBaseSize = 26;
constexpr std::size_t kCrcFieldOffset = kBaseSize + 1;  // the 0x00 header comes first
constexpr std::uint64_t kMaxSize32 = 0xFFFFFFFFu;

void put16(std::vector<std::uint8_t>& h, std::size_t at, std::uint32_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& h, std::size_t at, std::uint32_t v) {
    put16(h, at, v & 0xFFFF);
    put16(h, at + 2, v >> 16);
}

// Appends an extended header; its "next size" field is patched by the following one.
struct ExtChain {
    std::vector<std::uint8_t>& h;
    std::size_t nextSizeAt = 24;  // the base header's "first extended header size"

    void add(std::uint8_t type, std::string_view data) {
        std::size_t size = 1 + data.size() + 2;
        if (size > 0xFFFF) throw ArchiveError(ErrorKind::TooLarge, "name too long for an LZH header");
        put16(h, nextSizeAt, static_cast<std::uint32_t>(size));
        h.push_back(type);
        h.insert(h.end(), data.begin(), data.end());
        nextSizeAt = h.size();
        h.push_back(0);
        h.push_back(0);
    }
};

std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

void recomputeCrc(std::vector<std::uint8_t>& h) {
    put16(h, kCrcFieldOffset, 0);
    put16(h, kCrcFieldOffset, crc16(0, h.data(), h.size()));
}

std::string utf16(std::string_view s) { return *utf8ToUtf16le(s); }

}  // namespace

void checkStoredName(const std::string& name, bool isDirectory, bool isSymlink) {
    auto bad = [&](const char* why) {
        throw ArchiveError(ErrorKind::UnsafeName, "cannot store name \"" + name + "\": " + why);
    };
    if (name.empty()) bad("empty");
    if (name.find('\0') != std::string::npos) bad("contains NUL");
    // Every reader takes it for a path separator (a UTF-8 name never holds it).
    if (name.find('\xFF') != std::string::npos) bad("contains byte 0xFF, the separator of LZH paths");
    if (name.front() == '/') bad("absolute");
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::string_view c = std::string_view(name).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (c.empty() || c == "." || c == "..") bad("empty, \".\" or \"..\" component");
        if (end == std::string::npos) {
            if ((isDirectory || isSymlink) && c.find('|') != std::string_view::npos)
                bad("'|' in a directory or link name");
            break;
        }
        if (isDirectory && c.find('|') != std::string_view::npos) bad("'|' in a directory name");
        start = end + 1;
    }
}

std::vector<std::uint8_t> buildHeader(const Entry& e, bool withOwner) {
    if (e.packedSize > kMaxSize32 || e.originalSize > kMaxSize32)
        throw ArchiveError(ErrorKind::TooLarge, e.name + ": files of 4 GiB or more cannot be stored");

    // Directories keep their whole path in the directory header; files and links split
    // it into directory and last name.
    // A link is stored as the path "name|target", split at its last '/' like any other
    // path: lhasa turns a '/' inside the file-name header into '_'.
    // Views into the name, not copies: a header is built for each of thousands of files.
    std::string linkPath;
    std::string_view dir, file;
    if (e.isDirectory) {
        dir = e.name;
    } else {
        std::string_view path = e.name;
        if (e.isSymlink) {
            std::string_view target = e.linkTarget;
            while (target.size() > 1 && target.back() == '/') target.remove_suffix(1);
            linkPath.reserve(path.size() + 1 + target.size());
            linkPath.append(path).append(1, '|').append(target);
            path = linkPath;
        }
        std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) dir = path.substr(0, slash);
        file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
    // The code page and the UTF-16 copies are what bsdtar and 7zz need for non-ASCII names;
    // an ASCII name reads the same everywhere, and they would cost over 100 bytes an entry.
    // A name that is not UTF-8 (Latin-1 or Shift-JIS bytes from old data) is stored as the
    // bytes it is, unmarked, as archives from such systems carry their names.
    auto isAscii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const bool plain = (isAscii(dir) && isAscii(file)) || !isValidUtf8(dir) || !isValidUtf8(file);
    std::string dir8, dir16;
    if (!dir.empty()) {
        dir8.reserve(dir.size() + 1);
        for (char c : dir) dir8 += c == '/' ? '\xFF' : c;
        dir8 += '\xFF';
    }
    if (!plain && !dir.empty()) {
        std::string d16 = utf16(dir);
        for (std::size_t i = 0; i < d16.size(); i += 2)
            dir16 += (d16[i] == '/' && d16[i + 1] == 0) ? std::string("\xFF\xFF") : d16.substr(i, 2);
        dir16 += "\xFF\xFF";
    }

    // Room for every extended header (three bytes each besides its data) at once.
    constexpr std::size_t kFixedExtensions = 64;
    std::vector<std::uint8_t> h;
    h.reserve(kBaseSize + kFixedExtensions + file.size() + dir8.size() + (plain ? 0 : 2 * file.size() + dir16.size()));
    h.resize(kBaseSize, 0);
    std::string_view id = e.methodName();
    std::copy(id.begin(), id.end(), h.begin() + 2);
    put32(h, 7, static_cast<std::uint32_t>(e.packedSize));
    put32(h, 11, static_cast<std::uint32_t>(e.originalSize));
    put32(h, 15, static_cast<std::uint32_t>(std::clamp<std::int64_t>(e.mtime, 0, kMaxSize32)));
    h[19] = 0x20;
    h[20] = 2;
    put16(h, 21, e.crc);
    h[23] = 'U';

    ExtChain ext{h};
    ext.add(0x00, le16(0));
    if (!plain) ext.add(0x46, le32(65001));
    if (!file.empty()) ext.add(0x01, file);
    if (!dir8.empty()) ext.add(0x02, dir8);
    if (!plain && !file.empty()) ext.add(0x44, utf16(file));
    if (!plain && !dir16.empty()) ext.add(0x45, dir16);
    if (e.unixMode) ext.add(0x50, le16(*e.unixMode));
    if (withOwner) ext.add(0x51, le16(e.gid) + le16(e.uid));
    // A total size ending in a zero byte would begin the header with 0, the end marker.
    if ((h.size() & 0xFF) == 0) ext.add(0x3F, {});
    if (h.size() > 0xFFFF) throw ArchiveError(ErrorKind::TooLarge, e.name + ": name too long for an LZH header");
    put16(h, 0, static_cast<std::uint32_t>(h.size()));
    recomputeCrc(h);
    return h;
}

void setHeaderData(std::vector<std::uint8_t>& header, std::uint64_t packed, std::uint64_t original,
                   std::uint16_t crc) {
    put32(header, 7, static_cast<std::uint32_t>(packed));
    put32(header, 11, static_cast<std::uint32_t>(original));
    put16(header, 21, crc);
    recomputeCrc(header);
}

}  // namespace unlha
