// A result kept from a group's bars by their change counts while another thread edits the bars:
// the counts are read before the result is computed, so an edit made during the computation
// leaves a key that no longer matches and the next ask computes afresh; once the edits stop the
// kept result equals a fresh one (run under ThreadSanitizer with the other threaded tests).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <algorithm>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The bars' lines and radii, each bar read under its lock.
std::vector<float> lockedBarsDigest(const std::vector<std::shared_ptr<RebarData>>& bars)
{
    std::vector<float> out;
    for (const auto& bar : bars) {
        std::lock_guard lock(bar->mutex);
        out.push_back(bar->radius);
        for (const SingleLine& line : bar->shape.lines)
            for (const auto& v : line.vertices) out.insert(out.end(), {v.x, v.y, v.z});
    }
    return out;
}

struct KeptBarsDigest {
    std::optional<uint64_t> key;
    std::vector<float> value;
    int computed = 0;

    const std::vector<float>& get(const RebarBatch& group, const std::vector<std::shared_ptr<RebarData>>& bars)
    {
        const uint64_t now = group.changeCount();  // before the computation
        if (key && *key == now) return value;
        value = lockedBarsDigest(bars);
        key = now;
        ++computed;
        return value;
    }
};

}  // namespace

TEST(BarChangeCountThreads, EditsDuringTheKeptComputationAreNeverLost)
{
    for (int round = 0; round < 20; ++round) {
        RebarBatch group;
        for (int i = 0; i < 40; ++i) {
            auto bar = group.addRebar(RebarKind::Plain);
            MultiLine m;
            m.addPoint(Vector3(float(i), 0, 0));
            m.addPoint(Vector3(float(i), 1, 0));
            bar->setShape(m);
        }
        const auto bars = group.copyRebarList(true);
        KeptBarsDigest kept;
        std::atomic<bool> editing{true};
        std::thread editor([&] {
            for (int k = 0; k < 400; ++k) {
                RebarData& bar = *bars[size_t(k * 7 + round) % bars.size()];
                std::lock_guard lock(bar.mutex);
                if (k % 3 == 0)
                    bar.assignRadius(bar.radius + 0.001f);
                else
                    bar.editShape().lines[0].vertices[1].y += 0.25f;
            }
            editing = false;
        });
        while (editing) kept.get(group, bars);
        editor.join();
        EXPECT_EQ(kept.get(group, bars), lockedBarsDigest(bars)) << "round " << round;
        EXPECT_GE(kept.computed, 1);
    }
}

// Threads drawing counts at once, some by editing bars of their own groups, some directly, in
// random amounts (runs of a thread's values end at different points on each thread): every value
// is drawn once in the whole program, none is 0, and each thread's values rise, as one shared
// counter taking each value in turn gives them.
TEST(BarChangeCountThreads, CountsDrawnOnSeveralThreadsAreUniqueAndRiseOnEachThread)
{
    constexpr int kThreads = 6;
    std::vector<std::vector<uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &drawn] {
            std::mt19937 rng(uint32_t(t) * 977 + 5);
            RebarBatch group;
            auto bar = group.addRebar(RebarKind::Plain);
            std::vector<uint64_t>& mine = drawn[size_t(t)];
            mine.push_back(group.changeCount());
            for (int step = 0; step < 600; ++step) {
                const int burst = int(rng() % 40);
                if (rng() % 2) {
                    for (int i = 0; i < burst; ++i) mine.push_back(nextChangeCount());
                } else {
                    for (int i = 0; i < burst; ++i) {
                        bar->assignRadius(0.001f * float(i + 1));
                        // A bar's edit raises the bar and its group with one value.
                        EXPECT_EQ(group.changeCount(), bar->changeCount());
                        mine.push_back(bar->changeCount());
                    }
                }
            }
        });
    for (auto& thread : threads) thread.join();
    std::vector<uint64_t> all;
    for (const auto& mine : drawn) {
        ASSERT_FALSE(mine.empty());
        for (size_t i = 1; i < mine.size(); ++i) ASSERT_GT(mine[i], mine[i - 1]) << "at " << i;
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_NE(all.front(), 0u);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a value drawn twice";
}

// A hooked bar rebuilt on one thread, now to the lines it has (count and lines kept), now to new
// ones, while another thread reads its lines under its lock and keeps a digest by the bar's
// count: the comparison of a rebuild and the lines' exchange race with no reader, and once the
// rebuilds stop the kept digest equals a fresh one.
TEST(BarChangeCountThreads, RebuildsToEqualLinesBesideReadersKeepResultsRight)
{
    for (int round = 0; round < 10; ++round) {
        RebarBatch group;
        auto bar = group.addRebar(RebarKind::Plain);
        MultiLine m;
        m.addPoints({Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0)});
        bar->setShape(m);
        bar->endPoints[0].type = 3;
        bar->rebuild();
        const std::vector<std::shared_ptr<RebarData>> bars{bar};
        std::optional<uint64_t> key;
        std::vector<float> kept;
        int keptRebuilds = 0;
        std::atomic<bool> rebuilding{true};
        std::thread rebuilder([&] {
            for (int k = 0; k < 300; ++k) {
                if (k % 5 == round % 5) bar->endPoints[1].type = bar->endPoints[1].type == 3 ? 1 : 3;
                const uint64_t before = bar->changeCount();
                bar->rebuild();
                keptRebuilds += bar->changeCount() == before ? 1 : 0;
            }
            rebuilding = false;
        });
        while (rebuilding) {
            const uint64_t now = bar->changeCount();  // before the lines are read
            if (!key || *key != now) {
                kept = lockedBarsDigest(bars);
                key = now;
            }
        }
        rebuilder.join();
        if (!key || *key != bar->changeCount()) kept = lockedBarsDigest(bars);
        EXPECT_EQ(kept, lockedBarsDigest(bars)) << "round " << round;
        EXPECT_GT(keptRebuilds, 0);
    }
}
