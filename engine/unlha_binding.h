// The binding to the archiver library UNLHA.DLL, a shared object looked up only in the
// system directory and loaded with dlopen once Unlha_Check has found the file. The tool
// works without it: then Unlha_Found is false and nothing here is called.
//
// A file of that name that does not load, or that lacks one of Unlha, UnLhaGetRunning,
// UnLhaGetVersion or UnLhaSetBackGroundMode, counts as not found. The progress callback
// UnLhaSetProgressCallback is optional: without it the run simply shows no progress.
#pragma once

#include <string>

// Looks for the library and, when found, loads it, sets Unlha_Found and Unlha_Version and
// switches it to background mode. Calling it again drops the library loaded before.
void Unlha_Check();

namespace unlha_library {

using ProgressFn = void (*)(void* user, const char* fileName, unsigned long long done,
                            unsigned long long total);

bool loaded();
int getRunning();                     // UnLhaGetRunning: 0 idle, else busy
int run(const std::string& command);  // Unlha(command, output buffer, 0)
// Registers the callback for the calls that follow (nullptr: none). No-op without support.
void setProgressCallback(ProgressFn fn, void* user);

}  // namespace unlha_library
