// The rectangle commands on a wall face: openings, longitudinal-bar and hoop densification zones,
// break zones and free holes, by typed corners and by clicks, with their refusals and undo.
#include "WallCommandFixture.h"

#include "commands/Command_Wall3D_AddDoor.h"
#include "commands/Command_Wall3D_AddFreeHole.h"

using namespace zel;
using walltest::V;
using walltest::WallCommandTest;

namespace {

// Drives a command wholly by typed text and judges the outcome from what the wall's segments
// report, so a test does not depend on the command's own idea of success.
class FaceRectangleTest : public WallCommandTest {
protected:
    // Reads at most one opening from a segment, so the size counts segments with an opening. The
    // entries are copies, taken afresh on each call, which is why the tests call this again after
    // an undo.
    std::vector<SegmentOpening> openings() const
    {
        std::vector<SegmentOpening> out;
        for (const auto& s : wall->segments)
            if (const SegmentOpening* o = s->firstOpening())
                out.push_back(*o);
        return out;
    }
    // The keyword starts the command and each further text answers its current prompt, so the
    // order matters. A wall must already be selected; tests that run a second command select it
    // again first.
    void run(const std::string& keyword, const std::vector<std::string>& typed)
    {
        type(keyword);
        for (const auto& t : typed)
            type(t);
    }
};

}  // namespace

TEST_F(FaceRectangleTest, TypedCornersInAnyOrderMakeTheSameOpening)
{
    // The first text is a corner in millimetres and the second an offset from it. 1900,2100 with
    // -900,-2100 gives the corner 1000,0, and 1000,2100 with 900,-2100 gives 1900,0, so all three
    // span x 1000 to 1900 and y 0 to 2100.
    const std::vector<std::vector<std::string>> orders = {
        {"1000,0", "900,2100"}, {"1900,2100", "-900,-2100"}, {"1000,2100", "900,-2100"}};
    for (const auto& corners : orders) {
        SCOPED_TRACE(corners[0]);
        undo.clear();
        console.lines.clear();
        run("wa", corners);
        EXPECT_FALSE(manager->hasActiveCommand());
        // Cutting at fixed positions works because every first corner here has a four-digit x:
        // "1900,2100" splits into 1900 and, past the comma, 2100.
        EXPECT_TRUE(printedLevel(" 已选择第一点（相对于墙体左下角坐标） ： X=" + corners[0].substr(0, 4) + " , Y=" +
                                     corners[0].substr(5),
                                 3));
        EXPECT_TRUE(printedLevel("添加成功", 3));
        const auto o = openings();
        ASSERT_EQ(o.size(), 1u);
        // Clipped by the wall's edges and joints: x 1.0 to 1.9 and inside 0 to 2.1 in height.
        EXPECT_NEAR(o[0].x0, 1.0f, 1e-4f);
        EXPECT_NEAR(o[0].x1, 1.9f, 1e-4f);
        EXPECT_GE(o[0].bottom, -1e-4f);
        EXPECT_LE(o[0].top, 2.1f + 1e-4f);
        EXPECT_EQ(undoCount(), 1u);
        undo.undo();
        EXPECT_TRUE(openings().empty());
        select({wall});
    }
}

TEST_F(FaceRectangleTest, ANarrowOpeningIsRefusedAndLeavesNoUndoStep)
{
    // The opening would run from x 1000 to 1040, just 40 mm wide. The refusal also ends the
    // command, and its message must be the last line printed.
    run("wa", {"1000,0", "40,2000"});
    EXPECT_TRUE(openings().empty());
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().level, 2);
}

TEST_F(FaceRectangleTest, ClickedCornersOnTheFaceAndInAPlanView)
{
    type("wa");
    clickFace(0.5f, 0.2f);
    hoverFace(1.2f, 2.0f);
    ASSERT_FALSE(manager->previewPool.empty());
    EXPECT_TRUE(manager->previewPool[0]->displayFlags & BaseObject::kVisible);
    clickFace(1.2f, 2.0f);
    ASSERT_EQ(openings().size(), 1u);
    EXPECT_NEAR(openings()[0].x0, 0.5f, 1e-3f);
    EXPECT_NEAR(openings()[0].x1, 1.2f, 1e-3f);
    // Takes the clicked opening away again, so that the count of 1 after the plan clicks can only
    // be the new one.
    undo.undo();
    // Two plan clicks: from the plan height (900) up by the wall height, clipped to the wall.
    select({wall});
    lookDown();
    type("wa");
    clickPlan(1.8f);
    clickPlan(2.6f);
    ASSERT_EQ(openings().size(), 1u);
    EXPECT_NEAR(openings()[0].bottom, 0.9f, 1e-3f);
    EXPECT_GT(openings()[0].top, 1.5f);
}

TEST_F(FaceRectangleTest, MissesTypedTextAndTrussWalls)
{
    type("wa");
    // Looking along the wall no face is met (a picked wall takes any point of its face plane).
    host.view = V(1, 0, 0);
    click(1, 1, 0.5f);
    EXPECT_TRUE(printedLevel("没有点中墙体，请在要开洞的墙体上点击", 3));
    // A corner needs two numbers; a single one is rejected and the command stays at its first
    // step, ready for another try.
    type("1000");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(manager->activeCommand()->step, 1);
    manager->cancelAll();
    // A truss composite wall is not taken by the opening and break-zone commands.
    wall->mainSetting->wallPrefabType = 3;
    for (const char* keyword : {"wa", "wabk"}) {
        select({wall});
        type(keyword);
        // Both commands are looked up by name and share this base type, so one check of the wall
        // list serves for either keyword.
        auto* command = dynamic_cast<Command_Wall3D_AddDoor*>(manager->findCommand(keyword == std::string("wa") ? "Wall3D_AddDoor" : "Wall3D_AddHoopBrake"));
        EXPECT_TRUE(command->selectedWalls.empty()) << keyword;
        // Ends the command before the next round, whose keyword would otherwise be typed into a
        // command still waiting for input.
        manager->cancelAll();
    }
    select({wall});
    type("wam");
    EXPECT_EQ(dynamic_cast<Command_Wall3D_AddDoor*>(manager->activeCommand())->selectedWalls.size(), 1u);
    manager->cancelAll();
}

TEST_F(FaceRectangleTest, EndPointZonesMergeOrAreRefusedInside)
{
    // The range expected of the first zone in the list after the command, whether or not the typed
    // one was added.
    struct Case {
        std::vector<std::string> corners;
        // In turn: 300 to 600 lies inside the existing zone and is refused; 100 to 600 overlaps
        // its start and widens it to 0.1 to 1.0; 2000 to 2300 is clear of it, so the first zone
        // keeps its range.
        bool added;
        float from, to;
    };
    // An existing zone 0.2 to 1.0 m.
    const Case cases[] = {
        {{"300,0", "300,500"}, false, 0.2f, 1.0f},
        {{"100,0", "500,500"}, true, 0.1f, 1.0f},
        {{"2000,0", "300,500"}, true, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners[0]);
        // Set directly on the wall, so it is no undo step; with the history cleared as well, the
        // count below belongs to this round alone.
        wall->spanListA = {{0.2f, 1.0f}};
        undo.clear();
        select({wall});
        run("wam", c.corners);
        ASSERT_FALSE(wall->spanListA.empty());
        EXPECT_NEAR(wall->spanListA[0].first, c.from, 1e-5f);
        EXPECT_NEAR(wall->spanListA[0].second, c.to, 1e-5f);
        EXPECT_EQ(undoCount(), c.added ? 1u : 0u);
        if (c.added) {
            undo.undo();
            // One undo must both remove a separate zone and bring a widened one back to its old
            // start.
            ASSERT_EQ(wall->spanListA.size(), 1u);
            EXPECT_NEAR(wall->spanListA[0].first, 0.2f, 1e-5f);
        }
    }
}

TEST_F(FaceRectangleTest, HoopZonesThatTouchAreRefusedAndOnesWithAGapAdded)
{
    // Covers 200 to 600 in both directions, the second text being the size.
    run("wadh", {"200,200", "400,400"});
    ASSERT_EQ(wall->rectList.size(), 1u);
    select({wall});
    run("wadh", {"600,200", "300,300"});  // touches at x = 0.6
    EXPECT_EQ(wall->rectList.size(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    select({wall});
    // Starting at 610 leaves 10 mm to the first zone's edge at 600, which is enough.
    run("wadh", {"610,200", "300,300"});
    EXPECT_EQ(wall->rectList.size(), 2u);
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    EXPECT_EQ(wall->rectList.size(), 1u);
    undo.redo();
    EXPECT_EQ(wall->rectList.size(), 2u);
}

TEST_F(FaceRectangleTest, OptionEDeletesTheKindOnEverySelectedWallOneUndoStepEach)
{
    auto second = addWall(V(0, 0, 2), V(3, 0, 2));
    wall->spanListB = {{0.1f, 0.4f}};
    second->spanListB = {{0.5f, 0.9f}};
    select({wall, second});
    type("wabk");
    type("e");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(wall->spanListB.empty());
    EXPECT_TRUE(second->spanListB.empty());
    // Each wall's deletion is recorded separately, so both undos are needed to get the two zones
    // back.
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    undo.undo();
    EXPECT_EQ(wall->spanListB.size(), 1u);
    EXPECT_EQ(second->spanListB.size(), 1u);
}

TEST_F(FaceRectangleTest, FreeHoleRangeStaysBetweenRunsAndShowsInThePrompt)
{
    // The reference is kept across several runs, as the chosen range is read from the same command
    // object after it has ended.
    auto& command = *dynamic_cast<Command_Wall3D_AddFreeHole*>(manager->findCommand("Wall3D_AddFreeHole"));
    type("wah");
    EXPECT_NE(host.prompts.back().find("(当前范围：内外贯通)  "), std::string::npos);
    // Opens the range choice as step 3; the letter typed there sets the range and leads back to
    // the first corner, with the prompt showing the new range.
    type("c");
    EXPECT_EQ(command.step, 3);
    type("n");
    EXPECT_EQ(command.step, 1);
    EXPECT_EQ(command.faceRange, 16);
    EXPECT_NE(host.prompts.back().find("(当前范围：内墙)  "), std::string::npos);
    type("1200,1000");
    type("300,300");
    ASSERT_EQ(wall->openingOutlines.size(), 1u);
    // The hole stores the range that was chosen when it was placed.
    EXPECT_EQ(wall->openingOutlines[0].kind, 16);
    EXPECT_EQ(undoCount(), 1u);
    // A hole over a door is refused and leaves no undo step; E deletes the holes.
    wall->addOpening(wall->clampOpening({2.0f, 2.1f, 2.6f, 0.0f, 0}, 0));
    wall->rebuildParts(false);
    select({wall});
    // Spans x 2100 to 2300 and y 500 to 700, wholly within the door's 2.0 to 2.6 m and 0 to 2.1 m.
    run("wah", {"2100,500", "200,200"});
    EXPECT_EQ(wall->openingOutlines.size(), 1u);
    // The door was added directly and is no step, so this 1 is still the first hole's.
    EXPECT_EQ(undoCount(), 1u);
    // The range outlives the run that set it and applies to the next one.
    EXPECT_EQ(command.faceRange, 16);
    select({wall});
    run("wah", {"e"});
    EXPECT_TRUE(wall->openingOutlines.empty());
    undo.undo();
    EXPECT_EQ(wall->openingOutlines.size(), 1u);
}
