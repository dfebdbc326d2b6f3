// The grouping of bar lines (each line signed and looked up as it is read) reads the bars in
// place under each bar's lock, while other threads turn the bars' shapes over to their base
// lines and back: every grouping holds every line once, of the one shape or the other.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "model/ObjectFactory.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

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
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    size_t lines = 0;
    for (int b = 0; b < 120; ++b) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(0.004f);
        // One or two lines, as many in the base lines: a turned shape has as many lines.
        for (int k = 0; k <= b % 2; ++k) {
            bar->editShape().lines.push_back(straight(1.0f + 0.05f * float(b % 7), 0));
            bar->baseLines.push_back(straight(0.9f + 0.05f * float(b % 5), 0.1f));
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

}  // namespace
}  // namespace zel
