#include "unlha/archive/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "unlha/codec/crc16.h"

namespace unlha {
namespace {

constexpr std::uint64_t kWritebackStep = 4 << 20;

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

RangeReader::RangeReader(int fd, std::uint64_t offset, std::uint64_t length, std::string what)
    : fd_(fd), pos_(offset), left_(length), what_(std::move(what)) {}

std::size_t RangeReader::read(std::uint8_t* dst, std::size_t n) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_, dst + got, n - got, static_cast<off_t>(pos_));
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            throw ArchiveError(ErrorKind::Io, what_ + ": " + std::strerror(e), e);
        }
        if (r == 0) throw ArchiveError(ErrorKind::Damaged, what_ + ": archive is truncated");
        got += static_cast<std::size_t>(r);
        pos_ += static_cast<std::uint64_t>(r);
        left_ -= static_cast<std::uint64_t>(r);
    }
    return got;
}

SourceReader::SourceReader(int fd, std::uint64_t limit, const std::string& what)
    : fd_(fd), left_(limit), what_(what) {}

std::size_t SourceReader::read(std::uint8_t* dst, std::size_t n) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd_, dst + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            throw ArchiveError(ErrorKind::SourceRead, what_ + ": " + std::strerror(e), e);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    left_ -= got;
    consumed_ += got;
    return got;
}

std::size_t MemoryReader::read(std::uint8_t* dst, std::size_t n) {
    n = std::min(n, left_);
    std::memcpy(dst, data_, n);
    data_ += n;
    left_ -= n;
    return n;
}

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path.string()) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throwWriteError("cannot create " + path.string(), errno);
    owned_ = UniqueFd(fd_);
    buf_.reserve(kIoBufferSize);
}

OutputFile::OutputFile(int fd, std::string what) : path_(std::move(what)), fd_(fd) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) throwWriteError("cannot write " + path_, errno);
    base_ = static_cast<std::uint64_t>(at);
    buf_.reserve(kIoBufferSize);
}

void OutputFile::write(const std::uint8_t* src, std::size_t n) {
    offset_ += n;
    while (n > 0) {
        std::size_t room = kIoBufferSize - buf_.size();
        std::size_t k = std::min(room, n);
        buf_.insert(buf_.end(), src, src + k);
        src += k;
        n -= k;
        if (buf_.size() == kIoBufferSize) flush();
    }
}

void OutputFile::flush() {
    const std::uint64_t start = flushed_;
    std::size_t done = 0;
    while (done < buf_.size()) {
        ssize_t r = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            throwWriteError("cannot write " + path_, errno);
        }
        done += static_cast<std::size_t>(r);
    }
    flushed_ += buf_.size();
    buf_.clear();
    // Start writing back each few MiB now, so that the fsync at the end has little left
    // to wait for. Only a hint: the fsync reports any error.
    if (flushed_ / kWritebackStep != start / kWritebackStep) {
        const std::uint64_t from = start / kWritebackStep * kWritebackStep;
        ::sync_file_range(fd_, static_cast<off_t>(base_ + from), static_cast<off_t>(flushed_ - from),
                          SYNC_FILE_RANGE_WRITE);
    }
}

void OutputFile::patch(std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
    // The part already flushed is rewritten on disk, the rest in the buffer.
    std::size_t onDisk = at >= flushed_ ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), flushed_ - at));
    std::size_t done = 0;
    while (done < onDisk) {
        ssize_t r = ::pwrite(fd_, bytes.data() + done, onDisk - done, static_cast<off_t>(base_ + at + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throwWriteError("cannot write " + path_, errno);
        }
        done += static_cast<std::size_t>(r);
    }
    for (std::size_t i = onDisk; i < bytes.size(); ++i) buf_[static_cast<std::size_t>(at + i - flushed_)] = bytes[i];
}

void OutputFile::finish() {
    flush();
    // A descriptor handed in is its owner's to sync, once, when all it holds is written:
    // each fsync costs the disk a cache flush.
    if (!owned_) return;
    if (::fsync(fd_) != 0) throwWriteError("cannot sync " + path_, errno);
    if (::close(owned_.release()) != 0) throwWriteError("cannot close " + path_, errno);
}

void CrcWriter::write(const std::uint8_t* src, std::size_t n) {
    crc_ = crc16(crc_, src, n);
    count_ += n;
    if (next_) next_->write(src, n);
}

std::uint64_t copyStream(ByteReader& in, ByteWriter& out) {
    // One buffer per thread, kept: a fresh zero-filled one per entry cost more than
    // copying a small entry.
    static thread_local std::vector<std::uint8_t> buf(kIoBufferSize);
    std::uint64_t total = 0;
    for (;;) {
        std::size_t n = in.read(buf.data(), buf.size());
        if (n == 0) return total;
        out.write(buf.data(), n);
        total += n;
    }
}

}  // namespace unlha
