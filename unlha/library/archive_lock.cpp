#include "unlha/library/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

using Clock = std::chrono::steady_clock;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

ArchiveLock::ArchiveLock(const std::filesystem::path& archive, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return;
        // flock() has no timed wait: try, and sleep a little between tries.
        auto pause = std::chrono::milliseconds(2);
        while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;  // a file system without locks: nothing to serialise with
            if (Clock::now() >= deadline)
                throw CommandFailure(ResultCode::Busy, archive.string() + " is being written by another process");
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
        struct stat named;
        if (::stat(archive.c_str(), &named) == 0 && sameFile(named, opened)) {
            fd_ = std::move(fd);
            return;
        }
        // The writer before us replaced (or removed) the archive: lock what is there now.
    }
}

}  // namespace unlha::library
