#include "engine/archiver_call.h"

#include "engine/unlha_binding.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(15);

struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    bool fresh = false;   // progress arrived since it was last handed on
    BatchProgress progress;
};

// Called by the library on the worker thread; only records, the caller hands it on.
void onProgress(void* user, const char* fileName, unsigned long long done,
                unsigned long long total)
{
    auto* state = static_cast<CallState*>(user);
    std::lock_guard lock(state->mutex);
    state->progress.fileName = QString::fromUtf8(fileName ? fileName : "");
    state->progress.bytesDone = done;
    state->progress.bytesTotal = total;
    state->fresh = true;
}

}  // namespace

int Archiver_Call(BatchWindow& window, const std::string& command, int dirIndex, int dirCount)
{
    CallState state;
    state.progress.dirIndex = dirIndex;
    state.progress.dirCount = dirCount;
    window.progress(state.progress);

    unlha_library::setProgressCallback(onProgress, &state);
    std::thread worker([&state, &command] {
        const int code = unlha_library::run(command);
        std::lock_guard lock(state.mutex);
        state.code = code;
        state.done = true;
        state.finished.notify_one();
    });

    std::unique_lock lock(state.mutex);
    for (;;) {
        state.finished.wait_for(lock, kPumpInterval, [&state] { return state.done; });
        const bool done = state.done;
        const bool fresh = state.fresh;
        const BatchProgress progress = state.progress;
        state.fresh = false;
        lock.unlock();
        if (fresh)
            window.progress(progress);
        if (done)
            break;
        window.processEvents();
        lock.lock();
    }
    worker.join();
    unlha_library::setProgressCallback(nullptr, nullptr);
    return state.code;
}
