/*
 * Checks thread ids, sleeping and the re-entrant LightweightMutex against standard threads.
 * Contention is always tried from a second std::thread, because the mutex lets its holder lock
 * again and a tryLock on the same thread would succeed.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Threads.h"

TEST(Threads, IdIsStablePerThreadAndDistinctBetweenLiveThreads)
{
    const uint32_t mine = VORN::Threads::currentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(VORN::Threads::currentThreadId(), mine);

    constexpr int kThreads = 6;
    std::vector<uint32_t> ids(kThreads);
    std::vector<bool> stable(kThreads, false);
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Written without the lock: each thread has its own uint32_t element, and the main
            // thread reads them after the joins.
            ids[i] = VORN::Threads::currentThreadId();
            // All stay alive until every one has its id, so ids cannot be reused.
            std::unique_lock lock(m);
            ++arrived;
            cv.notify_all();
            cv.wait(lock, [&] { return arrived == kThreads; });
            // wait returns with the lock held, and this write needs it: std::vector<bool> packs
            // its elements as bits, so unlocked writes to neighbouring elements would race.
            stable[i] = VORN::Threads::currentThreadId() == ids[i];
        });
    }
    for (auto& t : threads)
        t.join();

    std::set<uint32_t> distinct(ids.begin(), ids.end());
    distinct.insert(mine);
    // The six workers and the main thread were alive together, so seven different ids are
    // expected.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads + 1));
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(stable[i]) << i;
}

TEST(Threads, SleepLastsAtLeastTheGivenTime)
{
    const auto start = std::chrono::steady_clock::now();
    VORN::Threads::Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(LightweightMutex, ExcludesOtherThreads)
{
    VORN::LightweightMutex mutex;
    long counter = 0;  // deliberately not atomic: the mutex alone protects it
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<VORN::LightweightMutex> guard(mutex);
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Lost increments would leave less than 4 * 20000 = 80000.
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST(LightweightMutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
    VORN::LightweightMutex mutex;
    mutex.lock();
    // Starts as true, so the false below can only come from tryLock.
    bool gotIt = true;
    std::thread([&] { gotIt = mutex.tryLock(); }).join();
    EXPECT_FALSE(gotIt);
    mutex.unlock();

    std::thread([&] {
        gotIt = mutex.tryLock();
        if (gotIt)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(gotIt);
}

TEST(LightweightMutex, HolderMayLockAgain)
{
    VORN::LightweightMutex mutex;
    std::unique_lock<VORN::LightweightMutex> outer(mutex);
    // The hold count goes from 1 to 2 here and to 3 with lock(); the two unlocks bring it back to
    // the 1 that outer owns.
    ASSERT_TRUE(mutex.tryLock());
    mutex.lock();
    mutex.unlock();
    mutex.unlock();

    // Still held once: another thread cannot take it until the outer lock goes.
    bool gotIt = true;
    std::thread([&] { gotIt = mutex.tryLock(); }).join();
    EXPECT_FALSE(gotIt);
    outer.unlock();
    std::thread([&] {
        gotIt = mutex.tryLock();
        if (gotIt)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(gotIt);
}
