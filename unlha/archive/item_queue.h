// An ItemSource filled by another thread: items are pushed in archive order, then the
// queue is closed, or failed with the producer's error, which the writer then throws.
// It holds a bounded number of items, so push() waits while the writer is behind; once
// the writer has given up, stop() makes push() return false at once.
#pragma once

#include "unlha/archive/archive_writer.h"
#include "unlha/parallel/bounded_queue.h"

namespace unlha {

class ItemQueue : public ItemSource {
public:
    ItemQueue() : items_(kCapacity) {}
    bool push(WriteItem item) { return items_.push(std::move(item)); }
    void close() { items_.close(); }
    void fail(std::exception_ptr error) { items_.fail(std::move(error)); }
    void stop() { items_.stop(); }
    std::optional<WriteItem> next() override { return items_.pop(); }

private:
    // A few batches of the writer: enough that the walk and the writer rarely wait for
    // each other.
    static constexpr std::size_t kCapacity = 4096;
    parallel::BoundedQueue<WriteItem> items_;
};

}  // namespace unlha
