// Two threads regenerating one slab panel at the same time, while a sibling panel of the same
// region regenerates on a third: the second caller waits for the first, the settings are only
// read, and the panel ends as a single thread leaves it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "catalogue/RingRebarProperty.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

// A slab type without a regeneration chain (3) lays no bars, and the layout drops panels without
// bottom bars: such a region is laid out as type 0 and then given its own type.
std::shared_ptr<Plate> laidOutRegion(const std::shared_ptr<FloorLayer>& floor, int32_t slabType)
{
    auto region = makeObject<Plate>();
    floor->addChild(region);
    plateSetting own;
    own.slabType = slabType <= 2 ? slabType : 0;
    own.setCreateHandRings(true);
    region->setOwnSetting(own);
    auto d = std::make_shared<plateSplitData>();
    d->extentX = 7.5f;
    d->extentZ = 2.4f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(7.5f, 0, 0), Vector3(7.5f, 0, 2.4f), Vector3(0, 0, 2.4f)};
    PanelGroup g;
    g.count = 3;
    g.width = 2.4f;
    g.length = 2.48f;
    g.joint = 0.03f;
    g.updateSizeKey();
    d->panelGroups = {g};
    EXPECT_TRUE(region->layoutPanels(d, false));
    if (slabType > 2) {
        own.slabType = slabType;
        region->setOwnSetting(own);
        EXPECT_EQ(region->effectivePlateSetting()->slabType, slabType);
    }
    return region;
}

// What the regeneration leaves: the step flags, the outline and the panel's child count.
std::vector<float> fingerprint(const subPlate& p)
{
    std::vector<float> out;
    const auto& s = p.steps;
    for (uint8_t f : {s.xBarsDirty, s.zBarsDirty, s.trussesDirty, s.edgeGeometryDirty, s.dimensionsDirty,
                      s.spacerPadsDirty, s.barEndRelayoutPending})
        out.push_back(float(f));
    for (const auto& line : p.activeOutline().lines)
        for (const auto& v : line.vertices) {
            out.push_back(v.x);
            out.push_back(v.z);
        }
    out.push_back(float(p.getChildren().size()));
    out.push_back(float(p.regenerating.load()));
    return out;
}

TEST(SlabPanelThreads, TwoThreadsRegeneratingOnePanel)
{
    for (int32_t slabType : {0, 1, 2, 3}) {
        auto floor = makeObject<FloorLayer>();
        auto region = laidOutRegion(floor, slabType);
        ASSERT_EQ(region->panels().size(), 3u);
        const std::string ringName = region->effectivePlateSetting()->handRingTypeName;
        EXPECT_FALSE(ringName.empty());

        // The result of one thread.
        auto single = laidOutRegion(floor, slabType);
        single->panels()[1]->regenerateAll();
        const auto expected = fingerprint(*single->panels()[1]);

        const auto& panels = region->panels();
        subPlate& shared = *panels[1];
        subPlate& sibling = *panels[0];
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&shared] {
                shared.regenerateAll();
                (void)shared.effectivePlateSetting()->findHandRingProperty();
            });
        threads.emplace_back([&sibling] { sibling.regenerateAll(); });
        for (auto& t : threads)
            t.join();

        EXPECT_EQ(fingerprint(shared), expected) << "slab type " << slabType;
        // The workers only read the settings: the hand-ring name is the one settled before.
        EXPECT_EQ(region->effectivePlateSetting()->handRingTypeName, ringName);
    }
}

}  // namespace
}  // namespace zel
