// The emulated Windows directory. A relative XDG_CONFIG_HOME is ignored, as the XDG
// base-directory rules ask, so the store never moves with the working directory.
#include "platform/dos_platform.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace dos {

std::filesystem::path platformDir() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "velmora";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/";
    }
    return fs::path(home) / ".config" / "velmora";
}

}  // namespace dos
