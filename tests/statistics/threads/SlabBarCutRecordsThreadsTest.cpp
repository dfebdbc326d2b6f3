// The slab bar cut records and the grouping of bar lines read the bars in place, under the
// groups' and the bars' locks, while other threads turn the bars' shapes over to their base lines
// and back: every reading counts every line once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"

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

TEST(SlabBarCutRecordsThreads, RecordsCountEveryLineWhileShapesTurnOver)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    region->splitIntoPanels = 1;
    std::vector<std::shared_ptr<RebarData>> bars;
    int lines = 0;
    for (int p = 0; p < 4; ++p) {
        auto panel = makeObject<subPlate>();
        panel->ownSetting = std::make_shared<plateSetting>();
        auto group = makeObject<RebarBatch>();
        panel->addChild(group);
        panel->rxBars = group.get();
        for (int b = 0; b < 30; ++b) {
            auto bar = group->addRebar(RebarKind::Plain);
            bar->radius = 0.004f;
            // One or two lines, as many in the base lines: a turned shape has as many lines.
            for (int k = 0; k <= b % 2; ++k) {
                bar->shape.lines.push_back(straight(1.0f + 0.05f * float(b % 7), 0));
                bar->baseLines.push_back(straight(0.9f + 0.05f * float(b % 5), 0.1f));
                ++lines;
            }
            bars.push_back(bar);
        }
        region->addChild(panel);
    }
    floor->addChild(region);
    const std::vector<FloorLayer*> floors{floor.get()};

    std::atomic<bool> stop{false};
    std::vector<std::thread> turners;
    for (int t = 0; t < 2; ++t)
        turners.emplace_back([&, t] {
            while (!stop.load()) {
                for (size_t b = size_t(t); b < bars.size(); b += 2)
                    bars[b]->swapBaseShape();
            }
        });
    for (int round = 0; round < 200; ++round) {
        int counted = 0;
        for (const SlabBarCutRecord& record : collectSlabBarCutRecords(floors))
            counted += record.count;
        EXPECT_EQ(counted, lines) << round;
        size_t grouped = 0;
        for (const auto& group : collectRebarLineRecords(bars, nullptr, false, 0))
            grouped += group.size();
        EXPECT_EQ(grouped, size_t(lines)) << round;
    }
    stop = true;
    for (auto& t : turners)
        t.join();
}

}  // namespace
}  // namespace zel
