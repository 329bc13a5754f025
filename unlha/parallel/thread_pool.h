// Threads kept for the life of the process and lent to tasks. A task starts at once, on an
// idle thread or on a new one; it never waits in a queue behind another task, so tasks
// may wait for each other freely. Threads that finish a task wait for the next one, so a
// program that makes many calls starts its threads once, for the most it ever ran at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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
    std::deque<std::function<void()>> handed_;  // taken by the idle threads
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace unlha::parallel
