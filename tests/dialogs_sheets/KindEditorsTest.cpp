// The five member-kind sheet editors answer with their kind table's kind and view count, and the
// slab editor reads panel sizes from a floor's regions.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "dialogs/GUI_LayoutBeam.h"
#include "dialogs/GUI_LayoutColumn.h"
#include "dialogs/GUI_LayoutSubPlate.h"
#include "dialogs/GUI_LayoutSubStair.h"
#include "dialogs/GUI_LayoutWall.h"
#include "dialogs/SheetKindTable.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

class KindEditors : public zel::testsupport::GuiTestFixture {};

TEST_F(KindEditors, KindAndViewCountFromTheTable)
{
    struct Case {
        std::unique_ptr<GUI_LayoutBase> editor;
        int kind;
        int views;
    };
    Case cases[] = {{std::make_unique<GUI_LayoutSubPlate>(), 0, 8},
                    {std::make_unique<GUI_LayoutBeam>(), 1, 11},
                    {std::make_unique<GUI_LayoutColumn>(), 2, 17},
                    {std::make_unique<GUI_LayoutWall>(), 3, 23},
                    {std::make_unique<GUI_LayoutSubStair>(), 4, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.editor->getMemberKind(), c.kind);
        EXPECT_EQ(c.editor->getViewCount(), c.views) << c.kind;
        EXPECT_EQ(c.editor->kindTable(), SheetKindTable::of(c.kind));
    }
}

// Two panels of the shown floor, bottom bars included, 3.2 x 2.4 and 5.8 x 2.0 m (x by z); a
// removed panel and a panel on another floor do not count.
TEST_F(KindEditors, SlabPanelSizeRangeOfTheShownFloor)
{
    ObjectManager objects;
    objects.reset();
    auto shown = objects.currentBuilding().addFloor(1);
    auto other = objects.currentBuilding().addFloor(1);
    for (auto& floor : {shown, other}) {
        floor->setVisible(true);
        floor->setDrawable(true);
    }
    const auto addPanel = [](FloorLayer& floor, const VORN::Aabb& own, const VORN::Aabb& bars) {
        auto region = std::make_shared<Plate>();
        floor.addChild(region);
        auto panel = std::make_shared<subPlate>();
        region->addChild(panel);
        panel->localBounds = own;
        auto group = std::make_shared<RebarBatch>();
        panel->addChild(group);
        group->localBounds = bars;
        panel->rxBars = group.get();
        return panel;
    };
    using VORN::Vector3;
    const auto box = [](float x0, float z0, float x1, float z1) {
        VORN::Aabb b = VORN::Aabb::BOX_NULL;
        b.merge(Vector3(x0, 0, z0));
        b.merge(Vector3(x1, 0.1f, z1));
        return b;
    };
    // The bars reach 0.1 beyond the concrete on either side in x.
    addPanel(*shown, box(0, 0, 3.0f, 2.4f), box(-0.1f, 0.1f, 3.1f, 2.3f));
    addPanel(*shown, box(10, 0, 15.8f, 2.0f), box(10, 0, 15.8f, 2.0f));
    addPanel(*shown, box(0, 0, 9.0f, 9.0f), box(0, 0, 9.0f, 9.0f))->setRemoved(true, false, false);
    addPanel(*other, box(0, 0, 0.5f, 0.5f), box(0, 0, 0.5f, 0.5f));
    // Only the first floor is shown.
    other->setVisible(false);

    std::string text;
    ASSERT_TRUE(GUI_LayoutSubPlate::shownFloorRange(text));
    EXPECT_EQ(text, "Max：5800 X 2400，Min：3200 X 2000");
}

}  // namespace
