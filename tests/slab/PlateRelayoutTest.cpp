// Re-layout of a slab region: the panels' numbers and names are remembered before and given back
// to the new panels that cover the same place, and the region's floor is queued with the object
// manager.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<plateSplitData> evenSplit(int32_t count, float length, float joint)
{
    auto d = std::make_shared<plateSplitData>();
    const float total = float(count) * length + float(count - 1) * joint;
    d->extentX = total;
    d->extentZ = 2.4f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(total, 0, 0), Vector3(total, 0, 2.4f), Vector3(0, 0, 2.4f)};
    PanelGroup g;
    g.count = count;
    g.width = 2.4f;
    g.length = length;
    g.joint = joint;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

void name(subPlate& p, int64_t number, const std::string& text)
{
    p.number = number;
    p.name = text;
    p.verbatimName = 1;
}

}  // namespace

TEST(PlateRelayout, PanelsInTheSamePlaceKeepTheirIdentity)
{
    ObjectManager manager;
    manager.reset();
    auto floor = manager.currentBuilding().addFloor(1);
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(evenSplit(2, 2.7f, 0.3f), false));
    ASSERT_EQ(region->panels().size(), 2u);
    name(*region->panels()[0], 11, "YB1");
    name(*region->panels()[1], 12, "YB2");
    manager.relinkFloors.clear();

    region->relayout(evenSplit(2, 2.7f, 0.3f));
    const auto panels = region->panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->number, 11);
    EXPECT_EQ(panels[0]->name, "YB1");
    EXPECT_EQ(panels[0]->verbatimName, 1);
    EXPECT_EQ(panels[1]->number, 12);
    EXPECT_EQ(panels[1]->name, "YB2");
    EXPECT_TRUE(region->savedPanelIds.empty());
    EXPECT_EQ(manager.relinkFloors.count(floor->floorId), 1u);
    manager.clear();
}

TEST(PlateRelayout, OnePanelCutInTwoGivesItsIdentityToTheFirst)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(evenSplit(1, 5.7f, 0.0f), false));
    name(*region->panels()[0], 5, "YB5");

    region->relayout(evenSplit(2, 2.7f, 0.3f));
    const auto panels = region->panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->number, 5);
    EXPECT_EQ(panels[0]->name, "YB5");
    EXPECT_EQ(panels[1]->number, -1);

    // Two panels joined into one: the one takes the first remembered identity with a number and a name.
    name(*panels[0], -1, "");
    name(*panels[1], 8, "YB8");
    region->relayout(evenSplit(1, 5.7f, 0.0f));
    ASSERT_EQ(region->panels().size(), 1u);
    EXPECT_EQ(region->panels()[0]->number, 8);
    EXPECT_EQ(region->panels()[0]->name, "YB8");
}
