// A stand-in UNLHA.DLL for the engine tests. It archives nothing: each call appends one
// line to the file named by FAKE_UNLHA_LOG ("check" calls and commands, in order),
// UnLhaGetRunning reports busy while FAKE_UNLHA_BUSY is set, and Unlha returns the
// number in FAKE_UNLHA_CODE (0 when unset) after changing the working directory to
// FAKE_UNLHA_CHDIR when that is set. Built a second time without
// UnLhaGetVersion, as a library that lacks a function.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void record(const std::string& line) {
    const char* path = std::getenv("FAKE_UNLHA_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int Unlha(const char* command, char*, unsigned long size) {
    record(std::string("Unlha ") + command + " size=" + std::to_string(size));
    if (const char* dir = std::getenv("FAKE_UNLHA_CHDIR"); dir && ::chdir(dir) != 0)
        record("chdir failed");
    const char* code = std::getenv("FAKE_UNLHA_CODE");
    return code ? std::atoi(code) : 0;
}

__attribute__((visibility("default"))) int UnLhaGetRunning() {
    record("UnLhaGetRunning");
    return std::getenv("FAKE_UNLHA_BUSY") ? 1 : 0;
}

#ifndef FAKE_UNLHA_INCOMPLETE
__attribute__((visibility("default"))) int UnLhaGetVersion() {
    record("UnLhaGetVersion");
    return 4321;
}
#endif

__attribute__((visibility("default"))) int UnLhaSetBackGroundMode(int mode) {
    record("UnLhaSetBackGroundMode " + std::to_string(mode));
    return 1;
}
}
