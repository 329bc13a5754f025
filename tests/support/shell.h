// Runs a command line under /bin/sh for tests that check programs and tools from outside.
#pragma once

#include <string>

namespace support {

// What the command wrote to stdout and stderr, in the order written, and its exit status
// (-1 when it could not start or did not exit).
struct ShellRun {
    int status = -1;
    std::string out;
};
ShellRun shell(const std::string& command);

}  // namespace support
