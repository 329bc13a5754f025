#include "unlha/archive/segment_pool.h"

namespace unlha {

SegmentPool::SegmentPool(unsigned threads) : threads_(threads) {}

SegmentPool::~SegmentPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SegmentPool::run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (workers_.empty()) {
        // A thread that cannot start leaves fewer; with none the caller does the work.
        try {
            for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
        if (workers_.empty()) {
            lock.unlock();
            task();
            return;
        }
    }
    room_.wait(lock, [&] { return queue_.size() < 2 * workers_.size() || stop_; });
    queue_.push_back(std::move(task));
    lock.unlock();
    ready_.notify_one();
}

void SegmentPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !queue_.empty() || stop_; });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        room_.notify_one();
        task();  // a packaged task: what it throws goes to its future
    }
}

}  // namespace unlha
