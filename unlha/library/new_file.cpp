#include "unlha/library/new_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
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

fs::path tempName(const fs::path& dir)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s = ".~unlha-";
    for (int i = 0; i < 12; ++i)
        s += digits[rng() % 36];
    return dir / (s + ".tmp");
}

ResultCode destinationCode(int e) { return writeCode(e, ResultCode::ReadOnly, ResultCode::CannotCreateArchive); }

void syncDirectory(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

ResultCode writeCode(int e, ResultCode denied, ResultCode missing)
{
    switch (e) {
    case ENOSPC: case EDQUOT: case EFBIG: return ResultCode::NoSpace;
    case EROFS: case EACCES: case EPERM: return denied;
    case ENOENT: case ENOTDIR: return missing;
    default: return ResultCode::IoError;
    }
}

bool NewFile::unnamedUnsupported(int e)
{
    // EISDIR: a kernel without O_TMPFILE, which then reads it as O_DIRECTORY.
    return e == EOPNOTSUPP || e == EISDIR || e == EINVAL;
}

NewFile::NewFile(const fs::path& dir, ResultCode denied, ResultCode missing, Form form)
{
    if (form == Form::UnnamedWherePossible) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        if (!unnamedUnsupported(errno))
            fail(writeCode(errno, denied, missing), "cannot create a file in " + dir.string(), errno);
    }
    name_ = tempName(dir);
    // The guard exists before the file does.
    guard_ = std::make_unique<CleanupGuard>(std::vector<fs::path>{name_});
    fd_ = ::open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail(writeCode(errno, denied, missing), "cannot create a file in " + dir.string(), errno);
}

NewFile::~NewFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // After replace() the name is gone already.
    if (named())
        ::unlink(name_.c_str());
    guard_.reset();
}

fs::path NewFile::linkBeside(const fs::path& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0;; ++attempt) {
        fs::path link = tempName(target.parent_path());
        int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            rc = ::linkat(fd_, "", AT_FDCWD, link.c_str(), AT_EMPTY_PATH);  // no /proc mounted
        if (rc == 0)
            return link;
        const int e = errno;
        if (e == EXDEV)
            return {};
        if (e != EEXIST || attempt == 8)
            fail(e == EISDIR ? ResultCode::CannotCreateArchive : destinationCode(e), "cannot replace " + target.string(), e);
    }
}

bool NewFile::replace(const fs::path& target)
{
    if (::fsync(fd_) != 0)
        fail(destinationCode(errno), "cannot write " + target.string(), errno);
    const fs::path ready = named() ? name_ : linkBeside(target);
    if (ready.empty())
        return false;
    // Keep the mode of the archive being replaced.
    struct stat oldSt;
    if (::stat(target.c_str(), &oldSt) == 0)
        ::fchmod(fd_, oldSt.st_mode & 07777);
    if (::rename(ready.c_str(), target.c_str()) != 0) {
        const int e = errno;
        if (!named())
            ::unlink(ready.c_str());
        if (e == EXDEV)
            return false;
        fail(e == EISDIR ? ResultCode::CannotCreateArchive : destinationCode(e), "cannot replace " + target.string(), e);
    }
    name_.clear();
    syncDirectory(target.parent_path());
    return true;
}

}  // namespace unlha::library
