// Bars rebuilt while other threads read them, and rebuilds of different bars sharing the hook
// point cache (run under ThreadSanitizer with the other threaded tests).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<RebarData> straightBar(float length)
{
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    MultiLine m;
    m.addPoint(Vector3(0, 0, 0));
    m.addPoint(Vector3(length, 0, 0));
    bar->editShape() = m;
    return bar;
}

}  // namespace

TEST(BarThreads, ReadersSeeWholeShapesWhileTheBarIsRebuilt)
{
    auto bar = straightBar(1.0f);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            SingleLineList copy;
            {
                std::lock_guard lock(bar->mutex);
                copy = bar->shape.lines;
            }
            // Either the drawn line (2 vertices) or the hooked one (4).
            if (copy.size() != 1 || (copy[0].vertices.size() != 2 && copy[0].vertices.size() != 4)) ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        bar->endPoints[1].type = i % 2 == 0 ? 3 : 1;
        bar->rebuild();
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(BarThreads, ParallelRebuildsShareTheHookCache)
{
    std::vector<std::thread> workers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                auto bar = straightBar(1.0f + 0.001f * float(i % 7));
                bar->assignRadius(0.004f + 0.001f * float((i + t) % 5));
                bar->endPoints[0].type = 4;
                bar->endPoints[1].type = 3;
                bar->rebuild();
                if (bar->shape.lines.size() != 1 || bar->shape.lines[0].vertices.size() != 6) ++wrong;
                RebarData_Hooping hoop;
                hoop.hoopWidth = 0.3f;
                hoop.hoopHeight = 0.4f;
                hoop.hoopType = i % 15;
                hoop.rebuild();
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(BarThreads, GroupListCopiesWhileBarsAreAdded)
{
    RebarBatch group;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            for (const auto& bar : group.copyRebarList(true)) EXPECT_TRUE(bar);
        }
    });
    for (int i = 0; i < 2000; ++i) group.addRebar(i % 3 == 0 ? 0x40000 : 1);
    done = true;
    reader.join();
    EXPECT_EQ(group.copyRebarList(true).size(), 2000u);
}

// A worker regenerating a member rebuilds its bar groups' display while the frame's refresh pass
// may come to the same dirty group: both rebuild it in turn, and every finished display has one
// run a bar line.
TEST(BarThreads, TwoThreadsRebuildingOneGroupsDisplayTakeTurns)
{
    RebarBatch group;
    for (int i = 0; i < 40; ++i)
        group.addExistingRebar(straightBar(0.5f + 0.01f * float(i)));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    const auto check = [&] {
        std::lock_guard lock(group.displayLock);
        if (group.display.runs && group.display.runs->size() != 40 && group.display.runs->size() != 0) ++bad;
    };
    std::thread frame([&] {
        while (!done) {
            group.updateCollisionData();
            check();
        }
    });
    for (int i = 0; i < 400; ++i) {
        {
            // The dirty flags are plain bytes: this test marks them under the display lock.
            std::lock_guard lock(group.displayLock);
            group.markRenderDataDirty();
        }
        group.updateRenderData();
        check();
    }
    done = true;
    frame.join();
    EXPECT_EQ(bad.load(), 0);
    ASSERT_TRUE(group.display.runs);
    EXPECT_EQ(group.display.runs->size(), 40u);
}

// A sheet measures a bar's shape (no caches built) while a table on another worker weighs the
// same bar (caches built and published on first use): both give the same lengths.
TEST(BarThreads, ShapeMeasuredWhileAnotherThreadBuildsItsCaches)
{
    for (int round = 0; round < 200; ++round) {
        SingleLine line;
        line.addPoint(Vector3(0, 0, 0));
        line.addPoint(Vector3(1.5f + 0.01f * float(round), 0, 0));
        line.addPoint(Vector3(1.5f, 0, 2));
        std::atomic<int> waiting{2};
        const auto startTogether = [&] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
        };
        float measured = 0, built = 0;
        std::thread sheet([&] {
            startTogether();
            measured = line.measureLength();
        });
        std::thread table([&] {
            startTogether();
            built = line.getLength();
        });
        sheet.join();
        table.join();
        ASSERT_EQ(measured, built) << round;
    }
}

// A bent bar's line (arc edges) weighed by several tables at once, some measuring it without
// building its caches: the first to build publishes the caches, every table keeps or reads the
// length kept beside them, and all give the length of a copy measured alone.
TEST(BarThreads, BentShapeWeighedByTablesAtOnce)
{
    for (int round = 0; round < 100; ++round) {
        SingleLine line;
        line.addPoint(Vector3(0, 0, 0));
        line.addPoint(Vector3(1.5f + 0.01f * float(round), 0, 0), 0.05f);
        line.addPoint(Vector3(1.6f + 0.01f * float(round), 0, 0.1f), 0.05f);
        line.addPoint(Vector3(1.6f, 0, 2));
        line.markArcsStale();
        SingleLine alone = line;
        const float expected = alone.getLength();
        constexpr int kTables = 4;
        std::atomic<int> waiting{kTables};
        float lengths[kTables] = {};
        std::vector<std::thread> tables;
        for (int t = 0; t < kTables; ++t)
            tables.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                lengths[t] = t % 2 == 0 ? line.getLength() : line.measureLength();
                lengths[t] = t % 2 == 0 ? line.getLength() : lengths[t];
            });
        for (auto& table : tables)
            table.join();
        for (int t = 0; t < kTables; ++t)
            ASSERT_EQ(lengths[t], expected) << round << ", table " << t;
    }
}

// Slab bar cut records list a group's drawn bars (those with lines) while another worker swaps
// the bars' hooked and plain lines: each bar's lines are looked at under its own lock, and every
// bar, holding lines either way, is listed every time.
TEST(BarThreads, DrawnBarsListedWhileTheirShapesSwap)
{
    constexpr size_t kBars = 24;
    RebarBatch group;
    for (size_t i = 0; i < kBars; ++i) {
        auto bar = straightBar(0.5f + 0.01f * float(i));
        bar->editBaseLines() = bar->shape.lines;
        bar->editBaseLines()[0].addPoint(Vector3(0.6f, 0.1f, 0));
        group.addExistingRebar(bar);
    }
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread records([&] {
        while (!done)
            if (group.copyRebarList(false).size() != kBars) ++bad;
    });
    for (int i = 0; i < 2000; ++i) group.swapBaseShapes();
    done = true;
    records.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(group.copyRebarList(false).size(), kBars);
}

// A member's regeneration drops bars from a group on a worker while the frame's refresh copies the
// group's list on the application thread: every copy is a list the group held at some moment (a
// run of the bars in order, none repeated, never one already dropped before an earlier copy), and
// the group ends empty.
TEST(BarThreads, BarsRemovedWhileTheListIsCopied)
{
    constexpr size_t kBars = 300;
    RebarBatch group;
    std::vector<std::shared_ptr<RebarData>> bars;
    for (size_t i = 0; i < kBars; ++i) {
        bars.push_back(straightBar(0.5f + 0.001f * float(i)));
        group.addExistingRebar(bars.back());
    }
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread refresh([&] {
        size_t last = kBars;
        while (!done) {
            const auto listed = group.copyRebarList(true);
            // Bars are dropped from the front: a copy holds the last `listed.size()` bars.
            if (listed.size() > last) ++bad;
            last = listed.size();
            for (size_t i = 0; i < listed.size(); ++i)
                if (listed[i] != bars[kBars - listed.size() + i]) ++bad;
        }
    });
    for (const auto& bar : bars) group.removeRebar(bar.get());
    done = true;
    refresh.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_TRUE(group.copyRebarList(true).empty());
}
