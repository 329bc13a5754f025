// Threads kept for the segments of large files: any file worker hands its segments
// here, and a bounded queue makes it wait while all threads are busy.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "unlha/codec/lh_codec.h"

namespace unlha {

class SegmentPool : public SegmentRunner {
public:
    explicit SegmentPool(unsigned threads);
    ~SegmentPool() override;
    SegmentPool(const SegmentPool&) = delete;
    SegmentPool& operator=(const SegmentPool&) = delete;

    unsigned parallelism() const override { return 2 * threads_; }
    // Queues the task; starts the threads on first use.
    void run(std::function<void()> task) override;

private:
    void work();

    unsigned threads_;
    std::vector<std::thread> workers_;
    std::deque<std::function<void()>> queue_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    bool stop_ = false;
};

}  // namespace unlha
