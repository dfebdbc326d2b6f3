/*
 * Drives threads in lock step through a barrier, then checks joining, dropped handles and the
 * timer. Each worker writes its slot, syncs, reads every slot and syncs again, so writing and
 * reading phases do not overlap. The state the workers share reaches them through the handle's
 * user parameter and must outlive them.
 */
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/Barrier.h"
#include "vorn/core/ThreadHandle.h"
#include "vorn/core/Threads.h"
#include "vorn/core/Timer.h"

namespace {

struct Shared {
    VORN::Barrier* barrier;
    std::vector<int>* slots;  // one per thread, written only by that thread
    std::atomic<int> rounds{0};
    std::atomic<bool> sawIncompleteRound{false};
    int threadCount;
};

constexpr int kRounds = 50;

unsigned long worker(VORN::ThreadHandle* handle)
{
    auto* shared = static_cast<Shared*>(handle->getUserParam());
    const size_t me = handle->getThreadIdx();
    for (int round = 1; round <= kRounds; ++round) {
        (*shared->slots)[me] = round;
        shared->barrier->sync();
        // After the barrier every thread has written this round.
        for (int i = 0; i < shared->threadCount; ++i) {
            if ((*shared->slots)[static_cast<size_t>(i)] < round)
                shared->sawIncompleteRound = true;
        }
        // The second sync holds back the next write until every thread has finished reading.
        // Without it a fast thread could store round + 1 in a plain int that another is still
        // reading.
        shared->barrier->sync();
    }
    shared->rounds.fetch_add(1);
    return 0;
}

}  // namespace

TEST(Threads, BarrierHoldsEveryRoundUntilAllHaveArrived)
{
    constexpr int kThreads = 4;
    VORN::Barrier barrier(kThreads);
    std::vector<int> slots(kThreads, 0);
    // Filled by position, so the order of the members matters; the two empty braces start the
    // atomics at 0 and false.
    Shared shared{&barrier, &slots, {}, {}, kThreads};
    std::vector<VORN::ThreadHandlePtr> handles;
    for (int i = 0; i < kThreads; ++i) {
        handles.push_back(VORN::Threads::CreateThread(worker, static_cast<size_t>(i), &shared));
        EXPECT_EQ(handles.back()->getThreadIdx(), static_cast<size_t>(i));
    }
    VORN::Threads::WaitForThreads(handles);
    EXPECT_EQ(shared.rounds.load(), kThreads);
    EXPECT_FALSE(shared.sawIncompleteRound.load());
    // Waiting again on ended threads returns at once.
    VORN::Threads::WaitForThreads(handles.size(), handles.data());
}

TEST(Threads, BarrierOfOneAndDroppedHandlesDoNotBlock)
{
    VORN::Barrier alone(1);
    alone.sync();
    alone.sync();
    VORN::Barrier zero(0);
    zero.sync();

    static std::atomic<int> ran{0};
    // The lambda captures nothing and so needs a static counter, which is set back in case the
    // test is repeated in one process.
    ran = 0;
    {
        auto handle = VORN::Threads::CreateThread([](VORN::ThreadHandle*) -> unsigned long {
            ran.fetch_add(1);
            return 0;
        }, 0, nullptr);
    }  // the handle's end joins the thread
    EXPECT_EQ(ran.load(), 1);
    VORN::ThreadHandlePtr none;
    VORN::Threads::WaitForThreads(1, &none);
}

TEST(Timer, CountsFromCreationAndFromReset)
{
    VORN::Timer timer;
    VORN::Threads::Sleep(5);
    const uint64_t us = timer.getMicroseconds();
    EXPECT_GE(us, 5000u);
    EXPECT_GE(timer.getMilliseconds(), 5u);
    // A timer made before the reset has always run at least as long as the reset one.
    VORN::Timer older;
    VORN::Threads::Sleep(1);
    timer.reset();
    const uint64_t sinceReset = timer.getMicroseconds();
    // Read after sinceReset was taken, so the older timer cannot show less.
    EXPECT_GE(older.getMicroseconds(), sinceReset);
    EXPECT_GE(older.getMicroseconds(), 1000u);
}
