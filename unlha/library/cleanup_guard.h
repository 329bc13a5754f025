// Removes temporary files even when this process is killed.
//
// A small child process is forked that waits on a pipe; it wakes when the pipe closes,
// either because the guard is destroyed or because this process died (SIGKILL included),
// and then removes the files. Files already renamed away or removed are no longer there,
// so it only ever removes what a killed run left behind. The child ignores the terminal's
// signals so that Ctrl-C, which ends this process, still leaves the child to clean up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace unlha::library {

class CleanupGuard {
public:
    explicit CleanupGuard(const std::vector<std::filesystem::path>& files);
    ~CleanupGuard();
    CleanupGuard(const CleanupGuard&) = delete;
    CleanupGuard& operator=(const CleanupGuard&) = delete;

private:
    pid_t child_ = -1;
    int pipe_ = -1;
};

}  // namespace unlha::library
