// The column cable-box command: one precast column selected, clicks on a side face in a side view
// put boxes of the chosen cable-box type there, between the heights the box's depth leaves free at
// the column's foot and head; points near a vertical edge, in a plan view or beside the column are
// not on it, and a box that meets another is refused.
#include <gtest/gtest.h>

#include "../draw/DrawFixture.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "commands/Command_Column_AddCable.h"
#include "recognition/BPCSearch.h"
#include "wall/WallBuildIn_base.h"

namespace {

using V = VORN::Vector3;

class ColumnCableBoxTest : public drawtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // A 0.4 x 0.6 m section, 3.0 m high; boxes 86 x 86 mm reaching 100 mm deep.
        auto detail =
            std::dynamic_pointer_cast<zel::Column2D_Data>(zel::getPropertyLibrary(zel::kPropertyColumnSection).getOrCreate("Z46"));
        detail->size_x = 0.4f;
        detail->size_y = 0.6f;
        detail->relayout();
        zel::getPropertyLibrary(zel::kPropertyCableBox).getOrCreate("CB86");
        column = zel::makeObject<zel::Column2>();
        floor->addChild(column);
        floor->storeyHeight = 3.0f;
        column->setPosition(V(0, 0, 0), false, false);
        if (!floor->search)
            floor->search = std::make_shared<zel::BPCSearch>();
        auto result = floor->search->createResult(1);
        result->columnSettingName = "Z46";
        column->linkReference(result);
        column->thickness = 3.0f;
        column->setSixFlags(0);
        undo.clear();
        // A side view onto the column's +z face.
        host.view = V(0, 0, -1);
    }
    void TearDown() override
    {
        manager->clear();
        column.reset();
        zel::getPropertyLibrary(zel::kPropertyCableBox).clear();
        zel::getPropertyLibrary(zel::kPropertyColumnSection).clear();
        DrawTest::TearDown();
    }
    void start()
    {
        host.mainSelection.objects = {column};
        type("columnaddcable");
    }
    size_t boxes() const
    {
        size_t n = 0;
        for (const auto& item : column->builtIns)
            n += item && item->typeCode == zel::Column2::kCableBoxKind ? 1 : 0;
        return n;
    }

    std::shared_ptr<zel::Column2> column;
};

TEST_F(ColumnCableBoxTest, BoxesGoBetweenTheHeightsTheBoxDepthLeavesFreeOnTheClickedFace)
{
    // e = 0.1: from 0.1 up to 3.0 - 0.1 - 0.001 = 2.899.
    struct Case {
        float y;
        bool added;
    };
    const Case cases[] = {{0.099f, false}, {0.1f, true}, {1.5f, true}, {2.899f, true}, {2.9f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y);
        column->builtIns.clear();
        start();
        ASSERT_EQ(activeKeyword(), "ColumnAddCable");
        console.lines.clear();
        click(0, k.y, 0.3f);
        EXPECT_EQ(boxes(), k.added ? 1u : 0u);
        EXPECT_EQ(printed("点不在柱上"), !k.added);
        manager->cancelAll();
    }
}

TEST_F(ColumnCableBoxTest, EdgesPlanViewsAndBoxesMeetingAnotherAreRefused)
{
    start();
    console.lines.clear();
    // Within the box width 0.086 of the vertical edge at x = 0.2 on the z face.
    click(0.12f, 1.0f, 0.3f);
    EXPECT_TRUE(printed("点不在柱上"));
    EXPECT_EQ(boxes(), 0u);
    click(0.0f, 1.0f, 0.3f);
    ASSERT_EQ(boxes(), 1u);
    console.lines.clear();
    click(0.0f, 1.05f, 0.3f);
    EXPECT_TRUE(printed("点不合法"));
    EXPECT_EQ(boxes(), 1u);
    // A plan view finds no point on the column.
    host.view = V(0, -1, 0);
    console.lines.clear();
    click(0.0f, 2.0f, 0.3f);
    EXPECT_TRUE(printed("点不在柱上"));
    EXPECT_EQ(boxes(), 1u);
    manager->cancelAll();

    // No column held without exactly one selected; clicks then place nothing.
    host.mainSelection.objects.clear();
    console.lines.clear();
    type("columnaddcable");
    type("");
    EXPECT_EQ(boxes(), 1u);
}

TEST_F(ColumnCableBoxTest, WithoutACableBoxTypeNothingIsOnTheColumn)
{
    zel::getPropertyLibrary(zel::kPropertyCableBox).clear();
    start();
    console.lines.clear();
    click(0.0f, 1.0f, 0.3f);
    EXPECT_TRUE(printed("点不在柱上"));
    EXPECT_EQ(boxes(), 0u);
}

}  // namespace
