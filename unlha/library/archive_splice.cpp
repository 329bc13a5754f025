#include "unlha/library/archive_splice.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

#include "unlha/archive/archive_error.h"
#include "unlha/parallel/thread_pool.h"

namespace unlha::library {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void readError(const std::filesystem::path& p, int e) {
    throw ArchiveError(ErrorKind::Io, "cannot read " + p.string() + ": " + std::strerror(e), e);
}

// Copied bytes are sent on their way to the disk in pieces of this size, so that the
// disk writes the first while the next are copied.
constexpr std::uint64_t kWritebackPiece = 8 << 20;

// Writes `length` bytes of `in` from `offset` to `out` at `at`, which it advances.
void copyRange(int in, std::uint64_t offset, std::uint64_t length, int out, off_t& at,
               const std::filesystem::path& inName, const std::filesystem::path& outName) {
    auto off = static_cast<off_t>(offset);
    while (length > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min(length, kWritebackPiece));
        const off_t pieceAt = at;
        ssize_t n = ::copy_file_range(in, &off, out, &at, chunk, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            static thread_local char buf[1 << 16];
            n = ::pread(in, buf, std::min(sizeof buf, chunk), off);
            if (n < 0)
                readError(inName, errno);
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::pwrite(out, buf + done, static_cast<std::size_t>(n - done), at + done);
                if (w < 0 && errno != EINTR)
                    throwWriteError("cannot write " + outName.string(), errno);
                done += w > 0 ? w : 0;
            }
            off += n;
            at += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0) {
            // Which side failed is not told: a write error of the destination is the likely one.
            throwWriteError("cannot write " + outName.string(), errno);
        }
        if (n == 0)
            throw ArchiveError(ErrorKind::Damaged, inName.string() + " is shorter than its headers say");
        length -= static_cast<std::uint64_t>(n);
        // Only a hint, for the commit's fsync to wait for less; its failure changes nothing.
        ::sync_file_range(out, pieceAt, n, SYNC_FILE_RANGE_WRITE);
    }
}

}  // namespace

void KeptEntries::add(std::uint64_t from, std::uint64_t to, std::uint64_t originalSize, std::string_view name) {
    if (!ranges.empty() && ranges.back().offset + ranges.back().length == from)
        ranges.back().length = to - ranges.back().offset;
    else
        ranges.push_back({from, to - from});
    ++count;
    originalBytes += originalSize;
    lastName = name;
}

std::uint64_t KeptEntries::length() const {
    std::uint64_t n = 0;
    for (const ByteRange& r : ranges)
        n += r.length;
    return n;
}

parallel::TaskResult<void> copyRanges(int out, const std::filesystem::path& oldArchive, std::vector<ByteRange> ranges) {
    return parallel::runOnPoolOrDeferred([out, oldArchive, ranges = std::move(ranges)] {
        const std::filesystem::path outName = "the new archive";
        Fd src(::open(oldArchive.c_str(), O_RDONLY | O_CLOEXEC));
        if (src.get() < 0)
            readError(oldArchive, errno);
        off_t at = 0;
        for (const ByteRange& r : ranges)
            copyRange(src.get(), r.offset, r.length, out, at, oldArchive, outName);
    });
}

void copyFileInto(int out, std::uint64_t at, int in, std::uint64_t length, const std::filesystem::path& inName) {
    auto to = static_cast<off_t>(at);
    copyRange(in, 0, length, out, to, inName, "the new archive");
}

parallel::TaskResult<void> dropCachedPages(const std::filesystem::path& oldArchive) {
    // Opened here, not on the thread: by then the name may be the new archive's.
    auto fd = std::make_shared<Fd>(::open(oldArchive.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd->get() < 0)
        return {};
    // Where no thread can be started it is never run: the close after the rename does it.
    return parallel::runOnPoolOrDeferred([fd] { ::posix_fadvise(fd->get(), 0, 0, POSIX_FADV_DONTNEED); });
}

}  // namespace unlha::library
