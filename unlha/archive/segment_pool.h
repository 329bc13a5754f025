// Runs the segments of large files on the process's pool. At most `threads` segments run
// there at once, across all the files being compressed; past that, or where no thread can
// start, the file's own thread compresses the segment, so the threads never outnumber
// what the caller asked for by more than the file workers themselves.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "unlha/codec/lh_codec.h"

namespace unlha {

class SegmentPool : public SegmentRunner {
public:
    explicit SegmentPool(unsigned threads) : threads_(threads) {}

    unsigned parallelism() const override { return 2 * threads_; }
    void run(std::function<void()> task) override;

private:
    unsigned threads_;
    // Shared with the running tasks, which may outlive the writer that made this pool
    // when it unwinds after a failure.
    std::shared_ptr<std::atomic<unsigned>> running_ = std::make_shared<std::atomic<unsigned>>(0);
};

}  // namespace unlha
