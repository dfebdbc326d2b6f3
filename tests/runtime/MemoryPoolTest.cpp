/*
 * Exercises the pool's buddy allocation: rounding a request to a power-of-two block, splitting an
 * arena, merging on release, rejecting pointers it did not hand out, and use from several threads.
 * Many tests allocate, release everything and end in expectAllFree, which compares the free counts
 * read through freeCounts with those of an unsplit arena, so a lost or unmerged block shows up as
 * a wrong count. The last tests cover the pool singletons and the standard allocator that finds
 * its pool through them.
 */
#include "runtime/MemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace zel;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Entry n of the result counts the free blocks of 2^n bytes. The orders are read one after
// another, so call it while no other thread uses the arena; a split or merge in between would give
// counts that do not belong together.
std::vector<size_t> freeCounts(PoolArena& arena)
{
    std::vector<size_t> counts;
    for (int order = 0; order <= arena.topOrder(); ++order)
        counts.push_back(arena.freeBlockCount(order));
    return counts;
}

// Every arena back to its single top-order block.
void expectAllFree(MemoryPool_Base& pool)
{
    for (size_t i = 0; i < pool.arenaCount(); ++i) {
        PoolArena& arena = *pool.arena(i);
        // Orders start at 0, so an arena with top order 23 needs 24 entries. Any split block left
        // unmerged leaves a 1 at a lower order and takes it from the last entry.
        std::vector<size_t> whole(arena.topOrder() + 1, 0);
        whole.back() = 1;
        EXPECT_EQ(freeCounts(arena), whole) << "arena " << i;
    }
}

}  // namespace

// A block is strictly larger than its request, never equal to it: 15 bytes fit a 16-byte block,
// but 16 bytes already take 32 and 4096 take 8192. No block is smaller than 16 bytes, so 1 and 8
// share that size.
TEST(MemoryPoolTest, RequestsGetThePowerOfTwoBlockAboveThem)
{
    struct Case {
        uint64_t size;
        uint64_t block;
    };
    const Case cases[] = {{1, 16}, {8, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 64}, {100, 128}, {4096, 8192}};
    MemoryPool_Base pool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* block = pool.allocate(c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(MemoryPool_Base::blockSize(block), c.block);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // For a power of two the count of trailing zero bits is its exponent, so a request of 100
        // with its 128-byte block must give order 7.
        EXPECT_EQ(PoolArena::orderFor(c.size), static_cast<int>(__builtin_ctzll(c.block)));
    }
}

// The limit itself is already too large, and the highest 64-bit value must not wrap round to a
// small size while it is rounded up.
TEST(MemoryPoolTest, ZeroAndOversizedRequestsGetNothing)
{
    MemoryPool_Base pool;
    EXPECT_EQ(pool.allocate(0), nullptr);
    EXPECT_EQ(pool.allocate(MemoryPool_Base::kMaxRequest), nullptr);
    EXPECT_EQ(pool.allocate(~uint64_t{0}), nullptr);
    // The refused requests must not have created an arena on the way.
    EXPECT_EQ(pool.arenaCount(), 0u);
}

TEST(MemoryPoolTest, FirstBlockSplitsOneEightMiBArenaAndMergesBack)
{
    MemoryPool_Base pool;
    void* block = pool.allocate(15);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(pool.arenaCount(), 1u);
    PoolArena& arena = *pool.arena(0);
    EXPECT_EQ(arena.size(), 8 * kMiB);
    EXPECT_EQ(arena.topOrder(), 23);
    // 24 heads and the spare word take 200 bytes; the block area starts 16-byte aligned after them.
    EXPECT_EQ(arena.bufferSize(), 8 * kMiB + 208);
    EXPECT_EQ(block, arena.begin());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(arena.begin()) % 16, 0u);

    // Getting from order 23 down to the 16-byte block of order 4 takes 19 halvings, and each
    // leaves its upper half free. That gives one free block at every order from 4 to 22 and none
    // at 23; together with the 16 bytes in use they make up the 8 MiB.
    std::vector<size_t> expected(24, 0);
    for (int order = 4; order <= 22; ++order)
        expected[order] = 1;
    EXPECT_EQ(freeCounts(arena), expected);

    pool.deallocate(block);
    expectAllFree(pool);
}

TEST(MemoryPoolTest, FreshBlocksAreZeroFilled)
{
    MemoryPool_Base pool;
    auto* block = static_cast<uint8_t*>(pool.allocate(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + 1000, [](uint8_t b) { return b == 0; }));
}

TEST(MemoryPoolTest, LargeRequestsMakeSixteenMiBArenasSortedAfterSmallerOnes)
{
    // Since a block must exceed its request, exactly 8 MiB needs a 16 MiB block and thus an arena
    // of that size. The 9 MiB request needs the same, finds the first such arena full and gets a
    // second one, placed after its equal.
    MemoryPool_Base pool;
    void* small = pool.allocate(16);
    void* exact = pool.allocate(8 * kMiB);
    void* larger = pool.allocate(9 * kMiB);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(larger, nullptr);
    // A request of 4 MiB fits neither the used 8 MiB arena nor the full 16 MiB ones: a new
    // 8 MiB arena goes in after the first 8 MiB one and before the 16 MiB ones.
    void* half = pool.allocate(4 * kMiB);
    ASSERT_NE(half, nullptr);
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < pool.arenaCount(); ++i)
        sizes.push_back(pool.arena(i)->size());
    EXPECT_EQ(sizes, (std::vector<uint64_t>{8 * kMiB, 8 * kMiB, 16 * kMiB, 16 * kMiB}));
    EXPECT_TRUE(pool.arena(2)->contains(exact));
    EXPECT_TRUE(pool.arena(3)->contains(larger));
    EXPECT_TRUE(pool.arena(1)->contains(half));
    EXPECT_EQ(MemoryPool_Base::blockSize(exact), 16 * kMiB);

    // Freed, a 16 MiB arena serves the next large request itself.
    pool.deallocate(exact);
    // Rounding gives 9 MiB the same 16 MiB block that the 8 MiB request had, so the freed arena
    // fits and the address comes back unchanged, with no fifth arena.
    void* again = pool.allocate(9 * kMiB);
    EXPECT_EQ(again, exact);
    EXPECT_EQ(pool.arenaCount(), 4u);
    for (void* block : {small, again, larger, half})
        pool.deallocate(block);
    expectAllFree(pool);
}

// Releasing a block has to look for a free buddy on both sides. The lower half finds its buddy
// above it, the upper half below it, so both orders of release are tried.
TEST(MemoryPoolTest, BuddiesMergeInEitherOrder)
{
    for (bool lowerFirst : {true, false}) {
        SCOPED_TRACE(lowerFirst);
        MemoryPool_Base pool;
        void* lower = pool.allocate(10);
        void* upper = pool.allocate(10);
        // Ten bytes take a 16-byte block, and the second request gets the free buddy left by the
        // first one's split, directly above it.
        ASSERT_EQ(static_cast<uint8_t*>(upper) - static_cast<uint8_t*>(lower), 16);
        pool.deallocate(lowerFirst ? lower : upper);
        // The buddy is still in use, so the released block has to wait unmerged in the list of
        // order 4.
        EXPECT_EQ(pool.arena(0)->freeBlockCount(4), 1u);
        pool.deallocate(lowerFirst ? upper : lower);
        expectAllFree(pool);
    }
}

TEST(MemoryPoolTest, ForeignAndNullPointersAreIgnored)
{
    MemoryPool_Base pool;
    void* block = pool.allocate(64);
    ASSERT_NE(block, nullptr);
    const auto before = freeCounts(*pool.arena(0));
    auto heap = std::make_unique<uint8_t[]>(64);
    pool.deallocate(nullptr);
    pool.deallocate(heap.get() + 16);
    // Inside the arena but not the start of a block handed out.
    pool.deallocate(static_cast<uint8_t*>(block) + 16);
    // Unchanged counts show that none of the three calls released anything. The real release below
    // then still finds its block intact.
    EXPECT_EQ(freeCounts(*pool.arena(0)), before);
    pool.deallocate(block);
    expectAllFree(pool);
}

// Each held block is filled with a pattern over its requested size and checked before release, so
// an overlap with a later block, or bookkeeping written into memory in use, shows up as a changed
// byte. The fixed seed repeats the same sequence on each run.
TEST(MemoryPoolTest, BlocksNeverOverlapAndAllMergeBack)
{
    MemoryPool_Base pool;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> sizeOf(1, 70000);
    struct Held {
        uint8_t* block;
        uint32_t size;
        uint8_t fill;
    };
    std::vector<Held> held;
    for (int round = 0; round < 4000; ++round) {
        // Once blocks are held, about one round in three releases a random one, so holes of many
        // sizes form while the total keeps growing.
        if (!held.empty() && random() % 3 == 0) {
            const size_t index = random() % held.size();
            const Held h = held[index];
            ASSERT_TRUE(std::all_of(h.block, h.block + h.size, [&](uint8_t b) { return b == h.fill; }));
            pool.deallocate(h.block);
            held.erase(held.begin() + static_cast<long>(index));
            continue;
        }
        const auto size = static_cast<uint32_t>(sizeOf(random));
        auto* block = static_cast<uint8_t*>(pool.allocate(size));
        ASSERT_NE(block, nullptr);
        ASSERT_GT(MemoryPool_Base::blockSize(block), size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // Setting the lowest bit keeps the pattern from being zero, which fresh memory would also
        // show. Rounds 2 and 3 share the value 3, and values repeat after 256 rounds.
        const auto fill = static_cast<uint8_t>(round | 1);
        std::memset(block, fill, size);
        held.push_back({block, size, fill});
    }
    for (const Held& h : held) {
        ASSERT_TRUE(std::all_of(h.block, h.block + h.size, [&](uint8_t b) { return b == h.fill; }));
        pool.deallocate(h.block);
    }
    expectAllFree(pool);
}

TEST(MemoryPoolTest, ThreadsAllocateAndFreeConcurrently)
{
    MemoryPool_Base pool;
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    // The workers count their failures here and the test's own thread checks the total after the
    // joins. A null block is counted as well as a changed byte.
    std::atomic<int> corrupt{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<std::pair<uint8_t*, uint32_t>> held;
            // One value per thread, 0x10 to 0x13, so a block given to two threads at once is
            // noticed when its first owner checks it.
            const auto fill = static_cast<uint8_t>(0x10 + t);
            for (int i = 0; i < 3000; ++i) {
                const uint32_t size = 1 + random() % 3000;
                auto* block = static_cast<uint8_t*>(pool.allocate(size));
                if (!block) {
                    corrupt.fetch_add(1);
                    continue;
                }
                std::memset(block, fill, size);
                held.emplace_back(block, size);
                // Above 64 held blocks a release is certain, otherwise it happens about every
                // second time. This bounds the memory in use and keeps splits and merges of
                // different threads mixed.
                if (held.size() > 64 || random() % 2) {
                    const size_t index = random() % held.size();
                    auto [b, s] = held[index];
                    if (!std::all_of(b, b + s, [&](uint8_t v) { return v == fill; }))
                        corrupt.fetch_add(1);
                    pool.deallocate(b);
                    held.erase(held.begin() + static_cast<long>(index));
                }
            }
            for (auto [b, s] : held)
                pool.deallocate(b);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(corrupt.load(), 0);
    expectAllFree(pool);
}

// Each pool type has its own singleton pointer, set while an instance lives and null before and
// after. Memory taken from one pool must not lie in another's arena.
TEST(MemoryPoolTest, PoolSingletonsAreSeparate)
{
    EXPECT_EQ(MemoryPool_Default::getSingletonPtr(), nullptr);
    {
        MemoryPool_Default general;
        MemoryPool_CollsionData collision;
        MemoryPool_RenderData render;
        EXPECT_EQ(MemoryPool_Default::getSingletonPtr(), &general);
        EXPECT_EQ(MemoryPool_CollsionData::getSingletonPtr(), &collision);
        EXPECT_EQ(MemoryPool_RenderData::getSingletonPtr(), &render);
        void* a = general.allocate(32);
        void* b = render.allocate(32);
        EXPECT_FALSE(render.arena(0)->contains(a));
        EXPECT_FALSE(general.arena(0)->contains(b));
        // Constructing a pool makes no arena; the first request does, and this pool got none.
        EXPECT_EQ(collision.arenaCount(), 0u);
    }
    EXPECT_EQ(MemoryPool_Default::getSingletonPtr(), nullptr);
    EXPECT_EQ(MemoryPool_RenderData::getSingletonPtr(), nullptr);
}

TEST(MemoryPoolTest, AllocatorServesStandardContainers)
{
    MemoryPool_RenderData render;
    {
        // The allocator is given no pool object and reaches the pool through its type. The inner
        // scope ends before the final check because the containers must return their memory first,
        // and while the pool still exists.
        std::vector<double, Allocator<double, MemoryPool_RenderData>> values;
        for (int i = 0; i < 10000; ++i)
            values.push_back(i * 0.5);
        EXPECT_TRUE(render.arena(0)->contains(values.data()));
        EXPECT_EQ(values[9999], 4999.5);

        // The map asks for tree nodes, not pairs, so this also covers rebinding the allocator to
        // another element type.
        std::map<int, int, std::less<int>, Allocator<std::pair<const int, int>, MemoryPool_RenderData>> map;
        for (int i = 0; i < 500; ++i)
            map[i] = i * i;
        EXPECT_EQ(map.at(499), 499 * 499);

        auto shared = std::allocate_shared<int>(Allocator<int, MemoryPool_RenderData>(), 42);
        EXPECT_EQ(*shared, 42);
    }
    expectAllFree(render);
}

// The pool is looked up at each allocation, not when the allocator is made: the same object throws
// without a pool and works once one exists.
TEST(MemoryPoolTest, AllocatorWithoutItsPoolThrows)
{
    Allocator<int, MemoryPool_CollsionData> allocator;
    EXPECT_THROW(allocator.allocate(4), std::bad_alloc);
    MemoryPool_CollsionData collision;
    // The argument counts elements, so the division brings the request in bytes to the pool's
    // limit. The pool's null result has to become an exception, as containers do not check for
    // null.
    EXPECT_THROW(allocator.allocate(MemoryPool_Base::kMaxRequest / sizeof(int)), std::bad_alloc);
    int* ok = allocator.allocate(4);
    EXPECT_NE(ok, nullptr);
    allocator.deallocate(ok, 4);
}
