#include "unlha/parallel/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

namespace {

using unlha::parallel::ThreadPool;

// Each task waits until all of a round run at once: a task queued behind another would hang.
void runRoundTogether(ThreadPool& pool, int tasks, std::atomic<int>& done) {
    auto together = std::make_shared<std::latch>(tasks);
    for (int i = 0; i < tasks; ++i) {
        // A thread of the last round may not yet count as idle: try again until it does.
        while (!pool.tryRun([together, &done] {
            together->arrive_and_wait();
            ++done;
        }))
            std::this_thread::yield();
    }
}

TEST(ThreadPool, TasksStartAtOnceAndThreadsAreKeptForLaterOnes) {
    std::atomic<int> done{0};
    {
        ThreadPool pool(8);
        runRoundTogether(pool, 8, done);
        while (done < 8)
            std::this_thread::yield();
        // The second round fits only on the threads of the first.
        runRoundTogether(pool, 8, done);
        while (done < 16)
            std::this_thread::yield();
        EXPECT_EQ(pool.threads(), 8u);
    }
    EXPECT_EQ(done, 16);
}

TEST(ThreadPool, TaskThatFindsNoThreadIsRefusedUnrun) {
    ThreadPool pool(2);
    std::latch release(1);
    std::atomic<int> ran{0};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pool.tryRun([&] {
            release.wait();
            ++ran;
        }));
    bool refusedRan = false;
    EXPECT_FALSE(pool.tryRun([&] { refusedRan = true; }));
    release.count_down();
    while (ran < 2)
        std::this_thread::yield();
    EXPECT_FALSE(refusedRan);
    EXPECT_EQ(pool.threads(), 2u);
}

TEST(ThreadPool, DestructionWaitsForRunningTasks) {
    std::atomic<bool> finished{false};
    {
        ThreadPool pool;
        std::latch started(1);
        ASSERT_TRUE(pool.tryRun([&] {
            started.count_down();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
        }));
        started.wait();
    }
    EXPECT_TRUE(finished);
}

}  // namespace
