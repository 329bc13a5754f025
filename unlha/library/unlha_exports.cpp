// The C functions of UNLHA.DLL. Calls run one at a time: the current directory and the
// drive table are per process, and a relative pattern depends on them.
#include "unlha/library/unlha_api.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/dos_platform.h"
#include "unlha/library/command_runner.h"
#include "unlha/library/library_version.h"

namespace {

using unlha::library::CommandResult;
using unlha::library::ResultCode;

std::recursive_mutex callMutex;  // recursive: a progress callback may call Unlha again
std::atomic<int> running{0};

std::mutex progressMutex;
UnLhaProgressCallback progressCallback = nullptr;
void* progressUser = nullptr;

// Copies as much of the text as fits, cut at a character boundary, NUL-terminated.
void copyOut(const std::string& text, char* output, unsigned long size) {
    if (!output || size == 0)
        return;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

struct RunningMark {
    RunningMark() { ++running; }
    ~RunningMark() { --running; }
};

}  // namespace

extern "C" UNLHA_EXPORT int Unlha(const char* command, char* output, unsigned long size) {
    RunningMark mark;
    try {
        std::lock_guard lock(callMutex);
        // The drive table may have been edited since the last call.
        dos::reloadDrives();
        unlha::library::CallProgress progress;
        {
            std::lock_guard plock(progressMutex);
            if (progressCallback) {
                progress = [cb = progressCallback, user = progressUser](const std::string& name, std::uint64_t done,
                                                                        std::uint64_t total) {
                    cb(user, name.c_str(), done, total);
                };
            }
        }
        // A listing comes in pieces: only what the buffer can show of it is kept, and
        // only when the call succeeds, as with the text returned whole.
        std::string text;
        const auto keep = [&text, size](std::string_view piece) {
            if (text.size() < size)
                text.append(piece.substr(0, size - text.size()));
        };
        const CommandResult result = unlha::library::runCommandLine(command ? command : "", progress, keep);
        copyOut(result.code == ResultCode::Ok ? text + result.text : result.text, output, size);
        return static_cast<int>(result.code);
    } catch (...) {
        copyOut("out of memory (0x8015: out of memory)", output, size);
        return static_cast<int>(ResultCode::OutOfMemory);
    }
}

extern "C" UNLHA_EXPORT int UnLhaGetRunning(void) {
    return running.load() > 0 ? 1 : 0;
}

extern "C" UNLHA_EXPORT int UnLhaGetVersion(void) {
    return unlha::library::kLibraryVersion;
}

extern "C" UNLHA_EXPORT int UnLhaSetBackGroundMode(int) {
    return 1;
}

extern "C" UNLHA_EXPORT void UnLhaSetProgressCallback(UnLhaProgressCallback callback, void* user) {
    std::lock_guard lock(progressMutex);
    progressCallback = callback;
    progressUser = user;
}
