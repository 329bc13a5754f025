#include "unlha/parallel/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using unlha::parallel::BoundedQueue;

TEST(BoundedQueue, ProducerWaitsWhileFullAndItemsComeInOrder) {
    BoundedQueue<int> queue(4);
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(queue.push(i));
            ++pushed;
        }
        queue.close();
    });
    while (pushed < 4)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pushed, 4) << "the producer went past a full queue";
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(queue.pop(), i);
    EXPECT_EQ(queue.pop(), std::nullopt);
    producer.join();
}

TEST(BoundedQueue, ProducerFailureIsThrownAfterItsItems) {
    BoundedQueue<int> queue(8);
    queue.push(1);
    queue.fail(std::make_exception_ptr(std::runtime_error("walk failed")));
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_THROW(queue.pop(), std::runtime_error);
}

TEST(BoundedQueue, StopReleasesAWaitingProducer) {
    BoundedQueue<int> queue(1);
    queue.push(0);
    std::atomic<bool> refused{false};
    std::thread producer([&] { refused = !queue.push(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.stop();
    producer.join();
    EXPECT_TRUE(refused);
}

}  // namespace
