#include "unlha/library/pending_archive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(ResultCode code, const std::string& what, int e)
{
    throw CommandFailure(code, what + ": " + std::strerror(e));
}

ResultCode writeCode(int e)
{
    switch (e) {
    case ENOSPC: case EDQUOT: case EFBIG: return ResultCode::NoSpace;
    case EROFS: case EACCES: case EPERM: return ResultCode::ReadOnly;
    default: return ResultCode::IoError;
    }
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += digits[rng() % 36];
    return s;
}

void syncDirectory(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies the whole of `from` into `to` and syncs it.
void copyContents(int from, int to, const fs::path& where)
{
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(from, &offset, to, nullptr, 1 << 30, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buf[1 << 16];
            n = ::pread(from, buf, sizeof buf, offset);
            if (n < 0)
                fail(ResultCode::IoError, "cannot read the work file", errno);
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
                if (w < 0)
                    fail(writeCode(errno), "cannot write " + where.string(), errno);
                done += w;
            }
            offset += n;
        } else if (n < 0) {
            fail(writeCode(errno), "cannot write " + where.string(), errno);
        }
        if (n == 0)
            break;
    }
    if (::fsync(to) != 0)
        fail(writeCode(errno), "cannot write " + where.string(), errno);
}

}  // namespace

PendingArchive::Unnamed PendingArchive::createIn(const fs::path& dir, bool isDestination)
{
    const ResultCode denied = isDestination ? ResultCode::ReadOnly : ResultCode::WorkDirUnusable;
    const ResultCode missing = isDestination ? ResultCode::CannotCreateArchive : ResultCode::WorkDirUnusable;
    Unnamed f;
    f.fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (f.fd >= 0)
        return f;
    int e = errno;
    if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL) {
        for (int attempt = 0; attempt < 100 && f.fd < 0; ++attempt) {
            f.named = dir / (".unlha-" + randomSuffix() + ".tmp");
            f.fd = ::open(f.named.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            e = errno;
            if (f.fd < 0 && e != EEXIST)
                break;
        }
        if (f.fd >= 0)
            return f;
        f.named.clear();
    }
    switch (e) {
    case ENOENT: case ENOTDIR: fail(missing, "cannot create a file in " + dir.string(), e);
    case EROFS: case EACCES: case EPERM: fail(denied, "cannot create a file in " + dir.string(), e);
    case ENOSPC: case EDQUOT: fail(ResultCode::NoSpace, "cannot create a file in " + dir.string(), e);
    default: fail(isDestination ? ResultCode::CannotCreateArchive : ResultCode::WorkDirUnusable,
                  "cannot create a file in " + dir.string(), e);
    }
}

void PendingArchive::release(Unnamed& f)
{
    if (f.fd >= 0)
        ::close(f.fd);
    f.fd = -1;
    if (!f.named.empty())
        ::unlink(f.named.c_str());
    f.named.clear();
}

fs::path PendingArchive::procPath(const Unnamed& f) const
{
    return f.named.empty() ? fs::path("/proc/self/fd") / std::to_string(f.fd) : f.named;
}

PendingArchive::PendingArchive(const fs::path& archive, const fs::path& workDir)
    : archive_(archive), destDir_(archive.parent_path())
{
    struct stat st;
    if (::stat(destDir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw CommandFailure(ResultCode::CannotCreateArchive, "the archive's directory does not exist: " + destDir_.string());
    if (!workDir.empty() && (::stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        throw CommandFailure(ResultCode::WorkDirUnusable, "the work directory does not exist: " + workDir.string());
    work_ = createIn(workDir.empty() ? destDir_ : workDir, workDir.empty());
    writePath_ = procPath(work_);
}

PendingArchive::~PendingArchive()
{
    release(copy_);
    release(work_);
}

void PendingArchive::commit()
{
    struct stat workSt, destSt;
    if (::fstat(work_.fd, &workSt) != 0 || ::stat(destDir_.c_str(), &destSt) != 0)
        fail(ResultCode::IoError, "cannot examine " + destDir_.string(), errno);
    Unnamed* final = &work_;
    if (workSt.st_dev != destSt.st_dev) {
        copy_ = createIn(destDir_, true);
        copyContents(work_.fd, copy_.fd, archive_);
        final = &copy_;
    }
    // Keep the mode of the archive being replaced.
    struct stat oldSt;
    if (::stat(archive_.c_str(), &oldSt) == 0)
        ::fchmod(final->fd, oldSt.st_mode & 07777);

    fs::path temp = final->named;
    if (temp.empty() || temp.parent_path() != destDir_) {
        const fs::path source = procPath(*final);
        for (int attempt = 0;; ++attempt) {
            temp = destDir_ / ("." + archive_.filename().string() + "." + randomSuffix() + ".tmp");
            if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt == 100)
                fail(writeCode(errno), "cannot create " + temp.string(), errno);
        }
        if (!final->named.empty()) {
            ::unlink(final->named.c_str());
            final->named.clear();
        }
    }
    if (::rename(temp.c_str(), archive_.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        fail(e == EISDIR ? ResultCode::CannotCreateArchive : writeCode(e), "cannot replace " + archive_.string(), e);
    }
    if (final->named == temp)
        final->named.clear();
    syncDirectory(destDir_);
}

}  // namespace unlha::library
