// The mark that sets all four dirty bytes of an object: it leaves the bytes as the former
// sequentially consistent assignment did, and a worker's writes before a mark are seen by a
// thread that finds the mark. Meant to run under ThreadSanitizer, which reports the data
// handed over below as a race when a mark's store does not release it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "model/DirtyBytesMarks.h"

using namespace zel;

namespace {

TEST(DirtyBytesMarks, RandomClearsAndMarksLeaveTheBytesAsTheOrderedForm)
{
    std::mt19937 random(7151);
    std::uniform_int_distribution<int> op(0, 5), byte(0, 3);
    DirtyBytes fast, ordered;
    for (int step = 0; step < 20000; ++step) {
        const int o = op(random);
        if (o == 0) {
            setAllDirtyBytes(fast);
            setAllDirtyBytesOrdered(ordered);
        } else if (o == 1) {
            const std::array<uint8_t, 4> v{uint8_t(byte(random) & 1), uint8_t(byte(random) & 1),
                                           uint8_t(byte(random) & 1), uint8_t(byte(random) & 1)};
            fast = v;
            ordered = v;
        } else {
            const int i = byte(random);
            fast[size_t(i)] = 0;
            ordered[size_t(i)] = 0;
        }
        ASSERT_EQ(fast.values(), ordered.values()) << "step " << step;
    }
    setAllDirtyBytes(fast);
    EXPECT_TRUE(fast == (std::array<uint8_t, 4>{1, 1, 1, 1}));
}

// Workers fill their records and then mark them; the reader takes a record once it sees any of
// its bytes set and reads the plain data the worker wrote before the mark.
TEST(DirtyBytesMarksThreads, ReaderThatSeesAMarkSeesTheWritesBeforeIt)
{
    constexpr int kWorkers = 4, kRecords = 400;
    struct Record {
        std::vector<int> data;  // plain, written only before the mark
        DirtyBytes flags;
    };
    std::vector<std::vector<Record>> records(kWorkers);
    for (auto& list : records) {
        list = std::vector<Record>(kRecords);
        for (auto& r : list)
            r.flags = {0, 0, 0, 0};
    }
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&records, w] {
            for (int i = 0; i < kRecords; ++i) {
                Record& r = records[size_t(w)][size_t(i)];
                r.data.assign(size_t(8 + i % 5), w * 100000 + i);
                setAllDirtyBytes(r.flags);
            }
        });
    long checked = 0;
    for (int w = 0; w < kWorkers; ++w)
        for (int i = 0; i < kRecords; ++i) {
            Record& r = records[size_t(w)][size_t(i)];
            const size_t b = size_t((w + i) % 4);
            while (!r.flags[b].load(std::memory_order_acquire))
                std::this_thread::yield();
            ASSERT_EQ(r.data.size(), size_t(8 + i % 5));
            for (const int v : r.data)
                ASSERT_EQ(v, w * 100000 + i);
            ++checked;
        }
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(checked, long(kWorkers) * kRecords);
}

}  // namespace
