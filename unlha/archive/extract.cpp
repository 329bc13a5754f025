#include "unlha/archive/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/temporary_file.h"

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

std::atomic<int> interruptSignal{0};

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
        if (interruptSignal.load(std::memory_order_relaxed) != 0)
            throw ArchiveError(ErrorKind::Io, "interrupted while writing " + what_);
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

timespec mtimeSpec(std::int64_t mtime) { return timespec{static_cast<time_t>(mtime), 0}; }

void extractLink(const Entry& e, int dir, const std::string& name) {
    // Links no disk takes are refused before the file in the way is removed.
    if (e.linkTarget.empty()) fail("cannot create link " + name, ENOENT);
    if (e.linkTarget.size() >= PATH_MAX) fail("cannot create link " + name, ENAMETOOLONG);
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        ::unlinkat(dir, name.c_str(), 0);
    if (::symlinkat(e.linkTarget.c_str(), dir, name.c_str()) != 0) fail("cannot create link " + name, errno);
    timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(e.mtime)};
    ::utimensat(dir, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Opens the directory `name` in dir, refusing symbolic links; ENOENT leaves fd invalid.
UniqueFd openDirectory(int dir, const std::string& name, const Entry& e) {
    UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd || errno == ENOENT) return fd;
    const int err = errno;
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        unsafe(e, "a directory on its path is a symbolic link");
    fail("cannot open directory " + name, err);
}

}  // namespace

void interruptExtraction(int signal) { interruptSignal.store(signal, std::memory_order_relaxed); }

int extractionInterruptedBy() { return interruptSignal.load(std::memory_order_relaxed); }

Extractor::Extractor(const std::filesystem::path& targetDir, bool withPaths, FileForm form)
    : withPaths_(withPaths), form_(form) {
    std::error_code ec;
    std::filesystem::create_directories(targetDir, ec);
    top_.fd = UniqueFd(::open(targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top_.fd) fail("cannot open " + targetDir.string(), errno);
}

Extractor::~Extractor() {
    if (finished_) return;
    try {
        applyDirectoryAttributes();
    } catch (...) {
        // A failure is being reported already; this one adds nothing.
    }
}

Extractor::OpenDir& Extractor::directory(const std::vector<std::string>& parts, std::size_t depth, const Entry& e) {
    std::size_t kept = 0;
    while (kept < depth && kept < chain_.size() && chain_[kept].name == parts[kept]) ++kept;
    chain_.resize(kept);
    for (std::size_t i = kept; i < depth; ++i) {
        const int parent = i == 0 ? top_.fd.get() : chain_[i - 1].fd.get();
        UniqueFd fd = openDirectory(parent, parts[i], e);
        if (!fd) {
            if (::mkdirat(parent, parts[i].c_str(), 0777) != 0 && errno != EEXIST)
                fail("cannot create directory " + parts[i], errno);
            fd = openDirectory(parent, parts[i], e);
            if (!fd) fail("cannot open directory " + parts[i], errno);
        }
        chain_.push_back(OpenDir{parts[i], std::move(fd)});
    }
    return depth == 0 ? top_ : chain_[depth - 1];
}

void Extractor::extract(const ArchiveReader& reader, const Entry& e) {
    std::vector<std::string> parts = safeComponents(e, withPaths_);
    if (e.isDirectory && !withPaths_) return;  // without paths there is nothing to create
    if (e.isDirectory) {
        directory(parts, parts.size(), e);
        directories_.push_back(DirAttributes{std::move(parts), e.unixMode, e.mtime});
        return;
    }
    OpenDir& dir = directory(parts, parts.size() - 1, e);
    if (e.isSymlink) extractLink(e, dir.fd.get(), parts.back());
    else extractFile(reader, e, dir, parts.back());
}

void Extractor::extractFile(const ArchiveReader& reader, const Entry& e, OpenDir& dir, const std::string& name) {
    const int at = dir.fd.get();
    UniqueFd file;
    std::string temp;  // the name the file has while written; empty for an unnamed file
    if (form_ == FileForm::UnnamedWherePossible) {
        file = openUnnamed(at, O_WRONLY, 0666);
        if (!file && !unnamedFilesUnsupported(errno)) fail("cannot create " + name, errno);
    }
    if (!file) {
        if (!dir.swept) removeStaleTemporaries(at);
        dir.swept = true;
        file = createTemporary(at, O_WRONLY, 0666, temp);
        if (!file) fail("cannot create " + name, errno);
    }
    try {
        FdWriter out(file.get(), name);
        reader.extract(e, out);
        out.flush();
        if (e.unixMode && ::fchmod(file.get(), *e.unixMode & 07777) != 0) fail("cannot set the mode of " + name, errno);
        timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(e.mtime)};
        if (::futimens(file.get(), times) != 0) fail("cannot set the time of " + name, errno);
        if (temp.empty()) {
            // The name takes the file at once, never a temporary name that a kill could
            // leave behind. A file of that name goes first, as tar has it: a kill in
            // between leaves neither, and the archive still holds the entry.
            for (int attempt = 0;; ++attempt) {
                const int err = linkUnnamed(file.get(), at, name);
                if (err == 0) return;
                if (err != EEXIST || attempt == 8) fail("cannot create " + name, err);
                if (::unlinkat(at, name.c_str(), 0) != 0 && errno != ENOENT) fail("cannot replace " + name, errno);
            }
        }
        if (::renameat(at, temp.c_str(), at, name.c_str()) != 0) fail("cannot create " + name, errno);
    } catch (...) {
        if (!temp.empty()) ::unlinkat(at, temp.c_str(), 0);
        throw;
    }
}

void Extractor::applyDirectoryAttributes() {
    // Deepest first: a parent made read-only or unsearchable must not stand in the way.
    std::stable_sort(directories_.begin(), directories_.end(),
                     [](const DirAttributes& a, const DirAttributes& b) { return a.path.size() > b.path.size(); });
    Entry named;
    for (const DirAttributes& d : directories_) {
        named.name = d.path.back();
        const int fd = directory(d.path, d.path.size(), named).fd.get();
        if (d.mode && ::fchmod(fd, *d.mode & 07777) != 0) fail("cannot set the mode of " + named.name, errno);
        timespec times[2] = {{0, UTIME_OMIT}, mtimeSpec(d.mtime)};
        ::futimens(fd, times);
    }
    directories_.clear();
}

void Extractor::finish() {
    finished_ = true;
    applyDirectoryAttributes();
}

void extractEntry(const ArchiveReader& reader, const Entry& e, const std::filesystem::path& targetDir,
                  bool withPaths) {
    Extractor extractor(targetDir, withPaths);
    extractor.extract(reader, e);
    extractor.finish();
}

}  // namespace unlha
