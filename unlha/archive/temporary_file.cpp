#include "unlha/archive/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace unlha {
namespace {

constexpr std::string_view kPrefix = ".~unlha-";
constexpr std::string_view kSuffix = ".tmp";
constexpr int kRandomLength = 12;
constexpr int kAttempts = 16;  // for a name that is taken

bool lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Whether `name` in `dir` is still the file open as `fd`.
bool namesFile(int dir, const std::string& name, int fd) {
    struct stat byName, byFd;
    return ::fstatat(dir, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

}  // namespace

bool holdTemporary(int dir, const std::string& name, int fd) { return lock(fd) && namesFile(dir, name, fd); }

std::string temporaryName() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(kPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        s += digits[rng() % 36];
    s += kSuffix;
    return s;
}

bool isTemporaryName(std::string_view name) {
    return name.size() == kPrefix.size() + kRandomLength + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix);
}

bool unnamedFilesUnsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

UniqueFd openUnnamed(int dir, int access, mode_t mode) {
    return UniqueFd(::openat(dir, ".", O_TMPFILE | access | O_CLOEXEC, mode));
}

UniqueFd createTemporary(int dir, int access, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = temporaryName();
        UniqueFd fd(::openat(dir, name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | access | O_CLOEXEC, mode));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return fd;
        }
        if (holdTemporary(dir, name, fd.get()))
            return fd;
    }
    errno = EEXIST;
    return UniqueFd();
}

int linkUnnamed(int fd, int dir, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int err = errno;
    if (err == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {  // no /proc mounted
        if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        err = errno;
    }
    return err;
}

int linkUnderTemporaryName(int fd, int dir, const std::string& name) {
    if (!lock(fd))
        return errno;
    return linkUnnamed(fd, dir, name);
}

void removeStaleTemporaries(int dir) {
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return;
    }
    while (const dirent* ent = ::readdir(d)) {
        const std::string name = ent->d_name;
        if (!isTemporaryName(name))
            continue;
        const UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Locked by its writer: still being written. The name is checked again under the
        // lock, in case it went to a new file meanwhile.
        if (fd && lock(fd.get()) && namesFile(dir, name, fd.get()))
            ::unlinkat(dir, name.c_str(), 0);
    }
    ::closedir(d);
}

}  // namespace unlha
