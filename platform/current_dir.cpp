// The current drive and a current directory per drive, as DOS kept them. The current
// directory of the current drive is the process working directory. The archiver
// library carries its own copy of this layer and may change the working directory
// behind our back; whenever getcwd no longer gives what we last set or saw, the
// current drive and its directory are taken from getcwd again.
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <unistd.h>
#include <array>
#include <climits>
#include <mutex>

namespace dos {
namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex mutex;
    char drive = 'C';
    std::array<std::string, 26> dirs;  // full DOS paths; empty = the drive's root
    std::string seenCwd;               // getcwd as it was when we last set or derived it
};

State& state() {
    static State s;
    return s;
}

std::string workingDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Caller holds the mutex.
void syncWithWorkingDirectory(State& s) {
    const std::string cwd = workingDirectory();
    if (cwd.empty() || cwd == s.seenCwd) return;  // unchanged, or removed under us
    if (const auto dosForm = toDos(cwd)) {
        s.drive = (*dosForm)[0];
        s.dirs[s.drive - 'A'] = *dosForm;
    }
    s.seenCwd = cwd;
}

std::string dirOf(const State& s, char drive) {
    const std::string& d = s.dirs[drive - 'A'];
    return d.empty() ? std::string{drive, ':', '\\'} : d;
}

// Enters a resolved directory as the working directory. Caller holds the mutex.
bool enter(State& s, const detail::Resolved& target) {
    if (::chdir(target.host.c_str()) != 0) return false;
    s.drive = target.drive;
    s.dirs[target.drive - 'A'] = detail::joinDos(target.drive, target.parts);
    s.seenCwd = workingDirectory();
    return true;
}

}  // namespace

void detail::resetCurrentDirs() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.drive = 'C';
    s.dirs = {};
    s.seenCwd.clear();
}

char currentDrive() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    syncWithWorkingDirectory(s);
    return s.drive;
}

std::string currentDir(char letter) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    syncWithWorkingDirectory(s);
    const char drive = letter ? detail::asciiUpper(letter) : s.drive;
    if (drive < 'A' || drive > 'Z') return {};
    return dirOf(s, drive);
}

bool setCurrentDrive(char letter) {
    const char drive = detail::asciiUpper(letter);
    if (drive < 'A' || drive > 'Z' || !driveReady(drive)) return false;
    State& s = state();
    std::string remembered;
    {
        std::lock_guard lock(s.mutex);
        syncWithWorkingDirectory(s);
        remembered = dirOf(s, drive);
    }
    // The drive's remembered directory, or its root when that has gone away since.
    for (const std::string& candidate : {remembered, std::string{drive, ':', '\\'}}) {
        const auto target = detail::resolve(candidate);
        std::error_code ec;
        if (!target || !fs::is_directory(target->host, ec)) continue;
        std::lock_guard lock(s.mutex);
        if (enter(s, *target)) return true;
    }
    return false;
}

bool setCurrentDir(std::string_view dosPath) {
    if (dosPath.empty()) return false;
    const auto target = detail::resolve(dosPath);
    std::error_code ec;
    if (!target || !fs::is_directory(target->host, ec)) return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    syncWithWorkingDirectory(s);
    if (target->drive == s.drive) return enter(s, *target);
    // Another drive: remembered for when that drive becomes current, if it can be entered.
    if (::access(target->host.c_str(), X_OK) != 0) return false;
    s.dirs[target->drive - 'A'] = detail::joinDos(target->drive, target->parts);
    return true;
}

}  // namespace dos
