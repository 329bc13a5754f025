#include "unlha/library/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "unlha/archive/temporary_file.h"
#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(ResultCode code, const std::string& what, int e) {
    throw CommandFailure(code, what + ": " + std::strerror(e));
}

ResultCode destinationCode(int e) { return writeCode(e, ResultCode::ReadOnly, ResultCode::CannotCreateArchive); }

[[noreturn]] void cannotReplace(const fs::path& target, int e) {
    fail(e == EISDIR ? ResultCode::CannotCreateArchive : destinationCode(e), "cannot replace " + target.string(), e);
}

void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames `from` to `to` unless `to` exists (EEXIST); 0 or the errno. A file system
// that cannot rename so (EINVAL) is asked whether `to` exists first.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

ResultCode writeCode(int e, ResultCode denied, ResultCode missing) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ResultCode::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM: return denied;
    case ENOENT:
    case ENOTDIR: return missing;
    default: return ResultCode::IoError;
    }
}

bool NewFile::unnamedUnsupported(int e) { return unnamedFilesUnsupported(e); }

NewFile::NewFile(const fs::path& dir, ResultCode denied, ResultCode missing, Form form) {
    if (form == Form::UnnamedWherePossible) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        if (!unnamedUnsupported(errno))
            fail(writeCode(errno, denied, missing), "cannot create a file in " + dir.string(), errno);
    }
    // Names left by killed runs (their guards killed too) go first.
    if (const UniqueFd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)})
        removeStaleTemporaries(d.get());
    for (int attempt = 0; fd_ < 0; ++attempt) {
        name_ = dir / temporaryName();
        // The guard exists before the file does.
        guard_ = std::make_unique<CleanupGuard>(std::vector<fs::path>{name_});
        fd_ = ::open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 8))
            fail(writeCode(errno, denied, missing), "cannot create a file in " + dir.string(), errno);
        if (fd_ >= 0 && !holdTemporary(AT_FDCWD, name_.string(), fd_)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
}

NewFile::~NewFile() {
    if (fd_ >= 0)
        ::close(fd_);
    // After replace() the name is gone already.
    if (named())
        ::unlink(name_.c_str());
    guard_.reset();
}

fs::path NewFile::linkBeside(const fs::path& target) {
    const UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int e = dir ? EEXIST : errno;
    for (int attempt = 0; e == EEXIST && attempt < 8; ++attempt) {
        const std::string name = temporaryName();
        // A kill between this link and the rename would leave the name: the guard,
        // started before the name exists, removes it then.
        guard_ = std::make_unique<CleanupGuard>(std::vector<fs::path>{target.parent_path() / name});
        e = linkUnderTemporaryName(fd_, dir.get(), name);
        if (e == 0)
            return target.parent_path() / name;
    }
    if (e == EXDEV)
        return {};
    cannotReplace(target, e);
}

bool NewFile::replace(const fs::path& target, bool existing) {
    if (::fsync(fd_) != 0)
        fail(destinationCode(errno), "cannot write " + target.string(), errno);
    if (!existing) {
        // The file takes the free name at once (no temporary name, no moment to leave
        // one behind); a name taken meanwhile belongs to a writer that came first.
        const UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        int e = !dir ? errno : named() ? renameNoReplace(name_, target)
                                       : linkUnnamed(fd_, dir.get(), target.filename().string());
        if (e == EXDEV)
            return false;
        if (e == EEXIST)
            throw CommandFailure(ResultCode::Busy, target.string() + " was made by another process meanwhile");
        if (e != 0)
            cannotReplace(target, e);
        name_.clear();
        ::fsync(dir.get());
        return true;
    }
    if (!named())
        // What a run killed between its link and its rename left beside the archive.
        if (const UniqueFd dir{::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)})
            removeStaleTemporaries(dir.get());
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
        cannotReplace(target, e);
    }
    name_.clear();
    syncDirectory(target.parent_path());
    return true;
}

}  // namespace unlha::library
