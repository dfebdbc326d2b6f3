#include <memory>
#include <string>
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
