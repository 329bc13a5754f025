#include "unlha/archive/item_queue.h"

namespace unlha {

void ItemQueue::push(WriteItem item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    changed_.notify_one();
}

void ItemQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_one();
}

void ItemQueue::fail(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        closed_ = true;
    }
    changed_.notify_one();
}

std::optional<WriteItem> ItemQueue::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (!items_.empty()) {
        WriteItem item = std::move(items_.front());
        items_.pop_front();
        return item;
    }
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
}

}  // namespace unlha
