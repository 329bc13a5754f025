// The emulated Windows system directory: where UNLHA.DLL lives, found from the
// location of the running program (build tree first, then the installed layout).
#include "platform/dos_platform.h"

#include <mutex>

namespace dos {
namespace {

namespace fs = std::filesystem;

std::mutex overrideMutex;
std::optional<fs::path> overridden;

fs::path findSystemDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path exeDir = ec ? fs::current_path(ec) : exe.parent_path();
    const fs::path candidates[] = {exeDir.parent_path() / "system", exeDir.parent_path() / "lib" / "velmora"};
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec)) return c;
    return candidates[0];
}

}  // namespace

std::string systemDirectory() {
    fs::path dir;
    {
        std::lock_guard lock(overrideMutex);
        dir = overridden ? *overridden : findSystemDirectory();
    }
    return toDos(dir).value_or(std::string());
}

void setSystemDirectory(const std::filesystem::path& host) {
    std::lock_guard lock(overrideMutex);
    overridden = host;
}

}  // namespace dos
