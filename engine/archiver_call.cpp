#include "engine/archiver_call.h"
#include "engine/dos_text.h"

#include "engine/unlha_binding.h"
#include "engine/visible_text.h"
#include "unlha/parallel/thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(15);

struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    bool fresh = false;  // progress arrived since it was last handed on
    // The newest progress as the library reported it; it becomes a QString on the
    // caller's thread, and only when it is handed on.
    std::string fileName;
    unsigned long long bytesDone = 0;
    unsigned long long bytesTotal = 0;
};

// Called by the library on its own threads; only records, the caller hands it on.
void onProgress(void* user, const char* fileName, unsigned long long done,
                unsigned long long total) {
    auto* state = static_cast<CallState*>(user);
    std::lock_guard lock(state->mutex);
    state->fileName.assign(fileName ? fileName : "");
    state->bytesDone = done;
    state->bytesTotal = total;
    state->fresh = true;
}

// Runs the call on a thread of the program's pool, which keeps its threads until the
// program ends: a thread per call cost a thread start, a fresh stack and a fresh allocator
// arena for each directory, which a batch of small directories felt. Where no thread can
// take it, the call runs here and the window waits for it.
void startCall(const std::string& command, CallState& state) {
    const auto call = [&command, &state] {
        const int code = unlha_library::run(command);
        // Notified under the lock: the caller cannot return and end state first.
        std::lock_guard done(state.mutex);
        state.code = code;
        state.done = true;
        state.finished.notify_one();
    };
    if (!unlha::parallel::ThreadPool::shared().tryRun(call))
        call();
}

}  // namespace

int Archiver_Call(BatchWindow& window, const std::string& command, int dirIndex, int dirCount) {
    CallState state;
    BatchProgress progress;
    progress.dirIndex = dirIndex;
    progress.dirCount = dirCount;
    window.progress(progress);

    unlha_library::setProgressCallback(onProgress, &state);
    startCall(command, state);

    std::unique_lock lock(state.mutex);
    for (;;) {
        state.finished.wait_for(lock, kPumpInterval, [&state] { return state.done; });
        const bool done = state.done;
        const bool fresh = state.fresh;
        if (fresh) {
            progress.fileName = Text_Visible(Dos_ToText(state.fileName));
            progress.bytesDone = state.bytesDone;
            progress.bytesTotal = state.bytesTotal;
            state.fresh = false;
        }
        lock.unlock();
        if (fresh)
            window.progress(progress);
        if (done)
            break;
        window.processEvents();
        lock.lock();
    }
    unlha_library::setProgressCallback(nullptr, nullptr);
    return state.code;
}
