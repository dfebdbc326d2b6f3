// Pooled lists against std::vector, their first form: the same elements after random edits,
// copies, moves, self-assignments and swaps, with the pool open or not, for lists of none, one
// and many elements; lists made in a pool outlive the scope, each other and the thread.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/PooledList.h"

namespace zel {
namespace {

// A value whose copies and destructions can be watched.
struct Item {
    std::string text;
    int number = 0;
    bool operator==(const Item&) const = default;
};

Item randomItem(std::mt19937& random)
{
    // Long texts now and then, so the elements hold heap blocks of their own.
    return {std::string(size_t(random() % 3 == 0 ? 40 : random() % 5), char('a' + random() % 26)), int(random() % 1000)};
}

template <class List>
void randomEdit(List& list, std::vector<Item>& oracle, std::mt19937& random)
{
    switch (random() % 9) {
    case 0:
    case 1: {
        const Item v = randomItem(random);
        list.push_back(v);
        oracle.push_back(v);
        break;
    }
    case 2:
        if (!oracle.empty()) {
            const size_t at = random() % (oracle.size() + 1);
            const Item v = randomItem(random);
            list.insert(list.begin() + long(at), v);
            oracle.insert(oracle.begin() + long(at), v);
        }
        break;
    case 3:
        if (!oracle.empty()) {
            const size_t at = random() % oracle.size();
            list.erase(list.begin() + long(at));
            oracle.erase(oracle.begin() + long(at));
        }
        break;
    case 4: {
        const size_t n = random() % 70;
        list.resize(n);
        oracle.resize(n);
        break;
    }
    case 5:
        list.reserve(random() % 200);
        break;
    case 6:
        if (!oracle.empty()) {
            list.pop_back();
            oracle.pop_back();
        }
        break;
    case 7:
        list.shrink_to_fit();
        break;
    default:
        if (random() % 4 == 0) {
            list.clear();
            oracle.clear();
        }
        break;
    }
}

TEST(PooledList, EditsCopiesAndMovesKeepTheElementsOfAStdVector)
{
    std::mt19937 random(404);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<Item> oracleA, oracleB;
        // Lists kept past the scope: made in the pool, copied out, moved out.
        std::unique_ptr<PooledList<Item>> keptCopy, keptMove;
        std::vector<Item> keptCopyOracle, keptMoveOracle;
        {
            std::unique_ptr<ListPoolScope> scope;
            if (round % 3 != 0)
                scope = std::make_unique<ListPoolScope>();
            PooledList<Item> a, b;
            for (int step = 0, steps = int(random() % 40); step < steps; ++step) {
                randomEdit(a, oracleA, random);
                randomEdit(b, oracleB, random);
                ASSERT_EQ(a, oracleA);
                ASSERT_EQ(b, oracleB);
            }
            PooledList<Item> copy(a);
            ASSERT_EQ(copy, oracleA);
            copy = b;
            ASSERT_EQ(copy, oracleB);
            const PooledList<Item>& self = copy;
            copy = self;
            ASSERT_EQ(copy, oracleB);
            PooledList<Item> moved(std::move(copy));
            ASSERT_EQ(moved, oracleB);
            // A self-move does to the list what it does to a std::vector.
            std::vector<Item> selfMovedOracle = oracleB;
            std::vector<Item>& selfOracle = selfMovedOracle;
            selfMovedOracle = std::move(selfOracle);
            PooledList<Item>& selfMoved = moved;
            moved = std::move(selfMoved);
            ASSERT_EQ(moved, selfMovedOracle);
            moved = b;
            moved.swap(a);
            // moved holds a's elements, a holds b's.
            ASSERT_EQ(moved, oracleA);
            ASSERT_EQ(a, oracleB);
            ASSERT_EQ(PooledList<Item>(oracleB).toVector(), oracleB);
            keptCopy = std::make_unique<PooledList<Item>>(a);
            keptCopyOracle = oracleB;
            keptMove = std::make_unique<PooledList<Item>>(std::move(moved));
            keptMoveOracle = oracleA;
        }
        // The pool is gone; its lists live on and keep changing like any other.
        for (int step = 0; step < 10; ++step)
            randomEdit(*keptMove, keptMoveOracle, random);
        ASSERT_EQ(*keptMove, keptMoveOracle);
        keptMove.reset();
        ASSERT_EQ(*keptCopy, keptCopyOracle);
    }
}

TEST(PooledList, ListsOfOnePoolOutliveEachOtherAndAreFreedOnOtherThreads)
{
    std::vector<PooledList<Item>> lists;
    std::vector<std::vector<Item>> oracle;
    std::mt19937 random(77);
    {
        ListPoolScope scope;
        {
            // A nested scope uses the pool of the outer one.
            ListPoolScope inner;
            for (int i = 0; i < 3000; ++i) {
                PooledList<Item> list;
                std::vector<Item> want;
                for (int k = int(random() % 6); k > 0; --k) {
                    want.push_back(randomItem(random));
                    list.push_back(want.back());
                }
                lists.push_back(std::move(list));
                oracle.push_back(want);
            }
        }
        // A piece too large for the pool's chunks comes from the heap.
        PooledList<char> large(100000, 'x');
        EXPECT_EQ(large.size(), 100000u);
        EXPECT_EQ(large.back(), 'x');
    }
    // Every other list freed here, the rest on another thread, and the last one kept longest.
    PooledList<Item> last = std::move(lists.back());
    const std::vector<Item> lastWant = oracle.back();
    lists.pop_back();
    oracle.pop_back();
    for (size_t i = 0; i < lists.size(); i += 2) {
        ASSERT_EQ(lists[i], oracle[i]) << i;
        PooledList<Item>().swap(lists[i]);
    }
    std::thread other([&] {
        for (size_t i = 1; i < lists.size(); i += 2) {
            EXPECT_EQ(lists[i], oracle[i]) << i;
            PooledList<Item>().swap(lists[i]);
        }
    });
    other.join();
    EXPECT_EQ(last, lastWant);
}

TEST(PooledList, PoolsOfSeveralThreadsAtOnce)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<PooledList<int>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            ListPoolScope scope;
            for (int i = 0; i < 5000; ++i)
                made[size_t(t)].push_back(PooledList<int>(size_t(i % 7), t * 10000 + i));
        });
    for (auto& thread : threads)
        thread.join();
    // Each thread frees the lists another one made.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            auto& lists = made[size_t((t + 1) % kThreads)];
            for (size_t i = 0; i < lists.size(); ++i) {
                const int owner = (t + 1) % kThreads;
                EXPECT_EQ(lists[i], std::vector<int>(i % 7, owner * 10000 + int(i)));
            }
            lists.clear();
        });
    for (auto& thread : threads)
        thread.join();
}

}  // namespace
}  // namespace zel
