// An ItemSource filled by another thread: items are pushed in archive order, then the
// queue is closed, or failed with the producer's error, which the writer then throws.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "unlha/archive/archive_writer.h"

namespace unlha {

class ItemQueue : public ItemSource {
public:
    void push(WriteItem item);
    void close();
    void fail(std::exception_ptr error);
    std::optional<WriteItem> next() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<WriteItem> items_;
    bool closed_ = false;
    std::exception_ptr error_;
};

}  // namespace unlha
