#include "unlha/library/pending_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

namespace fs = std::filesystem;

// Copies all of `in` to `out` at its current offset.
void copyFile(int in, int out, const fs::path& target) {
    off_t from = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(in, &from, out, nullptr, 1 << 30, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buf[1 << 16];
            n = ::pread(in, buf, sizeof buf, from);
            if (n < 0)
                throw CommandFailure(ResultCode::IoError, std::string("cannot read the new archive: ") + std::strerror(errno));
            from += n;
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
            const int e = errno;
            throw CommandFailure(writeCode(e, ResultCode::ReadOnly, ResultCode::CannotCreateArchive),
                                 "cannot write " + target.string() + ": " + std::strerror(e));
        }
        if (n == 0)
            return;
    }
}

}  // namespace

bool PendingArchive::unnamedPossible(const fs::path& archive, const fs::path& workDir) {
    const fs::path dir = workDir.empty() ? archive.parent_path() : workDir;
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 || !NewFile::unnamedUnsupported(errno);
}

PendingArchive::PendingArchive(const fs::path& archive, const fs::path& workDir)
    : archive_(archive), destDir_(archive.parent_path()) {
    struct stat destSt, workSt;
    if (::stat(destDir_.c_str(), &destSt) != 0 || !S_ISDIR(destSt.st_mode))
        throw CommandFailure(ResultCode::CannotCreateArchive, "the archive's directory does not exist: " + destDir_.string());
    writeDir_ = workDir.empty() ? destDir_ : workDir;
    if (!workDir.empty() && (::stat(workDir.c_str(), &workSt) != 0 || !S_ISDIR(workSt.st_mode)))
        throw CommandFailure(ResultCode::WorkDirUnusable, "the work directory does not exist: " + workDir.string());
    sameFileSystem_ = workDir.empty() || workSt.st_dev == destSt.st_dev;
    if (workDir.empty())
        file_ = std::make_unique<NewFile>(writeDir_, ResultCode::ReadOnly, ResultCode::CannotCreateArchive);
    else
        file_ = std::make_unique<NewFile>(writeDir_, ResultCode::WorkDirUnusable, ResultCode::WorkDirUnusable);
}

void PendingArchive::commit(bool existing) {
    // A work directory on the archive's device may still be another mount (a bind
    // mount): the link or rename then says EXDEV, and the file is copied across like any other.
    if (sameFileSystem_ && file_->replace(archive_, existing))
        return;
    NewFile beside(destDir_, ResultCode::ReadOnly, ResultCode::CannotCreateArchive);
    copyFile(file_->fd(), beside.fd(), archive_);
    if (!beside.replace(archive_, existing))
        throw CommandFailure(ResultCode::IoError, "cannot replace " + archive_.string() + ": " + std::strerror(EXDEV));
}

}  // namespace unlha::library
