#include "unlha/parallel/thread_pool.h"

#include <exception>

namespace unlha::parallel {

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

bool ThreadPool::tryRun(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (stopping_)
        return false;
    const bool idleOne = idle_ > handed_.size();
    if (!idleOne && threads_.size() >= maxThreads_)
        return false;
    try {
        if (!idleOne)
            threads_.reserve(threads_.size() + 1);
        handed_.push_back(std::move(task));
    } catch (const std::exception&) {  // bad_alloc
        return false;
    }
    if (idleOne) {
        lock.unlock();
        wake_.notify_one();
        return true;
    }
    // Counted idle before it runs, so the task handed to it goes to no other thread.
    ++idle_;
    try {
        threads_.emplace_back([this] { loop(); });
        return true;
    } catch (const std::exception&) {  // system_error (no thread), bad_alloc (no room for its state)
    }
    // No thread can have taken the task: the lock is still held.
    --idle_;
    handed_.pop_back();
    return false;
}

std::size_t ThreadPool::threads() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

ThreadPool& ThreadPool::shared() {
    static ThreadPool pool;
    return pool;
}

void ThreadPool::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !handed_.empty(); });
        if (handed_.empty())
            return;
        std::function<void()> task = std::move(handed_.front());
        handed_.erase(handed_.begin());
        --idle_;
        lock.unlock();
        task();
        task = nullptr;  // its captures end before the thread counts as idle
        lock.lock();
        ++idle_;
    }
}

}  // namespace unlha::parallel
