#include "engine/archiver_call.h"

#include "engine/unlha_binding.h"
#include "engine/visible_text.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(15);

struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    bool fresh = false;   // progress arrived since it was last handed on
    // The newest progress as the library reported it; it becomes a QString on the
    // caller's thread, and only when it is handed on.
    std::string fileName;
    unsigned long long bytesDone = 0;
    unsigned long long bytesTotal = 0;
};

// Called by the library on its own threads; only records, the caller hands it on.
void onProgress(void* user, const char* fileName, unsigned long long done,
                unsigned long long total)
{
    auto* state = static_cast<CallState*>(user);
    std::lock_guard lock(state->mutex);
    state->fileName.assign(fileName ? fileName : "");
    state->bytesDone = done;
    state->bytesTotal = total;
    state->fresh = true;
}

// The thread every call runs on, started by the first call and kept until the program
// ends: a thread per call cost a thread start, a fresh stack and a fresh allocator arena
// for each directory, which a batch of small directories felt.
class Worker {
public:
    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    // Hands one call to the worker; its code and done flag land in state.
    void start(const std::string& command, CallState& state)
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread([this] { loop(); });
            command_ = &command;
            state_ = &state;
        }
        wake_.notify_one();
    }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || state_; });
            if (!state_)
                return;
            const std::string& command = *command_;
            CallState& state = *state_;
            command_ = nullptr;
            state_ = nullptr;
            lock.unlock();
            const int code = unlha_library::run(command);
            {
                // Notified under the lock: the caller cannot return and end state first.
                std::lock_guard done(state.mutex);
                state.code = code;
                state.done = true;
                state.finished.notify_one();
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    const std::string* command_ = nullptr;
    CallState* state_ = nullptr;
    bool stopping_ = false;
};

Worker& worker()
{
    static Worker w;
    return w;
}

}  // namespace

int Archiver_Call(BatchWindow& window, const std::string& command, int dirIndex, int dirCount)
{
    CallState state;
    BatchProgress progress;
    progress.dirIndex = dirIndex;
    progress.dirCount = dirCount;
    window.progress(progress);

    unlha_library::setProgressCallback(onProgress, &state);
    worker().start(command, state);

    std::unique_lock lock(state.mutex);
    for (;;) {
        state.finished.wait_for(lock, kPumpInterval, [&state] { return state.done; });
        const bool done = state.done;
        const bool fresh = state.fresh;
        if (fresh) {
            progress.fileName = Text_Visible(QString::fromUtf8(state.fileName));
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
