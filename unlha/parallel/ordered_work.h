// Jobs submitted in order, run on pool threads and taken back in the same order, with
// bounded memory: submit() waits while `maxAhead` jobs are submitted and not yet taken,
// and no worker begins a job while the done, untaken ones hold `maxHeld` bytes or more
// (as `weigh` tells). The consumer runs the job it waits for itself when no worker has
// begun it, so the work goes on when no thread can be started; a job submitted `Here`
// is only ever run by the consumer (small work that is not worth a hand-over).
//
// A Job is called as job() to do its work; what it throws, next() throws in its place.
// One thread submits, one takes (they may be the same thread when it never waits for
// room: see hasRoom()).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "unlha/parallel/thread_pool.h"

namespace unlha::parallel {

template <class Job>
class OrderedWork {
public:
    struct Limits {
        unsigned workers = 0;      // pool threads at most; 0: the consumer runs every job
        std::size_t maxAhead = 1;  // jobs submitted and not yet taken
        std::uint64_t maxHeld = std::numeric_limits<std::uint64_t>::max();
    };
    using Weigh = std::function<std::uint64_t(const Job&)>;
    enum class Where { Anywhere,
                       Here };

    OrderedWork(ThreadPool& pool, Limits limits, Weigh weigh = {})
        : pool_(pool), limits_(limits), weigh_(std::move(weigh)) {
        if (limits_.maxAhead == 0)
            limits_.maxAhead = 1;
    }

    // Jobs not begun are dropped; waits for the ones running.
    ~OrderedWork() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        workAvailable_.notify_all();
        room_.notify_all();
        runnersGone_.wait(lock, [this] { return runners_ == 0; });
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Appends a job, waiting while maxAhead jobs are untaken. Returns false, dropping the
    // job, once stop() was called.
    bool submit(std::unique_ptr<Job> job, Where where = Where::Anywhere) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return stopping_ || slots_.size() < limits_.maxAhead; });
        if (stopping_)
            return false;
        const bool here = where == Where::Here || limits_.workers == 0;
        Slot& slot = slots_.emplace_back();
        slot.job = std::move(job);
        slot.here = here;
        if (slots_.size() == 1)
            headChanged_.notify_one();
        if (!here) {
            ++waitingAnywhere_;
            if (runners_ < limits_.workers && runners_ == busy_)
                startRunner();
            else
                workAvailable_.notify_one();
        }
        return true;
    }

    // Whether submit() would not wait.
    bool hasRoom() const {
        std::lock_guard lock(mutex_);
        return slots_.size() < limits_.maxAhead;
    }

    // No more jobs come: next() gives nullptr after the last, or throws `error` when given.
    void finish(std::exception_ptr error = nullptr) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = std::move(error);
        headChanged_.notify_one();
        workAvailable_.notify_all();
    }

    // Drops the jobs not begun and makes submit() return false from now on.
    void stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        workAvailable_.notify_all();
        room_.notify_all();
    }

    // The next job in submission order once it is done; nullptr after the last. While a
    // worker runs it, `waiting` is called with it (on this thread) every `interval`.
    std::unique_ptr<Job> next(const std::function<void(const Job&)>& waiting = {},
                              std::chrono::milliseconds interval = std::chrono::milliseconds(100)) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (slots_.empty()) {
                if (finished_) {
                    if (error_)
                        std::rethrow_exception(error_);
                    return nullptr;
                }
                headChanged_.wait(lock, [this] { return finished_ || !slots_.empty(); });
                continue;
            }
            Slot& head = slots_.front();
            if (head.state == State::Waiting) {
                begin(head);
                lock.unlock();
                run(head);
                lock.lock();
                end(head);
            } else if (head.state == State::Running) {
                if (!waiting) {
                    headChanged_.wait(lock, [&head] { return head.state == State::Done; });
                } else if (!headChanged_.wait_for(lock, interval, [&head] { return head.state == State::Done; })) {
                    const Job& job = *head.job;
                    lock.unlock();
                    waiting(job);
                    lock.lock();
                }
                continue;
            }
            Slot taken = std::move(slots_.front());
            slots_.pop_front();
            const bool wasFull = slots_.size() + 1 == limits_.maxAhead;
            const bool wasHeldBack = held_ >= limits_.maxHeld;
            held_ -= taken.weight;
            if (wasFull)
                room_.notify_one();
            if (wasHeldBack && held_ < limits_.maxHeld)
                workAvailable_.notify_all();
            lock.unlock();
            if (taken.error)
                std::rethrow_exception(taken.error);
            return std::move(taken.job);
        }
    }

private:
    enum class State { Waiting,
                       Running,
                       Done };
    struct Slot {
        std::unique_ptr<Job> job;
        bool here = false;
        State state = State::Waiting;
        std::exception_ptr error;
        std::uint64_t weight = 0;
    };

    // With mutex_ held.
    void begin(Slot& s) {
        if (!s.here)
            --waitingAnywhere_;
        s.state = State::Running;
    }

    static void run(Slot& s) {
        try {
            (*s.job)();
        } catch (...) {
            s.error = std::current_exception();
        }
    }

    // With mutex_ held.
    void end(Slot& s) {
        s.state = State::Done;
        s.weight = weigh_ && !s.error ? weigh_(*s.job) : 0;
        held_ += s.weight;
    }

    // The first job a worker may begin, or nullptr. With mutex_ held.
    Slot* beginnable() {
        if (waitingAnywhere_ == 0 || held_ >= limits_.maxHeld)
            return nullptr;
        for (Slot& s : slots_)
            if (s.state == State::Waiting && !s.here)
                return &s;
        return nullptr;
    }

    // With mutex_ held. A runner that cannot start leaves the work to the others, or to
    // the consumer.
    void startRunner() {
        ++runners_;
        ++busy_;
        if (!pool_.tryRun([this] { runner(); })) {
            --runners_;
            --busy_;
        }
    }

    void runner() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Slot* s = nullptr;
            --busy_;
            workAvailable_.wait(lock, [&] {
                return stopping_ || (s = beginnable()) != nullptr || (finished_ && waitingAnywhere_ == 0);
            });
            ++busy_;
            if (stopping_ || !s)
                break;
            begin(*s);
            lock.unlock();
            run(*s);
            lock.lock();
            end(*s);
            if (s == &slots_.front())
                headChanged_.notify_one();
        }
        --busy_;
        --runners_;
        runnersGone_.notify_all();
    }

    ThreadPool& pool_;
    Limits limits_;
    Weigh weigh_;
    mutable std::mutex mutex_;
    std::condition_variable room_, headChanged_, workAvailable_, runnersGone_;
    std::deque<Slot> slots_;           // submitted, not yet taken, in order
    std::size_t waitingAnywhere_ = 0;  // slots a worker may begin
    std::uint64_t held_ = 0;           // weight of the done slots
    unsigned runners_ = 0, busy_ = 0;  // workers, and those of them not waiting for work
    bool finished_ = false, stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace unlha::parallel
