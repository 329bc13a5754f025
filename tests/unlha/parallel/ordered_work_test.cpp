#include "unlha/parallel/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using unlha::parallel::OrderedWork;
using unlha::parallel::ThreadPool;

struct Counters {
    std::atomic<int> begun{0}, running{0};
};

struct Job {
    int index = 0;
    std::chrono::microseconds work{0};
    Counters* counters = nullptr;
    bool fails = false;
    std::thread::id ranOn;
    void operator()() {
        ranOn = std::this_thread::get_id();
        if (counters) {
            ++counters->begun;
            ++counters->running;
        }
        std::this_thread::sleep_for(work);
        if (counters)
            --counters->running;
        if (fails)
            throw std::runtime_error("job " + std::to_string(index) + " failed");
    }
};

std::unique_ptr<Job> job(int index, std::chrono::microseconds work = 0us, Counters* counters = nullptr) {
    auto j = std::make_unique<Job>();
    j->index = index;
    j->work = work;
    j->counters = counters;
    return j;
}

using Work = OrderedWork<Job>;

TEST(OrderedWork, JobsComeBackInSubmissionOrderForAnyWorkerCount) {
    ThreadPool pool;
    std::mt19937 random(7);
    for (unsigned workers : {0u, 1u, 4u, 16u}) {
        Work work(pool, {workers, 8});
        std::thread producer([&, seed = random()] {
            std::mt19937 r(seed);
            for (int i = 0; i < 200; ++i)
                work.submit(job(i, std::chrono::microseconds(r() % 500)));
            work.finish();
        });
        std::vector<int> order;
        while (auto j = work.next())
            order.push_back(j->index);
        producer.join();
        ASSERT_EQ(order.size(), 200u) << workers << " workers";
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(order[static_cast<std::size_t>(i)], i) << workers << " workers";
    }
}

TEST(OrderedWork, ProducerWaitsWhileMaxAheadJobsAreUntaken) {
    ThreadPool pool;
    Work work(pool, {4, 3});
    std::atomic<int> submitted{0};
    std::thread producer([&] {
        for (int i = 0; i < 10; ++i) {
            work.submit(job(i));
            ++submitted;
        }
        work.finish();
    });
    while (submitted < 3)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(submitted, 3);
    int taken = 0;
    while (work.next())
        ++taken;
    producer.join();
    EXPECT_EQ(taken, 10);
}

TEST(OrderedWork, NoJobBeginsWhileTheDoneOnesHoldTheLimit) {
    ThreadPool pool;
    Counters counters;
    // Each done job holds 10 bytes; the limit 20 is reached by the first four workers.
    Work work(pool, {4, 100, 20}, [](const Job&) { return std::uint64_t{10}; });
    for (int i = 0; i < 100; ++i)
        work.submit(job(i, 100us, &counters));
    work.finish();
    while (counters.begun < 2 || counters.running > 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    EXPECT_LE(counters.begun, 4 + 2);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(work.next()->index, i);
    EXPECT_EQ(work.next(), nullptr);
    EXPECT_EQ(counters.begun, 100);
}

TEST(OrderedWork, FailureIsThrownInPlaceOfItsJob) {
    ThreadPool pool;
    Work work(pool, {4, 16});
    for (int i = 0; i < 10; ++i) {
        auto j = job(i, 200us);
        j->fails = i == 5;
        work.submit(std::move(j));
    }
    work.finish();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(work.next()->index, i);
    EXPECT_THROW(work.next(), std::runtime_error);
}

TEST(OrderedWork, ProducerFailureIsThrownAfterTheLastJob) {
    ThreadPool pool;
    Work work(pool, {2, 4});
    work.submit(job(0));
    work.finish(std::make_exception_ptr(std::runtime_error("source failed")));
    EXPECT_EQ(work.next()->index, 0);
    EXPECT_THROW(work.next(), std::runtime_error);
}

TEST(OrderedWork, DestructionDropsJobsNotBegunAndWaitsForRunningOnes) {
    ThreadPool pool;
    Counters counters;
    {
        Work work(pool, {2, 64});
        for (int i = 0; i < 50; ++i)
            work.submit(job(i, 2ms, &counters));
        EXPECT_EQ(work.next()->index, 0);
    }
    EXPECT_EQ(counters.running, 0);
    EXPECT_LT(counters.begun, 50);
}

TEST(OrderedWork, StopReleasesAWaitingProducer) {
    ThreadPool pool;
    Work work(pool, {1, 1});
    work.submit(job(0, 1ms));
    std::atomic<bool> refused{false};
    std::thread producer([&] { refused = !work.submit(job(1)); });
    std::this_thread::sleep_for(10ms);
    work.stop();
    producer.join();
    EXPECT_TRUE(refused);
}

// Work goes on when no thread can be started, and jobs marked Here never leave the
// consumer: both run on the consumer's thread.
TEST(OrderedWork, ConsumerRunsWhatNoWorkerCanTake) {
    struct Case {
        std::size_t poolThreads;
        Work::Where where;
    };
    for (const Case c : {Case{0, Work::Where::Anywhere}, Case{64, Work::Where::Here}}) {
        ThreadPool pool(c.poolThreads);
        Work work(pool, {8, 4});
        std::thread producer([&] {
            for (int i = 0; i < 20; ++i)
                work.submit(job(i, 100us), c.where);
            work.finish();
        });
        int i = 0;
        while (auto j = work.next()) {
            EXPECT_EQ(j->index, i++);
            EXPECT_EQ(j->ranOn, std::this_thread::get_id());
        }
        producer.join();
        EXPECT_EQ(i, 20);
        EXPECT_EQ(pool.threads(), 0u);
    }
}

TEST(OrderedWork, ConsumerIsToldOfTheJobItWaitsFor) {
    ThreadPool pool;
    Work work(pool, {2, 4});
    work.submit(job(0, 50ms));
    work.submit(job(1));
    work.finish();
    std::vector<int> seen;
    std::this_thread::sleep_for(5ms);  // a worker has begun job 0
    auto j = work.next([&](const Job& waitedFor) { seen.push_back(waitedFor.index); }, 2ms);
    EXPECT_EQ(j->index, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
}

}  // namespace
