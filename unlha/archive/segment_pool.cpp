#include "unlha/archive/segment_pool.h"

#include "unlha/parallel/thread_pool.h"

namespace unlha {

void SegmentPool::run(std::function<void()> task) {
    if (running_->fetch_add(1) < threads_) {
        auto running = running_;
        std::function<void()> lent = [task, running] {
            task();  // a packaged task: what it throws goes to its future
            running->fetch_sub(1);
        };
        if (parallel::ThreadPool::shared().tryRun(std::move(lent))) return;
    }
    running_->fetch_sub(1);
    task();
}

}  // namespace unlha
