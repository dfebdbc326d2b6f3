// The panels of one later-pour region lay their bottom bars on worker threads at the same time:
// each asks the region for the shared grid while the others do, and every panel ends with the
// bars a lone regeneration gives it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<Plate> laterPourRegion(const std::shared_ptr<FloorLayer>& floor, int32_t slabType)
{
    auto region = makeObject<Plate>();
    floor->addChild(region);
    plateSetting own;
    own.slabType = slabType;
    region->setOwnSetting(own);
    auto d = std::make_shared<plateSplitData>();
    d->extentX = 8 * 1.2f + 7 * 0.03f;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(d->extentX, 0, 0), Vector3(d->extentX, 0, 3.0f), Vector3(0, 0, 3.0f)};
    PanelGroup g;
    g.count = 8;
    g.width = 1.2f;
    g.length = 3.0f;
    g.joint = 0.03f;
    g.updateSizeKey();
    d->panelGroups = {g};
    EXPECT_TRUE(region->layoutPanels(d, false));
    return region;
}

// The bars' offsets and line end points of the panel's X and Z groups.
std::vector<float> bars(const subPlate& p)
{
    std::vector<float> out;
    for (const RebarBatch* group : {p.rxBars, p.rzBars}) {
        out.push_back(-1);
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            out.push_back(bar->offset.x);
            out.push_back(bar->offset.z);
            for (const auto& line : bar->shape.lines)
                for (const auto& v : line.vertices) {
                    out.push_back(v.x);
                    out.push_back(v.z);
                }
        }
    }
    return out;
}

}  // namespace

TEST(PanelBottomBarThreads, PanelsOfARegionLayTheirBarsTogether)
{
    for (int32_t slabType : {0, 1, 2}) {
        auto floor = makeObject<FloorLayer>();
        auto region = laterPourRegion(floor, slabType);
        const auto panels = region->panels();
        ASSERT_EQ(panels.size(), 8u);
        std::vector<std::vector<float>> alone;
        for (subPlate* p : panels) {
            p->regenerateAll();
            alone.push_back(bars(*p));
            EXPECT_GT(alone.back().size(), 4u) << slabType;
        }
        for (int round = 0; round < 3; ++round) {
            for (subPlate* p : panels)
                p->steps.setAll();
            std::vector<std::thread> workers;
            for (subPlate* p : panels)
                workers.emplace_back([p] { p->regenerate(); });
            for (auto& w : workers)
                w.join();
            for (size_t i = 0; i < panels.size(); ++i)
                EXPECT_EQ(bars(*panels[i]), alone[i]) << "slab type " << slabType << ", panel " << i;
        }
    }
}

// The region reads its panels' outlines for the split dimensions on a worker while the
// application thread's edits replace their outline layers, and reads what a quiet
// region gives.
TEST(PanelBottomBarThreads, SplitPositionsReadWhileTheOutlinesAreRebuilt)
{
    auto floor = makeObject<FloorLayer>();
    auto region = laterPourRegion(floor, 0);
    const auto panels = region->panels();
    for (subPlate* p : panels)
        p->regenerateAll();
    std::vector<Vector3> quietAlong, quietAcross;
    region->splitPositions(quietAlong, quietAcross, false);
    ASSERT_EQ(quietAlong.size(), 2 * panels.size());
    std::atomic<bool> reading{true};
    std::vector<std::vector<Vector3>> read;
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i) {
            std::vector<Vector3> along, across;
            region->splitPositions(along, across, false);
            read.push_back(along);
        }
        reading = false;
    });
    // The edit's outline layers, as the settings edit and its undo write them: the outline in
    // force alternates between the base outline and an edited copy of it.
    for (bool edited = true; reading; edited = !edited)
        for (subPlate* p : panels) {
            std::lock_guard<VORN::LightweightMutex> guard(p->lock);
            if (edited)
                p->editedOutline = p->baseOutline;
            else
                p->editedOutline.lines.clear();
        }
    reader.join();
    for (const auto& along : read)
        EXPECT_EQ(along, quietAlong);
}

}  // namespace zel
