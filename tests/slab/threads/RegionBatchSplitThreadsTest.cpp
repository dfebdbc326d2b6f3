// Several slab regions of one floor re-split on worker threads at the same time, as the split
// tab's batch does: each task writes only its own region, and every region ends with the panels a
// lone split gives it.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

// Builds a region `length` by 3 m that starts as one panel covering the whole outline, so a later
// split has a single group to divide.
std::shared_ptr<Plate> splitRegion(const std::shared_ptr<FloorLayer>& floor, float length)
{
    auto region = makeObject<Plate>();
    floor->addChild(region);
    region->setOwnSetting(plateSetting());
    auto d = std::make_shared<plateSplitData>();
    d->extentX = length;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, 3.0f), Vector3(0, 0, 3.0f)};
    PanelGroup g;
    g.count = 1;
    g.width = length;
    g.length = 3.0f;
    // Called once width and length are set, since the key is refreshed from the group's sizes.
    g.updateSizeKey();
    d->panelGroups = {g};
    EXPECT_TRUE(region->layoutPanels(d, false));
    // The test compares panel groups through this pointer, so it must be set on each region.
    region->splitData = d;
    region->layerColours = 1;
    return region;
}

TEST(RegionBatchSplitThreads, RegionsSplitAtOnceEndAsSplitAlone)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Plate>> regions;
    // Lengths run from 6.0 to 9.5 m in 0.5 m steps, so no two regions share a result.
    for (int i = 0; i < 8; ++i)
        regions.push_back(splitRegion(floor, 6.0f + 0.5f * float(i)));
    std::vector<std::thread> workers;
    // The index is captured by value because the loop changes it while workers run; the vector
    // itself is not resized until they are joined.
    for (size_t i = 0; i < regions.size(); ++i)
        workers.emplace_back([&regions, i] {
            if (i % 2 == 0)
                regions[i]->splitEvenly(3, true);
            else
                regions[i]->splitByModules({1.2f, 2.4f}, false, true);
        });
    for (auto& w : workers)
        w.join();
    for (size_t i = 0; i < regions.size(); ++i) {
        // The reference joins the same floor, which is only done after every worker has ended.
        auto alone = splitRegion(floor, 6.0f + 0.5f * float(i));
        if (i % 2 == 0)
            alone->splitEvenly(3);
        else
            alone->splitByModules({1.2f, 2.4f}, false);
        ASSERT_EQ(regions[i]->panels().size(), alone->panels().size()) << i;
        // Fatal on mismatch, as the loop below indexes both group lists by the reference's size.
        ASSERT_EQ(regions[i]->splitData->panelGroups.size(), alone->splitData->panelGroups.size()) << i;
        for (size_t k = 0; k < alone->splitData->panelGroups.size(); ++k)
            EXPECT_FLOAT_EQ(regions[i]->splitData->panelGroups[k].width, alone->splitData->panelGroups[k].width) << i;
    }
    // A fixed count, so two equally wrong splits cannot pass by agreeing: region 0 took the even
    // split into 3.
    EXPECT_EQ(regions[0]->panels().size(), 3u);
}

}  // namespace
}  // namespace zel
