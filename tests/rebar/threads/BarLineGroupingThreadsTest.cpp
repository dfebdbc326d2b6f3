// The grouping of bar lines (each line signed and looked up as it is read) reads the bars in
// place under each bar's lock, while other threads turn the bars' shapes over to their base
// lines and back: every grouping holds every line once, of the one shape or the other. And the
// shape numbering of an export, its bars read and its lines numbered on the program's workers,
// and its truss summary, the truss bars measured ahead on threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "export/BarShapeSketches.h"
#include "model/ObjectFactory.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using VORN::Vector3;

SingleLine straight(float length, float bend)
{
    SingleLine line;
    line.vertices.emplace_back(Vector3(0, 0, 0));
    line.vertices.emplace_back(Vector3(length, 0, 0));
    if (bend > 0)
        line.vertices.emplace_back(Vector3(length, bend, 0));
    return line;
}

TEST(BarLineGroupingThreads, EveryLineGroupedOnceWhileShapesTurnOver)
{
    // The runs go to the program's worker pool (on the heap: see the thread tests' support).
    const auto pool = std::make_unique<ThreadPool>(8);
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    size_t lines = 0;
    for (int b = 0; b < 120; ++b) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(0.004f);
        // One or two lines, as many in the base lines: a turned shape has as many lines.
        for (int k = 0; k <= b % 2; ++k) {
            bar->editShape().lines.push_back(straight(1.0f + 0.05f * float(b % 7), 0));
            bar->editBaseLines().push_back(straight(0.9f + 0.05f * float(b % 5), 0.1f));
            ++lines;
        }
        bars.push_back(bar);
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> turners;
    for (int t = 0; t < 2; ++t)
        turners.emplace_back([&, t] {
            while (!stop.load())
                for (size_t b = size_t(t); b < bars.size(); b += 2)
                    bars[b]->swapBaseShape();
        });
    for (int round = 0; round < 200; ++round) {
        size_t grouped = 0;
        for (const auto& g : collectRebarLineRecords(bars, nullptr, false, 0))
            grouped += g.size();
        EXPECT_EQ(grouped, lines) << round;
        size_t indexed = 0;
        for (const auto& g : collectRebarLineIndexGroups(bars, nullptr, true, 0))
            indexed += g.size();
        EXPECT_EQ(indexed, lines) << round;
    }
    stop = true;
    for (auto& t : turners)
        t.join();
}

// Bars of a few shapes, several lines to some, read and numbered on four threads in runs of a few
// dozen lines: the numbers and groups of numbering them on the calling thread.
TEST(BarLineGroupingThreads, NumberingOnThreadsGivesTheNumbersOfOneThread)
{
    // The runs go to the program's worker pool (on the heap: see the thread tests' support).
    const auto pool = std::make_unique<ThreadPool>(8);
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int b = 0; b < 3000; ++b) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(b % 3 == 0 ? 0.004f : 0.005f);
        for (int k = 0; k <= b % 3; ++k)
            bar->editShape().lines.push_back(straight(1.0f + 0.05f * float((b * 7 + k) % 11), k == 1 ? 0.2f : 0.0f));
        bar->assignRemoved(b % 17 == 0);
        bars.push_back(bar);
    }
    auto numbers = [&] {
        std::vector<int32_t> out;
        for (const auto& bar : bars)
            for (const SingleLine& line : bar->shape.lines)
                out.push_back(line.sketchId);
        return out;
    };
    BarLineGroups alone;
    const int32_t endAlone = numberBarShapes(bars, alone, 5, 1, 1 << 20);
    const std::vector<int32_t> expected = numbers();
    for (const auto& bar : bars)
        for (SingleLine& line : bar->editShape().lines)
            line.sketchId = -1;
    BarLineGroups threaded;
    EXPECT_EQ(numberBarShapes(bars, threaded, 5, 4, 48), endAlone);
    EXPECT_EQ(threaded, alone);
    EXPECT_EQ(numbers(), expected);
}

// The same list numbered on four threads in runs of a few dozen lines with its signed lines kept
// between numberings, bars edited between them: the numbers and groups of numbering the list
// afresh on the calling thread.
TEST(BarLineGroupingThreads, NumberingOnThreadsWithKeptSignaturesGivesTheNumbersOfOneThread)
{
    const auto pool = std::make_unique<ThreadPool>(8);
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int b = 0; b < 3000; ++b) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(b % 3 == 0 ? 0.004f : 0.005f);
        for (int k = 0; k <= (b % 13 == 0 ? 1 : 0); ++k)
            bar->editShape().lines.push_back(straight(1.0f + 0.05f * float((b * 7 + k) % 11), b % 5 == 0 ? 0.2f : 0.0f));
        bars.push_back(bar);
    }
    auto numbers = [&] {
        std::vector<int32_t> out;
        for (const auto& bar : bars)
            for (const SingleLine& line : bar->shape.lines)
                out.push_back(line.sketchId);
        return out;
    };
    auto clear = [&] {
        for (const auto& bar : bars)
            for (SingleLine& line : bar->editShape().lines)
                line.sketchId = -1;
    };
    KeptBarLineSignatures kept;
    for (int round = 0; round < 6; ++round) {
        clear();
        BarLineGroups alone;
        const int32_t endAlone = numberBarShapes(bars, alone, 5, 1, 1 << 20);
        const std::vector<int32_t> expected = numbers();
        clear();
        BarLineGroups threaded;
        EXPECT_EQ(numberBarShapes(bars, threaded, 5, 4, 48, &kept), endAlone) << round;
        EXPECT_EQ(threaded, alone) << round;
        EXPECT_EQ(numbers(), expected) << round;
        for (int k = 0; k < 40; ++k) {
            RebarData& bar = *bars[size_t(round * 977 + k * 131) % bars.size()];
            if (k % 3 == 0)
                bar.assignRemoved(!bar.removed);
            else
                bar.editShape().lines.front().vertices.back().x += 0.05f;
        }
    }
}

// Lists numbered at once on several threads, each through the numbering that lends the tables of
// the last lists numbered, and halfway through each thread's list given up for a new one (its
// table then dropped by whichever numbering comes next): each thread's numbers are those of
// numbering its list afresh.
TEST(BarLineGroupingThreads, NumberingsAtOnceShareTheKeptTablesSafely)
{
    constexpr int kThreads = 6;
    std::vector<std::shared_ptr<RebarBatch>> groups(kThreads);
    std::vector<std::vector<std::shared_ptr<RebarData>>> lists(kThreads);
    auto makeList = [&](int t, int count) {
        groups[size_t(t)] = makeObject<RebarBatch>();
        lists[size_t(t)].clear();
        for (int b = 0; b < count; ++b) {
            auto bar = groups[size_t(t)]->addRebar(RebarKind::Plain);
            bar->assignRadius(0.004f);
            bar->editShape().lines.push_back(straight(1.0f + 0.05f * float((b + t) % 9), 0));
            lists[size_t(t)].push_back(bar);
        }
    };
    for (int t = 0; t < kThreads; ++t) makeList(t, 1200 + 100 * t);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto& bars = lists[size_t(t)];
            for (int round = 0; round < 8; ++round) {
                if (round == 4) makeList(t, 1100 + 50 * t);
                BarLineGroups fresh, again;
                const int32_t end = numberBarShapes(bars, fresh, 1, 1, 1 << 20);
                std::vector<int32_t> expected;
                for (const auto& bar : bars) {
                    expected.push_back(bar->shape.lines.front().sketchId);
                    bar->editShape().lines.front().sketchId = -1;
                }
                if (numberBarShapes(bars, again, 1) != end || again != fresh) ++failures[size_t(t)];
                for (size_t b = 0; b < bars.size(); ++b)
                    if (bars[b]->shape.lines.front().sketchId != expected[b]) ++failures[size_t(t)];
                bars[size_t(round * 37) % bars.size()]->editShape().lines.front().vertices.back().x += 0.5f;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

// A long list of truss bars (repeated entries, some to be rebuilt when met) summarized with the
// bars measured ahead on threads: the groups of the summary on the calling thread.
TEST(BarLineGroupingThreads, TrussBarsMeasuredAheadGiveTheSummaryOfOneThread)
{
    // The runs go to the program's worker pool (on the heap: see the thread tests' support).
    const auto pool = std::make_unique<ThreadPool>(8);
    std::vector<std::shared_ptr<walkingReinforcement>> distinct;
    for (int k = 0; k < 400; ++k) {
        auto t = std::make_shared<walkingReinforcement>();
        t->typeIndex = k % 2;
        t->specName = k % 3 == 0 ? "B" : "A";
        t->setPathPoints({{Vector3(0, 0, 0), 1.0f + 0.1f * float(k % 9)}});
        if (k % 7 != 0)
            t->getChordShape();  // the others are rebuilt when first met
        distinct.push_back(t);
    }
    std::vector<std::shared_ptr<walkingReinforcement>> list;
    for (int k = 0; k < 3000; ++k)
        list.push_back(distinct[size_t(k * 37 % 400)]);
    const TrussLineGroups ahead = summarizeSettledTrussBars(list);
    EXPECT_EQ(ahead, summarizeTrussBars(list));
    EXPECT_FALSE(ahead.empty());
}

}  // namespace
}  // namespace zel
