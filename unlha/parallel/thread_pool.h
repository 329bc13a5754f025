// Threads kept for the life of the process and lent to tasks. A task starts at once, on an
// idle thread or on a new one; it never waits in a queue behind another task, so tasks
// may wait for each other freely. Threads that finish a task wait for the next one, so a
// program that makes many calls starts its threads once, for the most it ever ran at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace unlha::parallel {

class ThreadPool {
public:
    // At most `maxThreads` threads: a bound for a runaway, far above what the callers ask.
    explicit ThreadPool(std::size_t maxThreads = 1024) : maxThreads_(maxThreads) {}
    // Waits for the running tasks, then ends the threads.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts `task` on an idle thread, or on a new one when none is idle. Returns false,
    // having dropped the task unrun, when no thread is idle and none can be started (the
    // system's thread limit, no memory, maxThreads busy): the caller then does the work
    // another way. The task must not throw.
    bool tryRun(std::function<void()> task);

    // Threads started so far (idle or busy).
    std::size_t threads() const;

    // The pool of this process (of the library, where it is a shared object).
    static ThreadPool& shared();

private:
    void loop();

    const std::size_t maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Taken by the idle threads, first in first out; a vector, as a deque would allocate
    // when the pool is made, and the pool is made by the first call that needs a thread.
    std::vector<std::function<void()>> handed_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// The result of a task handed to another thread. Like the future of std::async, it waits
// for the task when it is destroyed, so that what the task uses may end with it; a
// deferred future is left unrun then.
template <class R>
class TaskResult {
public:
    TaskResult() = default;
    explicit TaskResult(std::future<R> f) : future_(std::move(f)) {}
    TaskResult(TaskResult&&) = default;
    TaskResult& operator=(TaskResult&& other) {
        awaitRunning();
        future_ = std::move(other.future_);
        return *this;
    }
    ~TaskResult() { awaitRunning(); }

    bool valid() const { return future_.valid(); }
    R get() { return future_.get(); }

private:
    void awaitRunning() {
        if (future_.valid() && future_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            future_.wait();
    }

    std::future<R> future_;
};

// Runs `task` on a thread of `pool` in place of a thread of its own. std::nullopt when no
// thread can take it (nothing ran).
template <class Task>
auto runOnPool(Task task, ThreadPool& pool = ThreadPool::shared())
    -> std::optional<TaskResult<std::invoke_result_t<Task&>>> {
    using R = std::invoke_result_t<Task&>;
    // Shared with the pool's thread, so that the state the future waits on outlives the
    // task's last touch of it.
    auto packaged = std::make_shared<std::packaged_task<R()>>(std::move(task));
    std::future<R> ended = packaged->get_future();
    if (!pool.tryRun([packaged] { (*packaged)(); }))
        return std::nullopt;
    return TaskResult<R>(std::move(ended));
}

// Runs `task` on a thread of `pool`, or, where none can take it, in get().
template <class Task>
auto runOnPoolOrDeferred(Task task, ThreadPool& pool = ThreadPool::shared())
    -> TaskResult<std::invoke_result_t<Task&>> {
    if (auto started = runOnPool(task, pool))
        return std::move(*started);
    return TaskResult<std::invoke_result_t<Task&>>(std::async(std::launch::deferred, std::move(task)));
}

}  // namespace unlha::parallel
