// The beam built-in command: one beam selected, the first item clicked on the face the side view
// shows (or through the beam at the plan height in a plan view), the next ones clicked or typed
// from the last accepted one; a refused item leaves the undo stack as it was and usable, an
// accepted one is undone in one step.
#include <gtest/gtest.h>

#include "../draw/DrawFixture.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "commands/Command_Beam_AddBuildin.h"
#include "wall/WallBuildIn_base.h"

namespace {

using V = VORN::Vector3;

class BeamBuiltInTest : public drawtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        auto hole = std::dynamic_pointer_cast<zel::BeamBuildInProperty>(
            zel::getPropertyLibrary(zel::kPropertyBeamBuildIn).getOrCreate("H100"));
        hole->type = 0;
        hole->halfSize_x = hole->halfSize_y = 0.05f;
        beam = zel::makeObject<zel::Beam2>();
        floor->addChild(beam);
        beam->length = 6.0f;
        beam->width = 0.3f;
        beam->precastHeight = 0.5f;
        beam->setting = std::make_shared<zel::beamSetting2>();
        beam->setting->mHeight = 0.5f;
        beam->setPositionPlain(V(0, 0, 0));
        undo.clear();
        host.view = V(0, 0, -1);  // a side view onto the +z face
    }
    void TearDown() override
    {
        manager->clear();
        beam.reset();
        zel::getPropertyLibrary(zel::kPropertyBeamBuildIn).clear();
        DrawTest::TearDown();
    }
    void start()
    {
        host.mainSelection.objects = {beam};
        type("beam_addhole");
    }
    zel::Command_Beam_AddBuildin& command()
    {
        return *dynamic_cast<zel::Command_Beam_AddBuildin*>(manager->findCommand("Beam_AddHole"));
    }
    size_t items() const { return beam->builtIns.size(); }

    std::shared_ptr<zel::Beam2> beam;
};

TEST_F(BeamBuiltInTest, AClickedFirstItemThenTypedDistancesAndOffsetsFromTheLastAcceptedOne)
{
    start();
    ASSERT_EQ(command().stepPosition(), 1);
    EXPECT_NE(command().prompt().find("当前设置 ： H100   < H=300 >"), std::string::npos);
    click(1.0f, 0.25f, 0.15f);
    ASSERT_EQ(items(), 1u);
    EXPECT_NEAR(beam->builtIns[0]->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(beam->builtIns[0]->position.y, 0.25f, 1e-5f);
    EXPECT_EQ(command().stepPosition(), 2);
    // "300" moves 0.3 m from the last point towards the cursor.
    hover(2.0f, 0.25f, 0.15f);
    type("300");
    ASSERT_EQ(items(), 2u);
    EXPECT_NEAR(beam->builtIns[1]->position.x, 1.3f, 1e-5f);
    // Two numbers: x and y from the last accepted point.
    type("400,50");
    ASSERT_EQ(items(), 3u);
    EXPECT_NEAR(beam->builtIns[2]->position.x, 1.7f, 1e-5f);
    EXPECT_NEAR(beam->builtIns[2]->position.y, 0.3f, 1e-5f);
    EXPECT_EQ(undoCount(), 3u);
    undo.undo();
    EXPECT_EQ(items(), 2u);
    // An empty line ends the run.
    type("");
    EXPECT_FALSE(manager->hasActiveCommand());
}

TEST_F(BeamBuiltInTest, ARefusedItemLeavesTheUndoStackAsItWasAndUsable)
{
    start();
    click(1.0f, 0.25f, 0.15f);
    ASSERT_EQ(items(), 1u);
    ASSERT_EQ(undoCount(), 1u);
    console.lines.clear();
    // On the first item, and too near the beam's top.
    click(1.02f, 0.25f, 0.15f);
    click(2.0f, 0.47f, 0.15f);
    EXPECT_EQ(items(), 1u);
    EXPECT_TRUE(printed("添加失败！（大小不合适  或  距边太小  或  与现有洞口/埋件重叠）"));
    EXPECT_EQ(undoCount(), 1u);
    click(2.0f, 0.25f, 0.15f);
    EXPECT_EQ(items(), 2u);
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    undo.undo();
    EXPECT_EQ(items(), 0u);
}

TEST_F(BeamBuiltInTest, PlanHeightByHAndPlanViewItemsAndRefusals)
{
    start();
    type("h");
    EXPECT_EQ(command().stepPosition(), 3);
    type("500");
    EXPECT_EQ(command().planHeight, 500);
    EXPECT_EQ(command().stepPosition(), 1);
    // A plan view: the item goes through the beam; its plan point keeps x, across it the axis.
    host.view = V(0, -1, 0);
    click(-1.0f, 0.0f, 0.05f);
    ASSERT_EQ(items(), 1u);
    EXPECT_NEAR(beam->builtIns[0]->position.x, -1.0f, 1e-5f);
    EXPECT_EQ(beam->builtIns[0]->reservedFlag, 1);
    manager->cancelAll();

    // Points off the beam, an empty library.
    start();
    console.lines.clear();
    host.view = V(0, 0, -1);
    click(3.5f, 0.25f, 0.15f);
    EXPECT_TRUE(printed("没有点中梁，请在要开洞的梁上点击"));
    zel::getPropertyLibrary(zel::kPropertyBeamBuildIn).clear();
    click(1.0f, 0.25f, 0.15f);
    EXPECT_TRUE(printed("没有设置，请先添加一个设置。"));
    EXPECT_EQ(items(), 1u);
}

}  // namespace
