#include "unlha/archive/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "unlha/archive/archive_error.h"

namespace unlha {
namespace {

void writeAll(int fd, const std::uint8_t* p, std::size_t n, const std::string& what) {
    while (n > 0) {
        ssize_t r = ::write(fd, p, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            throwWriteError(what, errno);
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
}

// An unnamed file where possible; else a named one, removed at once.
UniqueFd makeTempFile(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return UniqueFd(fd);
    std::string pattern = (dir / ".unlha-spool-XXXXXX").string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throwWriteError("cannot create a temporary file in " + dir.string(), errno);
    ::unlink(pattern.c_str());
    return UniqueFd(fd);
}

}  // namespace

Spool::Spool(const std::filesystem::path& tempDir, std::size_t memoryLimit)
    : tempDir_(tempDir), memoryLimit_(memoryLimit) {}

void Spool::write(const std::uint8_t* src, std::size_t n) {
    size_ += n;
    if (!file_ && mem_.size() + n > memoryLimit_) spill();
    if (file_ && mem_.size() + n > kIoBufferSize) {
        writeAll(file_.get(), mem_.data(), mem_.size(), "cannot write a temporary file");
        mem_.clear();
        if (n >= kIoBufferSize) {
            writeAll(file_.get(), src, n, "cannot write a temporary file");
            return;
        }
    }
    mem_.insert(mem_.end(), src, src + n);
}

void Spool::spill() {
    file_ = makeTempFile(tempDir_);
    writeAll(file_.get(), mem_.data(), mem_.size(), "cannot write a temporary file");
    mem_.clear();
    mem_.shrink_to_fit();
    mem_.reserve(kIoBufferSize);
}

void Spool::copyTo(ByteWriter& out) {
    if (file_) {
        RangeReader in(file_.get(), 0, size_ - mem_.size(), "temporary file");
        copyStream(in, out);
    }
    if (!mem_.empty()) out.write(mem_.data(), mem_.size());
}

}  // namespace unlha
