#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/FastArray.h"

namespace {

// Records the sizes of the blocks it hands out, so tests can see what the array asked for.
template <typename T>
struct RecordingAllocator {
    using value_type = T;
    static inline std::vector<size_t>* requests = nullptr;

    RecordingAllocator() = default;
    template <typename U>
    RecordingAllocator(const RecordingAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        if (requests)
            requests->push_back(n);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    bool operator==(const RecordingAllocator&) const { return true; }
};

}  // namespace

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
    a.resize(4, 9);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 9, 9}));
}

TEST(FastArray, CopyHasCapacityEqualToCount)
{
    VORN::FastArray<int> a;
    for (int i = 0; i < 5; ++i)
        a.push_back(i);
    ASSERT_EQ(a.capacity(), 7u);
    VORN::FastArray<int> copy(a);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy.capacity(), 5u);
    copy[0] = 42;
    EXPECT_EQ(a[0], 0);

    VORN::FastArray<int> moved(std::move(copy));
    EXPECT_EQ(moved[0], 42);
    EXPECT_EQ(copy.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from state is defined
}

TEST(FastArray, InsertEraseKeepOrderAndOwnedElementsAreReleased)
{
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
    s.eraseUnordered(s.begin());
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()), (std::vector<std::string>{"c", "b"}));
}

TEST(FastArray, PushingAnOwnElementWhileGrowingCopiesItFirst)
{
    VORN::FastArray<std::string> a{"a long enough text to live on the heap"};
    ASSERT_EQ(a.size(), a.capacity());
    a.push_back(a[0]);
    EXPECT_EQ(a[1], a[0]);
}

TEST(FastArray, UsesTheGivenAllocator)
{
    std::vector<size_t> requests;
    RecordingAllocator<int>::requests = &requests;
    {
        VORN::FastArray<int, RecordingAllocator<int>> a;
        for (int i = 0; i < 5; ++i)
            a.push_back(i);
        EXPECT_EQ(a.back(), 4);
    }
    RecordingAllocator<int>::requests = nullptr;
    EXPECT_EQ(requests, (std::vector<size_t>{1, 2, 4, 7}));
}

namespace {

// Twelve bytes, as a point of three floats.
struct Point {
    float x = 0, y = 0, z = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y && z == o.z; }
};

template <typename T>
T valueFor(int v)
{
    if constexpr (std::is_same_v<T, std::string>)
        return std::string(static_cast<size_t>(v % 40), char('a' + v % 26));  // short and heap texts
    else if constexpr (std::is_same_v<T, Point>)
        return Point{float(v), float(-v), 0.5f};
    else
        return T(v);
}

// Random appends, resizes, reserves, inserts, erasures, copies, moves, clears and drops on a few
// arrays, mirrored on vectors; the arrays must hold what the vectors hold, with the capacities
// the growth rule gives, whether the room comes from kept blocks or from the allocator. The
// sizes cross the largest kept block.
template <typename T>
void runArrays(unsigned seed, std::vector<std::vector<size_t>>& capacities)
{
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<VORN::FastArray<T>> arrays(4);
    std::vector<std::vector<T>> model(4);
    for (int step = 0; step < 3000; ++step) {
        const size_t a = pick(arrays.size()), b = pick(arrays.size());
        VORN::FastArray<T>& x = arrays[a];
        std::vector<T>& mx = model[a];
        const int v = static_cast<int>(pick(1000));
        switch (pick(11)) {
        case 0:
        case 1:
        case 2:
            x.push_back(valueFor<T>(v));
            mx.push_back(valueFor<T>(v));
            break;
        case 3: {
            const size_t n = pick(pick(8) == 0 ? 200 : 40);
            x.resize(n, valueFor<T>(v));
            mx.resize(n, valueFor<T>(v));
            break;
        }
        case 4:
            x.reserve(pick(160));
            break;
        case 5:
            if (!mx.empty()) {
                const size_t at = pick(mx.size());
                x.erase(x.begin() + static_cast<std::ptrdiff_t>(at));
                mx.erase(mx.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        case 6: {
            const size_t at = pick(mx.size() + 1);
            x.insert(x.begin() + static_cast<std::ptrdiff_t>(at), valueFor<T>(v));
            mx.insert(mx.begin() + static_cast<std::ptrdiff_t>(at), valueFor<T>(v));
            break;
        }
        case 7:
            arrays[b] = x;  // copy (a copy of itself changes nothing)
            model[b] = mx;
            break;
        case 8:
            if (a != b) {
                arrays[b] = std::move(x);
                model[b] = std::move(mx);
                x = VORN::FastArray<T>();
                mx.clear();
            }
            break;
        case 9:
            x.clear();
            mx.clear();
            break;
        default:
            x.destroy();
            mx.clear();
            break;
        }
        for (size_t i = 0; i < arrays.size(); ++i) {
            ASSERT_EQ(arrays[i].size(), model[i].size()) << seed << ' ' << step;
            ASSERT_TRUE(std::equal(arrays[i].begin(), arrays[i].end(), model[i].begin())) << seed << ' ' << step;
        }
        std::vector<size_t> c;
        for (const auto& arr : arrays)
            c.push_back(arr.capacity());
        capacities.push_back(std::move(c));
    }
}

template <typename T>
void expectKeptBlocksChangeNothing()
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::vector<std::vector<size_t>> plain, kept;
        VORN::setFastArrayBlockReuse(false);
        runArrays<T>(seed, plain);
        VORN::setFastArrayBlockReuse(true);
        runArrays<T>(seed, kept);
        EXPECT_EQ(plain, kept) << seed;
    }
}

}  // namespace

TEST(FastArrayKeptBlocks, ArraysHoldAndGrowAsWithPlainAllocation)
{
    expectKeptBlocksChangeNothing<int>();
    expectKeptBlocksChangeNothing<Point>();
    expectKeptBlocksChangeNothing<std::string>();
    expectKeptBlocksChangeNothing<double>();
}

TEST(FastArrayKeptBlocks, ArraysLetGoOnOtherThreadsAndThreadsThatEnd)
{
    // Arrays made on workers are dropped here and the other way round; the workers end with
    // blocks kept, and blocks made under one setting are let go under the other.
    std::vector<VORN::FastArray<int>> made(64);
    for (int round = 0; round < 6; ++round) {
        VORN::setFastArrayBlockReuse(round % 3 != 2);
        std::thread worker([&] {
            std::vector<VORN::FastArray<int>> own(32);
            for (size_t i = 0; i < made.size(); ++i)
                for (int v = 0; v < static_cast<int>(i % 50); ++v)
                    made[i].push_back(v);
            for (size_t i = 0; i < own.size(); ++i)
                own[i].resize(i * 3, 7);
            own.clear();  // kept by the worker, which ends next
        });
        worker.join();
        for (size_t i = 0; i < made.size(); ++i) {
            ASSERT_EQ(made[i].size(), i % 50);
            for (size_t v = 0; v < made[i].size(); ++v)
                ASSERT_EQ(made[i][v], static_cast<int>(v));
        }
        made.assign(64, VORN::FastArray<int>());  // dropped here, made there
    }
    VORN::setFastArrayBlockReuse(true);
}

TEST(FastArrayKeptBlocks, ADroppedBlockServesTheNextArrayOfItsSize)
{
    VORN::setFastArrayBlockReuse(true);
    const int* first = nullptr;
    {
        VORN::FastArray<int> a(11, 1);  // 44 bytes
        first = a.data();
    }
    VORN::FastArray<int> b(12, 2);  // 48 bytes: the same class of block
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(b.capacity(), 12u);
    EXPECT_EQ(std::count(b.begin(), b.end(), 2), 12);
    // Past the largest kept block the allocator is asked, as before.
    VORN::FastArray<int> big(1000, 3);
    EXPECT_EQ(big.capacity(), 1000u);
}
