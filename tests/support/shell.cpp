#include "tests/support/shell.h"

#include <sys/wait.h>
#include <cstdio>

namespace support {

ShellRun shell(const std::string& command) {
    ShellRun run;
    FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace support
