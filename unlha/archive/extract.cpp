#include "unlha/archive/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"

namespace unlha {
namespace {

[[noreturn]] void unsafe(const Entry& e, const char* why) {
    throw ArchiveError(ErrorKind::UnsafeName, "refusing to extract \"" + e.name + "\": " + why);
}

// The components to create below the target directory; never "..", never absolute.
std::vector<std::string> safeComponents(const Entry& e, bool withPaths) {
    if (e.name.find('\0') != std::string::npos || e.linkTarget.find('\0') != std::string::npos)
        unsafe(e, "NUL in the name");
    if (!e.name.empty() && e.name.front() == '/') unsafe(e, "absolute name");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = e.name.find('/', start);
        std::string c = e.name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (c == "..") unsafe(e, "\"..\" in the name");
        if (!c.empty() && c != ".") parts.push_back(std::move(c));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.empty()) unsafe(e, "empty name");
    if (!withPaths) parts.erase(parts.begin(), parts.end() - 1);
    return parts;
}

[[noreturn]] void fail(const std::string& what, int err) { throwWriteError(what, err); }

// Opens (creating when missing) the directory `name` in dir, refusing symbolic links.
UniqueFd openSubdir(int dir, const std::string& name, const Entry& e) {
    if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot create directory " + name, errno);
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            unsafe(e, "a directory on its path is a symbolic link");
        fail("cannot open directory " + name, err);
    }
    return UniqueFd(fd);
}

class FdWriter : public ByteWriter {
public:
    FdWriter(int fd, std::string what) : fd_(fd), what_(std::move(what)) { buf_.reserve(kIoBufferSize); }
    void write(const std::uint8_t* src, std::size_t n) override {
        if (buf_.size() + n > kIoBufferSize) flush();
        if (n >= kIoBufferSize) writeAll(src, n);
        else buf_.insert(buf_.end(), src, src + n);
    }
    void flush() {
        writeAll(buf_.data(), buf_.size());
        buf_.clear();
    }

private:
    void writeAll(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            ssize_t r = ::write(fd_, p, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                fail("cannot write " + what_, errno);
            }
            p += r;
            n -= static_cast<std::size_t>(r);
        }
    }
    int fd_;
    std::string what_;
    std::vector<std::uint8_t> buf_;
};

timespec mtimeSpec(const Entry& e) { return timespec{static_cast<time_t>(e.mtime), 0}; }

void extractFile(const ArchiveReader& reader, const Entry& e, int dir, const std::string& name) {
    // Written under a temporary name and renamed only once the CRC matched.
    std::mt19937_64 rng(std::random_device{}());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = ".unlha-" + std::to_string(rng() % 1000000000u) + ".tmp";
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) fail("cannot create " + name, errno);
    }
    UniqueFd file(fd);
    try {
        FdWriter out(fd, name);
        reader.extract(e, out);
        out.flush();
        if (e.unixMode && ::fchmod(fd, *e.unixMode & 07777) != 0) fail("cannot set the mode of " + name, errno);
        timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(e)};
        if (::futimens(fd, times) != 0) fail("cannot set the time of " + name, errno);
        if (::close(file.release()) != 0) fail("cannot write " + name, errno);
        if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) fail("cannot create " + name, errno);
    } catch (...) {
        ::unlinkat(dir, temp.c_str(), 0);
        throw;
    }
}

void extractLink(const Entry& e, int dir, const std::string& name) {
    // Links no disk takes are refused before the file in the way is removed.
    if (e.linkTarget.empty()) fail("cannot create link " + name, ENOENT);
    if (e.linkTarget.size() >= PATH_MAX) fail("cannot create link " + name, ENAMETOOLONG);
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        ::unlinkat(dir, name.c_str(), 0);
    if (::symlinkat(e.linkTarget.c_str(), dir, name.c_str()) != 0) fail("cannot create link " + name, errno);
    timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(e)};
    ::utimensat(dir, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

void extractEntry(const ArchiveReader& reader, const Entry& e, const std::filesystem::path& targetDir,
                  bool withPaths) {
    std::vector<std::string> parts = safeComponents(e, withPaths);
    if (e.isDirectory && !withPaths) return;  // without paths there is nothing to create
    std::error_code ec;
    std::filesystem::create_directories(targetDir, ec);
    int top = ::open(targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) fail("cannot open " + targetDir.string(), errno);
    UniqueFd dir(top);
    std::size_t parents = e.isDirectory ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < parents; ++i) dir = openSubdir(dir.get(), parts[i], e);
    if (e.isDirectory) {
        if (e.unixMode && ::fchmod(dir.get(), *e.unixMode & 07777) != 0) fail("cannot set the mode of " + e.name, errno);
        timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(e)};
        ::futimens(dir.get(), times);
    } else if (e.isSymlink) {
        extractLink(e, dir.get(), parts.back());
    } else {
        extractFile(reader, e, dir.get(), parts.back());
    }
}

}  // namespace unlha
