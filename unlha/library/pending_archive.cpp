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

// Failures writing in a directory: `denied` is what a read-only one means there.
ResultCode writeCode(int e, ResultCode denied, ResultCode missing)
{
    switch (e) {
    case ENOSPC: case EDQUOT: case EFBIG: return ResultCode::NoSpace;
    case EROFS: case EACCES: case EPERM: return denied;
    case ENOENT: case ENOTDIR: return missing;
    default: return ResultCode::IoError;
    }
}

ResultCode destinationCode(int e) { return writeCode(e, ResultCode::ReadOnly, ResultCode::CannotCreateArchive); }

fs::path tempName(const fs::path& dir)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s = ".~unlha-";
    for (int i = 0; i < 12; ++i)
        s += digits[rng() % 36];
    return dir / (s + ".tmp");
}

// Creates the empty file `path`, which must not exist.
void createEmpty(const fs::path& path, ResultCode denied, ResultCode missing)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(writeCode(errno, denied, missing), "cannot create a file in " + path.parent_path().string(), errno);
    ::close(fd);
}

void syncDirectory(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies the file `from` to the new file `to` and syncs it.
void copyFile(const fs::path& from, const fs::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail(ResultCode::IoError, "cannot read " + from.string(), errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        fail(destinationCode(e), "cannot write " + to.string(), e);
    }
    int error = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buf[1 << 16];
            n = ::read(in, buf, sizeof buf);
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
                if (w < 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(destinationCode(error), "cannot write " + to.string(), error);
}

}  // namespace

PendingArchive::PendingArchive(const fs::path& archive, const fs::path& workDir)
    : archive_(archive), destDir_(archive.parent_path())
{
    struct stat destSt, workSt;
    if (::stat(destDir_.c_str(), &destSt) != 0 || !S_ISDIR(destSt.st_mode))
        throw CommandFailure(ResultCode::CannotCreateArchive, "the archive's directory does not exist: " + destDir_.string());
    const fs::path writeDir = workDir.empty() ? destDir_ : workDir;
    if (!workDir.empty() && (::stat(workDir.c_str(), &workSt) != 0 || !S_ISDIR(workSt.st_mode)))
        throw CommandFailure(ResultCode::WorkDirUnusable, "the work directory does not exist: " + workDir.string());
    sameFileSystem_ = workDir.empty() || workSt.st_dev == destSt.st_dev;
    writePath_ = tempName(writeDir);
    scratch_ = tempName(writeDir);
    destTemp_ = tempName(destDir_);
    // The guard exists before the first temporary file does.
    guard_ = std::make_unique<CleanupGuard>(std::vector<fs::path>{writePath_, scratch_, destTemp_});
    if (workDir.empty())
        createEmpty(writePath_, ResultCode::ReadOnly, ResultCode::CannotCreateArchive);
    else
        createEmpty(writePath_, ResultCode::WorkDirUnusable, ResultCode::WorkDirUnusable);
}

PendingArchive::~PendingArchive()
{
    // After a commit these names are gone already (renamed into place or removed).
    ::unlink(writePath_.c_str());
    if (scratchMade_)
        ::unlink(scratch_.c_str());
    if (destTempMade_)
        ::unlink(destTemp_.c_str());
    guard_.reset();
}

const fs::path& PendingArchive::scratchPath()
{
    if (!scratchMade_) {
        createEmpty(scratch_, ResultCode::WorkDirUnusable, ResultCode::WorkDirUnusable);
        scratchMade_ = true;
    }
    return scratch_;
}

void PendingArchive::commit()
{
    // A work directory on the archive's device may still be another mount (a bind
    // mount): rename then says EXDEV, and the file is copied across like any other.
    if (sameFileSystem_ && tryRename(writePath_))
        return;
    createEmpty(destTemp_, ResultCode::ReadOnly, ResultCode::CannotCreateArchive);
    destTempMade_ = true;
    copyFile(writePath_, destTemp_);
    if (!tryRename(destTemp_))
        fail(ResultCode::IoError, "cannot replace " + archive_.string(), EXDEV);
}

bool PendingArchive::tryRename(const fs::path& ready)
{
    // Keep the mode of the archive being replaced.
    struct stat oldSt;
    if (::stat(archive_.c_str(), &oldSt) == 0)
        ::chmod(ready.c_str(), oldSt.st_mode & 07777);
    if (::rename(ready.c_str(), archive_.c_str()) != 0) {
        const int e = errno;
        if (e == EXDEV)
            return false;
        fail(e == EISDIR ? ResultCode::CannotCreateArchive : destinationCode(e), "cannot replace " + archive_.string(), e);
    }
    syncDirectory(destDir_);
    return true;
}

}  // namespace unlha::library
