/*
 * Checks how a size and variant pick a slot, that threads racing for a slot share one build, and
 * that failed or slotless builds leave nothing behind. The builders return dummy handles, so
 * results are compared by pointer and builds counted by the tests themselves.
 */
#include "wallpart/WeightReduceShapeCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zel {
namespace {

// MoveableMesh is only pointed to here; an int keeps each handle's object alive.
std::shared_ptr<MoveableMesh> handle(int value)
{
    auto owner = std::make_shared<int>(value);
    // The aliasing constructor shares the int's ownership, so handles alive together have
    // different addresses and equal pointers mean the same build.
    return std::shared_ptr<MoveableMesh>(owner, reinterpret_cast<MoveableMesh*>(owner.get()));
}

TEST(WeightReduceShapeCache, SlotBySizeClassAndVariant)
{
    struct Case {
        int size, variant, slot;
    };
    // The valid rows fit five slots per size class plus the variant: 19 falls in class 2, so
    // variant 3 gives 2 * 5 + 3 = 13. Variants outside 1 to 4 give -1.
    const Case cases[] = {{24, 1, 1},  {100, 4, 4},  {23, 1, 6},  {20, 2, 7},  {19, 3, 13}, {16, 1, 11},
                          {15, 4, 19}, {12, 1, 16},  {11, 2, 22}, {8, 4, 24},  {7, 1, 26},  {-3, 4, 29},
                          {24, 0, -1}, {10, 5, -1}, {10, -1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(WeightReduceShapeCache::slotFor(c.size, c.variant), c.slot) << c.size << "/" << c.variant;
}

TEST(WeightReduceShapeCache, EachSlotBuiltOnceUnderConcurrentUse)
{
    WeightReduceShapeCache cache;
    std::atomic<int> builds[WeightReduceShapeCache::kSlotCount] = {};
    std::vector<std::shared_ptr<MoveableMesh>> seen(16 * 30);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            // Each thread writes only its own 30 entries of the result vector, so those writes
            // need no lock.
            for (int slot = 0; slot < WeightReduceShapeCache::kSlotCount; ++slot)
                seen[size_t(t * 30 + slot)] = cache.getOrBuild(slot, [&, slot] {
                    ++builds[slot];
                    // The pause keeps a build running long enough for other threads to ask for the
                    // same slot.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    return handle(slot);
                });
        });
    for (std::thread& t : threads)
        t.join();
    for (int slot = 0; slot < WeightReduceShapeCache::kSlotCount; ++slot) {
        EXPECT_EQ(builds[slot].load(), 1) << slot;
        for (int t = 1; t < 16; ++t)
            EXPECT_EQ(seen[size_t(t * 30 + slot)], seen[size_t(slot)]);
        EXPECT_EQ(cache.peek(slot), seen[size_t(slot)]);
    }
}

TEST(WeightReduceShapeCache, NoSlotBuildsEveryTimeAndAFailedBuildIsRetried)
{
    WeightReduceShapeCache cache;
    int builds = 0;
    auto build = [&builds] { return handle(++builds); };
    auto a = cache.getOrBuild(-1, build);
    auto b = cache.getOrBuild(-1, build);
    // Both handles are still held, so the second cannot reuse the first one's address.
    EXPECT_NE(a, b);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(cache.peek(-1));

    EXPECT_THROW(cache.getOrBuild(3, []() -> std::shared_ptr<MoveableMesh> { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // Neither the exception nor the null result fills slot 3, so the next call builds again.
    EXPECT_FALSE(cache.getOrBuild(3, [] { return std::shared_ptr<MoveableMesh>(); }));
    auto built = cache.getOrBuild(3, build);
    EXPECT_TRUE(built);
    // Another run of the builder would return a new handle, so equality shows the stored one came
    // back.
    EXPECT_EQ(cache.getOrBuild(3, build), built);
    EXPECT_EQ(&weightReduceShapeCache(), &weightReduceShapeCache());
}

}  // namespace
}  // namespace zel
