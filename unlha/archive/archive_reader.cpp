#include "unlha/archive/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_set>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/header_reader.h"
#include "unlha/codec/lh_codec.h"

namespace unlha {
namespace {

class NullWriter : public ByteWriter {
public:
    void write(const std::uint8_t*, std::size_t) override {}
};

// A self-extracting program's archive starts within this many bytes.
constexpr std::uint64_t kStubSearch = 64 << 10;
// The longest header a search takes for a start: a level-2 header's largest size (and
// the two bytes OS-9 leaves out). Longer ones (level 1 and 3 may have up to 1 MiB) are
// no writer's first header, and a stub packed with them would have the search read a
// megabyte for each of its tens of thousands of offsets.
constexpr std::size_t kLongestStartHeader = 0xFFFF + 2;

// Bytes that may begin a header: a method id's dashes, a level we read, and not the end
// marker (a level-2 header's size may have a zero low byte).
bool mayBeHeader(const std::uint8_t* p) { return (p[0] != 0 || p[20] == 2) && p[2] == '-' && p[6] == '-' && p[20] <= 3; }

}  // namespace

ArchiveReader::ArchiveReader(const std::filesystem::path& file, bool streamed) : path_(file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        int e = errno;
        throw ArchiveError(ErrorKind::Io, "cannot open " + file.string() + ": " + std::strerror(e), e);
    }
    try {
        struct stat st;
        if (::fstat(fd_, &st) != 0) {
            int e = errno;
            throw ArchiveError(ErrorKind::Io, "cannot stat " + file.string() + ": " + std::strerror(e), e);
        }
        if (!S_ISREG(st.st_mode)) throw ArchiveError(ErrorKind::Io, file.string() + ": not a regular file");
        fileSize_ = static_cast<std::uint64_t>(st.st_size);
        headers_ = std::make_unique<HeaderReader>(fd_, fileSize_);
        std::uint8_t head[22] = {};
        const std::size_t n = RangeReader(fd_, 0, std::min<std::uint64_t>(fileSize_, sizeof head), path_.string())
                                  .read(head, sizeof head);
        // An empty file, the end marker alone, or a header at the start: an archive as it
        // stands. Anything else is one only when a self-extracting program carries it.
        if (n == 0 || (n == 1 && head[0] == 0) || (n == sizeof head && mayBeHeader(head))) {
            if (!streamed) readEntries(*headers_, 0, nullptr);
        } else {
            // Where a program's archive starts is known only once its headers have all
            // been read from there; streamed, they are read again one at a time.
            findArchiveInProgram(*headers_);
            if (streamed) std::vector<Entry>().swap(entries_);
        }
        nextOffset_ = start_;
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

ArchiveReader::~ArchiveReader() { ::close(fd_); }

bool ArchiveReader::readNext(Entry& e) {
    if (!headers_->read(nextOffset_, e)) return false;
    nextOffset_ = e.dataOffset + e.packedSize;
    return true;
}

void ArchiveReader::readEntries(HeaderReader& headers, std::uint64_t offset,
                                const std::unordered_set<std::uint64_t>* deadEnds) {
    start_ = offset;
    // Each entry starts after the previous one's header and data, so offsets only grow.
    for (;;) {
        if (deadEnds && deadEnds->contains(offset))
            throw ArchiveError(ErrorKind::Damaged, "headers from offset " + std::to_string(start_) + " run into damage");
        Entry& e = entries_.emplace_back();
        if (!headers.read(offset, e)) {
            entries_.pop_back();
            break;
        }
        offset = e.dataOffset + e.packedSize;
    }
}

void ArchiveReader::findArchiveInProgram(HeaderReader& headers) {
    // The first header whose checksum or CRC is right and whose method is known; a stub
    // may hold bytes that look like one, so a start whose headers fail gives way to the next.
    std::vector<std::uint8_t> window(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize_, kStubSearch + 21)));
    RangeReader(fd_, 0, window.size(), path_.string()).read(window.data(), window.size());
    std::exception_ptr firstFailure;
    // The headers of starts that failed: a later start reaching one of them fails the same
    // way, so each header is read once however many starts lead to it.
    std::unordered_set<std::uint64_t> deadEnds;
    for (std::size_t at = 1; at < kStubSearch && at + 22 <= window.size(); ++at) {
        if (!mayBeHeader(window.data() + at) || deadEnds.contains(at)) continue;
        try {
            Entry first;
            if (!headers.read(at, first, kLongestStartHeader) || !headers.lastChecked() || !first.methodSupported())
                continue;
            readEntries(headers, at, &deadEnds);
            return;
        } catch (const ArchiveError&) {
            if (!entries_.empty() && !firstFailure) firstFailure = std::current_exception();
            for (const Entry& e : entries_) deadEnds.insert(e.headerOffset);
            entries_.clear();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    throw ArchiveError(ErrorKind::Damaged, "not an LZH archive: no header at its start nor within its first 64 KiB");
}

void ArchiveReader::extract(const Entry& e, ByteWriter& out) const {
    if (!e.methodSupported())
        throw ArchiveError(ErrorKind::UnsupportedMethod, e.name + ": method " + std::string(e.methodName()) + " is not supported");
    if (e.method == Method::Lhd) return;
    RangeReader in(fd_, e.dataOffset, e.packedSize, path_.string());
    CrcWriter crc(&out);
    const Decoder decode = decoderFor(e.method);
    if (!decode) throw ArchiveError(ErrorKind::Damaged, e.name + ": method " + std::string(methodId(e.method)) + " is not supported");
    try {
        decode(e.packedSize, e.originalSize, in, crc);
    } catch (const FormatError& x) {
        throw ArchiveError(ErrorKind::Damaged, e.name + ": damaged data: " + x.what());
    }
    if (crc.count() != e.originalSize) throw ArchiveError(ErrorKind::Damaged, e.name + ": data size mismatch");
    if (crc.crc() != e.crc) throw ArchiveError(ErrorKind::Crc, e.name + ": CRC error");
}

void ArchiveReader::test(const Entry& e) const {
    NullWriter sink;
    extract(e, sink);
}

}  // namespace unlha
