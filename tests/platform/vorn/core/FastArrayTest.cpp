/*
 * Checks VORN::FastArray against std::vector and a small model of its capacities, and checks the
 * kept blocks that can serve as its storage. Short cases with fixed numbers cover growth, copying,
 * erasing and ownership. checkRandomSequences then mixes the changes for three element types, once
 * without a KeptArrayBlocks scope and once inside one. The tests that count kept blocks start
 * their own threads, since the count belongs to a thread and blocks left by other tests would
 * disturb it.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/FastArray.h"
#include "vorn/core/FastArrayBlocks.h"

namespace {

// Records the sizes of the blocks it hands out, so tests can see what the array asked for.
template <typename T>
struct RecordingAllocator {
    using value_type = T;
    // Static because the array is given the allocator as a type and the test holds no instance to
    // ask. Each element type has its own pointer, and null turns recording off.
    static inline std::vector<size_t>* requests = nullptr;

    // Has to be spelled out, since declaring the converting constructor below removes the implicit
    // default one.
    RecordingAllocator() = default;
    // Lets a container turn an allocator for one type into one for another. There is no state to
    // carry over.
    template <typename U>
    RecordingAllocator(const RecordingAllocator<U>&)
    {
    }
    // Notes n, a number of elements and not of bytes, before the memory is taken, so the list
    // shows the requests in order.
    T* allocate(size_t n)
    {
        if (requests)
            requests->push_back(n);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    // Any two are equal because none has state: a block taken through one may be released through
    // another.
    bool operator==(const RecordingAllocator&) const { return true; }
};

}  // namespace

// A full array grows to the larger of the count it needs and capacity + capacity / 2 + 1, in whole
// numbers. The eighth push finds 7 slots full and gets 7 + 3 + 1 = 11.
TEST(FastArray, GrowsByHalfPlusOneOrToWhatIsNeeded)
{
    VORN::FastArray<int> a;
    std::vector<size_t> capacities;
    for (int i = 0; i < 12; ++i) {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    // 0 -> 1 -> 2 -> 4 -> 7 -> 11 -> 17
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 7, 7, 7, 11, 11, 11, 11, 17}));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a[static_cast<size_t>(i)], i);

    VORN::FastArray<int> b;
    b.resize(3);
    b.resize(10, 5);  // needed 10 beats 3 + 1 + 1
    EXPECT_EQ(b.capacity(), 10u);
    // The argument counts elements beyond the present size: 11 are needed and 10 fit, so the array
    // grows while its size stays 10.
    b.reserveMore(1);  // 10 + 5 + 1
    EXPECT_EQ(b.capacity(), 16u);
    EXPECT_EQ(b.size(), 10u);
}

TEST(FastArray, ShrinkingKeepsCapacityAndLeadingElements)
{
    VORN::FastArray<int> a{1, 2, 3, 4, 5};
    const size_t capacity = a.capacity();
    a.resize(2);
    EXPECT_EQ(a.capacity(), capacity);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    // Grows again inside the old block, where 3 and 4 used to be; the fill value must replace
    // them.
    a.resize(4, 9);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 9, 9}));
}

TEST(FastArray, CopyHasCapacityEqualToCount)
{
    VORN::FastArray<int> a;
    for (int i = 0; i < 5; ++i)
        a.push_back(i);
    // Five pushes leave two slots spare, so the copy's capacity of 5 can only come from the count
    // and not from the source's capacity.
    ASSERT_EQ(a.capacity(), 7u);
    VORN::FastArray<int> copy(a);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy.capacity(), 5u);
    // A write to the copy must not reach the source, which shows that they do not share a block.
    copy[0] = 42;
    EXPECT_EQ(a[0], 0);

    VORN::FastArray<int> moved(std::move(copy));
    EXPECT_EQ(moved[0], 42);
    EXPECT_EQ(copy.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from state is defined
}

TEST(FastArray, InsertEraseKeepOrderAndOwnedElementsAreReleased)
{
    // The use count tells how many elements are alive: this pointer and four copies in the array
    // make 5. An element that was dropped but not destroyed would keep the count too high.
    auto tracked = std::make_shared<int>(7);
    {
        VORN::FastArray<std::shared_ptr<int>> a;
        for (int i = 0; i < 4; ++i)
            a.push_back(tracked);
        EXPECT_EQ(tracked.use_count(), 5);
        a.erase(a.begin() + 1);
        EXPECT_EQ(tracked.use_count(), 4);
        a.resize(1);
        EXPECT_EQ(tracked.use_count(), 2);
    }
    EXPECT_EQ(tracked.use_count(), 1);

    VORN::FastArray<std::string> s{"a", "c"};
    s.insert(s.begin() + 1, std::string("b"));
    const std::string more[] = {"x", "y"};
    s.insert(s.begin(), more, more + 2);
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()), (std::vector<std::string>{"x", "y", "a", "b", "c"}));
    s.erase(s.begin(), s.begin() + 2);
    // Fills the gap with the last element instead of moving the rest down, so a, b, c becomes c,
    // b.
    s.eraseUnordered(s.begin());
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()), (std::vector<std::string>{"c", "b"}));
}

TEST(FastArray, ErasingAnEmptyRangeLeavesTheElements)
{
    VORN::FastArray<std::string> s{"a text long enough to live on the heap", "b"};
    // Position 2 is the end, where an empty range is valid as well. For an empty range the source
    // and the target of the shift are the same place, and a string moved onto itself may lose its
    // text.
    for (size_t at : {size_t(0), size_t(1), size_t(2)}) {
        EXPECT_EQ(s.erase(s.begin() + at, s.begin() + at), s.begin() + at);
        EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()),
                  (std::vector<std::string>{"a text long enough to live on the heap", "b"}))
            << "at " << at;
    }
}

TEST(FastArray, PushingAnOwnElementWhileGrowingCopiesItFirst)
{
    VORN::FastArray<std::string> a{"a long enough text to live on the heap"};
    ASSERT_EQ(a.size(), a.capacity());
    // The argument refers into the block that this push replaces, because the array is full. It
    // must be copied before the old elements are moved away or the block is released.
    a.push_back(a[0]);
    EXPECT_EQ(a[1], a[0]);
}

TEST(FastArray, UsesTheGivenAllocator)
{
    std::vector<size_t> requests;
    // The array lives in the inner block, so it has finished with the allocator before recording
    // stops.
    RecordingAllocator<int>::requests = &requests;
    {
        VORN::FastArray<int, RecordingAllocator<int>> a;
        for (int i = 0; i < 5; ++i)
            a.push_back(i);
        EXPECT_EQ(a.back(), 4);
    }
    // The pointer is static and the list is local, so leaving it set would make a later array
    // write to a dead list.
    RecordingAllocator<int>::requests = nullptr;
    EXPECT_EQ(requests, (std::vector<size_t>{1, 2, 4, 7}));
}

namespace {

// Twelve bytes, as the engine's vectors.
struct Triple {
    float x, y, z;
    // Exact comparison is right here because the values are copied about and never computed anew.
    bool operator==(const Triple& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Different numbers give different values, so a lost, doubled or misplaced element shows up. The
// strings are too long for the string object itself and so own heap memory, which makes wrong
// copying or releasing matter.
template <typename T>
T makeValue(uint32_t n)
{
    if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(n);
    else if constexpr (std::is_same_v<T, Triple>)
        return Triple{float(n), float(n) + 0.5f, -float(n)};
    else
        return std::string("value number ") + std::to_string(n) + " long enough for the heap";
}

// The capacities the growth rule gives, kept beside a std::vector holding the same elements.
struct CapacityModel {
    size_t size = 0;
    size_t capacity = 0;
    // Expects size to be the count before the change and leaves the capacity alone if the extra
    // elements fit. With 4 of 4 slots used, one more gives 4 + 2 + 1 = 7, and nine more give 13
    // because the need is larger.
    void grow(size_t extra)
    {
        const size_t needed = size + extra;
        if (needed > capacity)
            capacity = std::max(needed, capacity + capacity / 2 + 1);
    }
};

// Random sequences of every change against std::vector's contents and the capacities the growth
// rule gives, for a small trivially copyable type, a 12-byte one and one with a heap part.
template <typename T>
void checkRandomSequences(uint32_t seed)
{
    // The standard fixes this generator's output, so the seed, round and step in a failure message
    // lead back to the same sequence.
    std::mt19937 rng(seed);
    uint32_t next = 0;
    for (int round = 0; round < 40; ++round) {
        VORN::FastArray<T> a;
        std::vector<T> expected;
        CapacityModel model;
        // A partner for copying, swapping and moving. It lives through the whole round with its
        // own expected contents and capacity.
        VORN::FastArray<T> other;
        std::vector<T> otherExpected;
        CapacityModel otherModel;
        for (int step = 0; step < 200; ++step) {
            const uint32_t op = rng() % 16;
            const size_t size = expected.size();
            switch (op) {
            case 0:
            case 1:
            case 2: {
                const T v = makeValue<T>(next++);
                model.grow(size == model.capacity ? 1 : 0);
                a.push_back(v);
                expected.push_back(v);
                break;
            }
            case 3: {
                model.grow(size == model.capacity ? 1 : 0);
                if constexpr (std::is_same_v<T, int>)
                    a.emplace_back(static_cast<int>(next));
                else
                    a.emplace_back(makeValue<T>(next));
                // The number advances here and not at the emplace above, so both containers
                // receive the same value.
                expected.push_back(makeValue<T>(next++));
                break;
            }
            case 4: {
                // Reaches both below and above the present size; a shrinking resize leaves the
                // capacity as it is.
                const size_t n = rng() % 40;
                const T v = makeValue<T>(next++);
                if (n > size)
                    model.grow(n - size);
                a.resize(n, v);
                expected.resize(n, v);
                break;
            }
            case 5: {
                const size_t n = rng() % 60;
                // A reserve gives exactly what is asked and skips the growth rule: from 7,
                // reserve(9) makes 9 and not 11.
                if (n > model.capacity)
                    model.capacity = n;
                a.reserve(n);
                break;
            }
            case 6: {
                const size_t n = rng() % 10;
                model.grow(n);
                a.reserveMore(n);
                break;
            }
            case 7: {
                // The position may equal the size, so inserting at the end is covered too.
                const size_t at = size ? rng() % (size + 1) : 0;
                const T v = makeValue<T>(next++);
                model.grow(size == model.capacity ? 1 : 0);
                a.insert(a.begin() + at, v);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), v);
                break;
            }
            case 8: {
                std::vector<T> more;
                // The count, 0 to 7, is drawn once in the loop's start, so an empty range is tried
                // as well.
                for (size_t i = rng() % 8; i > 0; --i)
                    more.push_back(makeValue<T>(next++));
                const size_t at = size ? rng() % (size + 1) : 0;
                // An empty array takes exactly the size of the range: with capacity 4, five
                // elements give 5, where the growth rule would give 7.
                if (size == 0 && model.capacity < more.size())
                    model.capacity = more.size();
                else
                    model.grow(more.size());
                a.insert(a.begin() + at, more.begin(), more.end());
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
                break;
            }
            case 9:
                if (size > 0) {
                    const size_t from = rng() % size;
                    // The end lies between from and size, both included, so empty ranges and whole
                    // tails occur.
                    const size_t to = from + rng() % (size - from + 1);
                    a.erase(a.begin() + from, a.begin() + to);
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                   expected.begin() + static_cast<std::ptrdiff_t>(to));
                }
                break;
            case 10:
                if (size > 0) {
                    const size_t at = rng() % size;
                    a.eraseUnordered(a.begin() + at);
                    // Mirrors eraseUnordered on the vector. When the last element is the one
                    // erased there is nothing to move, and the test avoids assigning it to itself.
                    if (at != size - 1)
                        expected[at] = expected.back();
                    expected.pop_back();
                }
                break;
            case 11:
                if (size > 0) {
                    a.pop_back();
                    expected.pop_back();
                }
                break;
            case 12: {
                // A copy holds exactly its elements; assigned over, the target takes its size.
                VORN::FastArray<T> copy(a);
                ASSERT_EQ(copy.capacity(), size);
                ASSERT_TRUE(std::equal(copy.begin(), copy.end(), expected.begin(), expected.end()));
                other = a;
                otherExpected = expected;
                // Spare room in the target is not kept: an empty source leaves it with capacity 0.
                otherModel = CapacityModel{size, size};
                break;
            }
            case 13: {
                a.swap(other);
                std::swap(expected, otherExpected);
                std::swap(model, otherModel);
                break;
            }
            case 14: {
                // Three moves that amount to a swap. The capacities travel with the contents, and
                // both assignments write to an array that has just been moved from.
                VORN::FastArray<T> moved(std::move(a));
                a = std::move(other);
                other = std::move(moved);
                std::swap(expected, otherExpected);
                std::swap(model, otherModel);
                break;
            }
            default:
                if (rng() % 2) {
                    a.clear();
                } else {
                    // Unlike clear, destroy also gives up the block, so the model's capacity falls
                    // to 0.
                    a.destroy();
                    model.capacity = 0;
                }
                expected.clear();
                break;
            }
            // Brings the model up to date after the change, since grow needs the old size during
            // it.
            model.size = expected.size();
            ASSERT_EQ(a.size(), expected.size()) << "seed " << seed << " round " << round << " step " << step << " change " << op;
            ASSERT_EQ(a.capacity(), model.capacity) << "seed " << seed << " round " << round << " step " << step << " change " << op;
            ASSERT_TRUE(std::equal(a.begin(), a.end(), expected.begin(), expected.end()))
                << "seed " << seed << " round " << round << " step " << step << " change " << op;
            // The partner is checked after each step too, so a change that reached it through a
            // shared block would be noticed.
            ASSERT_EQ(other.capacity(), otherModel.capacity);
            ASSERT_TRUE(std::equal(other.begin(), other.end(), otherExpected.begin(), otherExpected.end()));
        }
    }
}

}  // namespace

TEST(FastArray, RandomChangesMatchVectorContentsAndTheGrowthRule)
{
    for (uint32_t seed : {1u, 2u, 3u, 0x5eedu}) {
        checkRandomSequences<int>(seed);
        checkRandomSequences<Triple>(seed);
        checkRandomSequences<std::string>(seed);
    }
}

TEST(FastArray, RandomChangesMatchInsideAKeptBlocksScope)
{
    // The same sequences served by kept blocks: every block a class holds must serve any request
    // of its class, whatever array or element type freed it.
    VORN::KeptArrayBlocks kept;
    // The scope above outlives all these calls, so a block freed by an int array can come back to
    // hold triples or strings.
    for (uint32_t seed : {4u, 5u, 0xb10cu}) {
        checkRandomSequences<int>(seed);
        checkRandomSequences<Triple>(seed);
        checkRandomSequences<std::string>(seed);
    }
}

TEST(FastArrayBlocks, AClassIsTheAllocatorsOwnStepAndHoldsItsRequests)
{
    for (size_t bytes = 1; bytes <= VORN::kKeptBlockLargest; ++bytes) {
        const size_t size = VORN::keptBlockSize(bytes);
        ASSERT_GE(size, bytes);
        // A class size must map to itself, so that a block asked for by its full size stays in the
        // same class.
        ASSERT_EQ(VORN::keptBlockSize(size), size) << bytes;
        // The classes run 24, 40, 56 and so on, each 8 short of a multiple of 16.
        ASSERT_EQ((size + 8) % 16, 0u) << bytes;
        // At most 15 bytes go spare, as when 25 becomes 40. Below 24 bytes the smallest class
        // applies, so a request for 1 byte leaves 23 and needs the wider bound.
        ASSERT_LT(size - bytes, 16u + (bytes < 24 ? 24u : 0u)) << bytes;
    }
    EXPECT_EQ(VORN::keptBlockSize(1), 24u);
    EXPECT_EQ(VORN::keptBlockSize(24), 24u);
    EXPECT_EQ(VORN::keptBlockSize(25), 40u);
    EXPECT_EQ(VORN::keptBlockSize(256), 264u);
}

TEST(FastArrayBlocks, BlocksAreKeptOnlyByAThreadThatOpenedAScopeAndReusedOnlyInOne)
{
    if (!VORN::kKeptBlocksUsed)
        GTEST_SKIP() << "arrays take every block from the allocator under the memory checkers";
    // A fresh thread keeps nothing until it has opened a scope.
    std::thread([] {
        {
            VORN::FastArray<int> a(10, 1);
        }
        EXPECT_EQ(VORN::keptArrayBlockCount(), 0u);
        const int* inside = nullptr;
        {
            VORN::KeptArrayBlocks scope;
            VORN::FastArray<int> a(10, 1);
            // The address is kept for comparison and is not read through after the array is gone.
            // The array was declared after the scope, so it is destroyed first, while the scope is
            // still open.
            inside = a.data();
        }
        // Freed in the scope: kept, and handed out again for a request of the same class.
        EXPECT_EQ(VORN::keptArrayBlockCount(), 1u);
        {
            VORN::KeptArrayBlocks scope;
            VORN::FastArray<float> b(9, 2.0f);  // 36 bytes, the class of 40 as 10 ints are
            EXPECT_EQ(static_cast<const void*>(b.data()), static_cast<const void*>(inside));
            // A block that is handed out leaves the count until it is freed again.
            EXPECT_EQ(VORN::keptArrayBlockCount(), 0u);
            EXPECT_EQ(b[8], 2.0f);
        }
        // Outside a scope a kept block is not handed out, but a freed one is still kept.
        {
            VORN::FastArray<int> c(10, 3);
            EXPECT_EQ(VORN::keptArrayBlockCount(), 1u);
            EXPECT_NE(static_cast<const void*>(c.data()), static_cast<const void*>(inside));
        }
        // The array above took a new block, and freeing it adds to the one already kept, because
        // this thread has opened a scope before.
        EXPECT_EQ(VORN::keptArrayBlockCount(), 2u);
        // Larger blocks go to the allocator.
        {
            VORN::KeptArrayBlocks scope;
            // One element more than fits in the largest kept size, so the count below must not
            // change.
            VORN::FastArray<int> big(VORN::kKeptBlockLargest / sizeof(int) + 1, 0);
        }
        EXPECT_EQ(VORN::keptArrayBlockCount(), 2u);
    }).join();
}

TEST(FastArrayBlocks, AClassKeepsABoundedNumberAndAnArrayMovesToAnotherThread)
{
    if (!VORN::kKeptBlocksUsed)
        GTEST_SKIP() << "arrays take every block from the allocator under the memory checkers";
    std::thread([] {
        VORN::KeptArrayBlocks scope;
        {
            // All the arrays are alive together, which forces 20,000 separate blocks; arrays made
            // one after another could reuse a single block.
            std::vector<VORN::FastArray<char>> many(20000);
            for (auto& a : many)
                a.resize(200, 'x');
        }
        // 20,000 blocks of 200 bytes freed: at most 128 KiB of them kept.
        EXPECT_GT(VORN::keptArrayBlockCount(), 100u);
        // 200 bytes is itself a class, as 208 is 13 * 16, so the limit allows at most 655 blocks.
        EXPECT_LE(VORN::keptArrayBlockCount() * VORN::keptBlockSize(200), 128u * 1024u);
        // A kept block's array is freed on a thread that keeps nothing.
        auto moved = std::make_unique<VORN::FastArray<char>>(200, 'y');
        // The lambda owns the array, so the block passes to the new thread. It is mutable because
        // reset changes the captured pointer.
        std::thread([a = std::move(moved)]() mutable {
            EXPECT_EQ((*a)[199], 'y');
            // Frees the block here, before the count is read, instead of when the lambda is
            // destroyed. The scope open on the outer thread does not apply to this one, so nothing
            // is kept.
            a.reset();
            EXPECT_EQ(VORN::keptArrayBlockCount(), 0u);
        }).join();
    }).join();
}
