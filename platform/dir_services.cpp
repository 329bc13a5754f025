// Directory listing, existence tests, one-level directory creation and whole-file
// reading and writing, on DOS paths.
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace dos {
namespace {
namespace fs = std::filesystem;
}

std::optional<std::vector<DirEntry>> listDir(std::string_view dosDir) {
    const auto host = toHost(dosDir);
    if (!host) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(*host, ec);
    if (ec) return std::nullopt;
    std::vector<DirEntry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A name holding "\" cannot be written as a DOS path: it would name two levels.
        if (hasSeparator(name)) continue;
        std::error_code statError;
        const bool isDir = it->is_directory(statError);
        const bool hidden = name.front() == '.';
        entries.push_back({std::move(name), isDir, hidden});
    }
    if (ec) return std::nullopt;
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = detail::compareIgnoringAsciiCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

bool isDirectory(std::string_view dosPath) {
    const auto host = toHost(dosPath);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

bool isReadableFile(std::string_view dosPath) {
    const auto host = toHost(dosPath);
    if (!host) return false;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool makeDir(std::string_view dosPath) {
    const auto target = detail::resolve(dosPath);
    if (!target || target->parts.empty()) return false;
    return ::mkdir(target->host.c_str(), 0777) == 0;
}

std::optional<std::string> readFile(std::string_view dosPath, std::size_t maxBytes) {
    const auto host = toHost(dosPath);
    if (!host) return std::nullopt;
    return detail::readHostFile(*host, maxBytes);
}

bool writeFileAtomic(std::string_view dosPath, std::string_view bytes) {
    const auto target = detail::resolve(dosPath);
    if (!target || target->parts.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(target->host, ec)) return false;
    return detail::writeHostFileAtomic(target->host, bytes);
}

}  // namespace dos
