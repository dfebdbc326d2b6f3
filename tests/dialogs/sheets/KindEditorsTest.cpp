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
#include "layout/LayoutManager.h"
#include "model/UndoStack.h"
#include "ui/Widget_ResizeRect.h"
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

// The slab editor's largest panel inside the plan view's frame, from the layout's plan area and
// the table text height; and the size range in the kind panel.
TEST_F(KindEditors, SlabEditorShowsTheLargestPanelOfItsPlanArea)
{
    UndoStack undo;
    LayoutManager layouts;
    ObjectManager objects;
    objects.reset();
    objects.currentBuilding().addFloor(1)->setVisible(true);
    GUI_LayoutSubPlate editor;
    editor.initialise();
    ASSERT_NE(editor.largestPanelLabel, nullptr);
    EXPECT_EQ(editor.largestPanelLabel->getParent(), editor.viewFrames[0].rect->frame);
    EXPECT_EQ(std::string(editor.largestPanelLabel->getText().c_str()), GUI_LayoutSubPlate::kLargestPanelCaption);

    const auto set = layouts.createUniqueSet(LayoutRect(0, 0.42f * 25, 0.594f * 25, 0), 0, 25);
    ASSERT_NE(set, nullptr);
    DrawAreaSet plan = set->getDrawArea(0);
    plan.rect = LayoutRect(0, 3.0f, 4.0f, 0);
    plan.margins = LayoutRect(4, 8, 4, 8);
    set->setDrawArea(plan, 0);
    layouts.tableTextHeight = 0.0025f;
    editor.currentLayout = 0;
    editor.refreshSheet();
    EXPECT_EQ(std::string(editor.largestPanelLabel->getText().c_str()),
              "本布局适合的最大板尺寸为：\r\n3980 X 2960（包含钢筋）");
    ASSERT_NE(editor.sizeLabel, nullptr);
    EXPECT_EQ(std::string(editor.sizeLabel->getText().c_str()), "Max：0 X 0，Min：- X -");
}

}  // namespace
