// What the object manager's frame does for slab regions: settings waiting for a group number
// get one (and their panels a new regeneration), and a region whose panel layout changed on a
// shown floor gets its layout dimensions.
#include <gtest/gtest.h>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<plateSplitData> twoStrips()
{
    auto d = std::make_shared<plateSplitData>();
    d->extentX = 2 * 2.4f + 0.3f;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(d->extentX, 0, 0), Vector3(d->extentX, 0, 3), Vector3(0, 0, 3)};
    PanelGroup g;
    g.count = 2;
    g.width = 2.4f;
    g.length = 3.0f;
    g.joint = 0.3f;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

class RegionFrameSteps : public ::testing::Test {
protected:
    UndoStack stack;
    ObjectManager manager;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Plate> plate;

    void SetUp() override
    {
        manager.reset();
        floor = manager.currentBuilding().addFloor(1);
        floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
        plate = makeObject<Plate>();
        floor->addChild(plate);
        plateSetting s;
        s.jointMode = 1;
        s.laterPourWidthMin = s.laterPourWidthMax = 0.3f;
        plate->setOwnSetting(s);
        plate->splitData = twoStrips();
        ASSERT_TRUE(plate->layoutPanels(plate->splitData, false));
        ASSERT_EQ(plate->panels().size(), 2u);
    }
    void TearDown() override { manager.clear(); }
};

TEST_F(RegionFrameSteps, UngroupedSettingsAreNumberedAndTheirPanelsMarked)
{
    plate->effectivePlateSetting()->groupIndex = -1;
    for (subPlate* p : plate->panels())
        p->regenerateRequested = 0;
    manager.regroupFloorsPending = 1;
    manager.update(0.01);
    EXPECT_EQ(manager.regroupFloorsPending, 0);
    EXPECT_GE(plate->effectivePlateSetting()->groupIndex, 0);
    for (subPlate* p : plate->panels())
        EXPECT_EQ(p->regenerateRequested, 1);

    // Numbered already: a second request leaves the panels alone.
    for (subPlate* p : plate->panels())
        p->regenerateRequested = 0;
    const int32_t group = plate->effectivePlateSetting()->groupIndex;
    manager.regroupFloorsPending = 1;
    manager.update(0.01);
    EXPECT_EQ(plate->effectivePlateSetting()->groupIndex, group);
    for (subPlate* p : plate->panels())
        EXPECT_EQ(p->regenerateRequested, 0);
}

TEST_F(RegionFrameSteps, ChangedLayoutGetsItsDimensionsOnAShownFloorOnly)
{
    plate->splitDisplayDirty = 1;
    floor->displayFlags &= ~BaseObject::kVisible;
    manager.update(0.01);
    EXPECT_EQ(plate->panelDimensions, nullptr);
    EXPECT_EQ(plate->splitDisplayDirty, 1);

    floor->displayFlags |= BaseObject::kVisible;
    manager.update(0.01);
    ASSERT_NE(plate->panelDimensions, nullptr);
    EXPECT_EQ(plate->splitDisplayDirty, 0);
    // Panel, joint, panel along the region, and the depth across each panel.
    std::vector<long> lengths;
    for (const auto& item : plate->panelDimensions->items())
        lengths.push_back(std::lround(double(item->length()) * 1000.0));
    EXPECT_EQ(lengths, (std::vector<long>{2400, 300, 2400, 3000, 3000}));
}

}  // namespace
}  // namespace zel
