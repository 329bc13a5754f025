#include "unlha/archive/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

// Delegating: when the reading throws, the destructor closes the file.
ArchiveReader::ArchiveReader(const std::filesystem::path& file) : ArchiveReader(file, Streamed{}) {
    for (;;) {
        Entry& e = entries_.emplace_back();
        if (!readNext(e)) {
            entries_.pop_back();
            break;
        }
    }
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file, Streamed) : path_(file) {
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

void ArchiveReader::extract(const Entry& e, ByteWriter& out) const {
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

void ArchiveReader::copyPacked(const Entry& e, ByteWriter& out) const {
    RangeReader in(fd_, e.dataOffset, e.packedSize, path_.string());
    copyStream(in, out);
}

}  // namespace unlha
