#include "unlha/library/cleanup_guard.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace unlha::library {

CleanupGuard::CleanupGuard(const std::vector<std::filesystem::path>& files) {
    // Everything the child needs is prepared here: after fork() in a threaded process
    // it may only make async-signal-safe calls (no allocation).
    std::vector<std::string> paths;
    for (const auto& f : files)
        paths.push_back(f.string());
    std::vector<const char*> cpaths;
    for (const auto& p : paths)
        cpaths.push_back(p.c_str());

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;  // without a guard a killed run may leave its temporary file
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        if (fds[0] > 3)
            ::close_range(3, static_cast<unsigned>(fds[0] - 1), 0);
        ::close_range(static_cast<unsigned>(fds[0] + 1), ~0u, 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            ::sigaction(sig, &ignore, nullptr);
        for (;;) {
            char c;
            const ssize_t r = ::read(fds[0], &c, 1);
            if (r == 0 || (r < 0 && errno != EINTR))
                break;
        }
        for (const char* p : cpaths)
            ::unlink(p);
        ::_exit(0);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return;
    }
    child_ = pid;
    pipe_ = fds[1];
}

CleanupGuard::~CleanupGuard() {
    if (pipe_ >= 0)
        ::close(pipe_);
    if (child_ > 0)
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
}

}  // namespace unlha::library
