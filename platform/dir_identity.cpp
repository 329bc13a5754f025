// What a path is on disk and where a directory really lies: texts can name one
// directory in many ways (two drive letters for one host directory, a drive mapped
// inside another, links), so containment is decided by device and inode.
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <sys/stat.h>

namespace dos {
namespace {

namespace fs = std::filesystem;

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const fs::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

}  // namespace

FileKind fileKind(std::string_view dosPath) {
    const auto host = toHost(dosPath);
    struct stat st;
    if (!host || ::stat(host->c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
}

bool holdsOnDisk(std::string_view outerDos, std::string_view innerDos, bool withBelow) {
    const auto outerHost = toHost(outerDos);
    const auto innerHost = toHost(innerDos);
    if (!outerHost || !innerHost) return false;
    struct stat st;
    if (::stat(outerHost->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const Identity outer{st.st_dev, st.st_ino};
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*innerHost, ec);
    if (ec) return false;
    for (fs::path p = real;; p = p.parent_path()) {
        if (identityOf(p) == outer) return true;
        if (!withBelow || p == p.parent_path()) return false;
    }
}

}  // namespace dos
