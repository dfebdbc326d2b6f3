// Turning the truss direction of slab panels: which panels count, the typed angles, the quarter
// turn, a picked edge, refusals and the one undo step of a run.
#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

// Runs the walkingdirection command on a small slab region through the command manager, then reads
// the result from the panels' world X axes, the printed console lines and the undo count. The
// command works on the selection that is in place when it starts, and takes its direction from a
// typed answer or from the line the host reports as captured when a click comes.
class WalkingDirectionTest : public slabcmd::SlabCommandTest {
protected:
    // A region of four panels, the last a TC panel.
    void SetUp() override
    {
        // gtest calls only this override, so the base has to be called here; without it manager
        // stays null and type() would dereference it.
        SlabCommandTest::SetUp();
        region = zel::makeObject<Plate>();
        for (int i = 0; i < 4; ++i) {
            // The spacing equals the panel width, so the panels start at z = 0, 1.2, 2.4 and 3.6.
            auto panel = rectanglePanel(3, 1.2f, Vector3(0, 0, 1.2f * float(i)));
            region->addChild(panel);
            panels.push_back(panel);
        }
        panels[3]->ownSetting->slabType = 2;
    }
    // The selection is set before the command name is typed, so the command goes straight on to
    // the direction and the second typed line is its answer.
    void run(std::vector<std::shared_ptr<BaseObject>> selected, const std::string& answer)
    {
        host.mainSelection.objects = std::move(selected);
        type("walkingdirection");
        type(answer);
    }
    // The sign counts: an axis along +Z fails against an expected -Z, although both lie on the
    // same line.
    static void expectAxis(const subPlate& panel, const Vector3& axis, const std::string& name)
    {
        const Vector3 x = panel.getWorldXAxis();
        EXPECT_NEAR(x.x, axis.x, 1e-4f) << name;
        EXPECT_NEAR(x.z, axis.z, 1e-4f) << name;
    }
    std::shared_ptr<Plate> region;
    std::vector<std::shared_ptr<subPlate>> panels;
};

TEST_F(WalkingDirectionTest, RegionPanelsCountOnceWithoutTcPanels)
{
    // panels[0] is reached twice, through the region and by itself, yet the count is 3: four
    // panels less the TC one.
    run({region, panels[0]}, "90");
    EXPECT_TRUE(printed(" 成功旋转 3 个已切分子板。"));
    EXPECT_EQ(activeKeyword(), "");
    for (int i = 0; i < 3; ++i)
        expectAxis(*panels[size_t(i)], Vector3(0, 0, -1), "panel " + std::to_string(i));
    expectAxis(*panels[3], Vector3(1, 0, 0), "TC panel");
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(WalkingDirectionTest, TypedAngles)
{
    struct Case {
        const char* typed;
        bool startTurned;  // the panel starts along -Z
        Vector3 axis;
    };
    // 270 ends on the same axis as 90, not on the opposite one. The zero cases start turned,
    // because an untouched panel already lies along +X and would pass without any turn.
    const Case cases[] = {
        {"90", false, Vector3(0, 0, -1)},
        {"270", false, Vector3(0, 0, -1)},
        {"0", true, Vector3(1, 0, 0)},
        {"@0", true, Vector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        auto panel = rectanglePanel(3, 1.2f);
        if (c.startTurned)
            panel->setWalkingDirection(Vector3(0, 0, -1));
        run({panel}, c.typed);
        expectAxis(*panel, c.axis, c.typed);
        EXPECT_EQ(activeKeyword(), "") << c.typed;
    }
}

TEST_F(WalkingDirectionTest, QuarterTurnKeepsDifferentPanelsDifferent)
{
    panels[1]->setWalkingDirection(Vector3(0, 0, -1));
    run({panels[0], panels[1]}, "F");
    EXPECT_TRUE(printed(" 成功旋转 2 个已切分子板。"));
    const Vector3 a = panels[0]->getWorldXAxis(), b = panels[1]->getWorldXAxis();
    // A dot product near 0 accepts either sense of the quarter turn. Setting both panels to one
    // common direction would fail one of the two checks.
    EXPECT_LT(std::fabs(a.dotProduct(Vector3(1, 0, 0))), 1e-3f);
    EXPECT_LT(std::fabs(b.dotProduct(Vector3(0, 0, 1))), 1e-3f);
}

TEST_F(WalkingDirectionTest, OneUndoStepRestoresEveryPanel)
{
    // The outline is checked besides the axis; to_string compares the coordinate to six decimals.
    std::vector<std::string> outlines;
    for (const auto& panel : panels)
        outlines.push_back(std::to_string(panel->baseOutline.lines.front().vertices[1].x));
    run({region}, "90");
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    for (size_t i = 0; i < panels.size(); ++i) {
        expectAxis(*panels[i], Vector3(1, 0, 0), "panel " + std::to_string(i));
        EXPECT_EQ(std::to_string(panels[i]->baseOutline.lines.front().vertices[1].x), outlines[i]);
    }
    undo.redo();
    expectAxis(*panels[0], Vector3(0, 0, -1), "redo");
}

TEST_F(WalkingDirectionTest, PickedEdgeGivesTheDirection)
{
    host.mainSelection.objects = {panels[0]};
    type("walkingdirection");
    EXPECT_EQ(host.mode, 0x200000u);
    // Without a marked edge a click does nothing.
    click(1, 1);
    EXPECT_EQ(activeKeyword(), "WalkingDirection");
    // From (2,0,3) to (2,0,1) the edge runs by (0,0,-2), which gives the unit axis (0,0,-1).
    host.lineA = Vector3(2, 0, 3);
    host.lineB = Vector3(2, 0, 1);
    // While the kind is 0 the host reports no captured line, which is why the earlier click
    // changed nothing.
    host.lineKind = subPlate::kTypeFlag;
    click(1, 1);
    expectAxis(*panels[0], Vector3(0, 0, -1), "edge");
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(WalkingDirectionTest, RefusedDirectionsRecordNothing)
{
    // A vertical edge (a 3D view) has no plan direction: each panel refuses it.
    host.mainSelection.objects = {panels[0], panels[1]};
    type("walkingdirection");
    // The ends differ by (0,3,0), so nothing is left in x and z to take a direction from.
    host.lineA = Vector3(2, 0, 3);
    host.lineB = Vector3(2, 3, 3);
    host.lineKind = subPlate::kTypeFlag;
    click(1, 1);
    EXPECT_EQ(undoCount(), 0u);
    for (const auto& line : console.lines)
        EXPECT_EQ(line.text.find("成功旋转"), std::string::npos);
    EXPECT_TRUE(printed("选择的方向无效，请调整到板平面图后重新选择"));
    // A direction a panel already has turns nothing either.
    run({panels[0]}, "0");
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(WalkingDirectionTest, NothingUsableOrNoNumber)
{
    run({panels[3]}, "90");
    EXPECT_TRUE(printed(" 没有选中板或已切分子板，无法旋转桁架筋。"));
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(activeKeyword(), "");

    host.mainSelection.objects = {panels[0]};
    type("walkingdirection");
    auto* command = manager->findCommand("walkingdirection");
    EXPECT_FALSE(command->acceptsInput("x"));
    EXPECT_TRUE(command->acceptsInput("45"));
    EXPECT_TRUE(command->acceptsInput("f"));
    // Handed straight to the command, so its own answer to bad text is tested; it prints the error
    // and stays at step 1.
    command->onInput("x");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(command->stepPosition(), 1);
}

}  // namespace
