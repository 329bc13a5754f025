// A queue from one thread to another that holds at most `capacity` items: push() waits
// while it is full, so a producer faster than its consumer cannot fill the memory. The
// producer ends it with close() or fail(error); the consumer may stop() it, after which
// push() returns false at once (the consumer has given up).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace unlha::parallel {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}

    bool push(T item) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return stopped_ || items_.size() < capacity_; });
        if (stopped_)
            return false;
        items_.push_back(std::move(item));
        if (items_.size() == 1)
            filled_.notify_one();
        return true;
    }

    void close() { end(nullptr); }
    void fail(std::exception_ptr error) { end(std::move(error)); }

    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }

    // The next item; std::nullopt after the last, or the producer's error thrown.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (items_.empty()) {
            if (error_)
                std::rethrow_exception(error_);
            return std::nullopt;
        }
        T item = std::move(items_.front());
        items_.pop_front();
        // A producer waiting on a full queue is woken once half of it is free, not for
        // every item taken: one wake-up per half a queue instead of one per item.
        if (items_.size() == capacity_ / 2)
            room_.notify_one();
        return item;
    }

private:
    void end(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        error_ = std::move(error);
        filled_.notify_one();
    }

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable room_, filled_;
    std::deque<T> items_;
    bool closed_ = false, stopped_ = false;
    std::exception_ptr error_;
};

}  // namespace unlha::parallel
