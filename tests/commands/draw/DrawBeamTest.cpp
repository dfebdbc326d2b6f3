// The beam command: outlines by line position, width and position steps, the beam made.
#include "DrawFixture.h"
#include "beam/Beam2.h"
#include "commands/Command_DrawBeam.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

// Runs the beam command on an empty floor, first by asking it for outlines directly and then as a
// user would, with typed text and clicks. The command object is looked up in the manager and lives
// on between runs, so a width or line position set in one run is seen by the next. Results are
// read back as floor records, Beam2 children and undo entries.
class DrawBeamTest : public DrawTest {
protected:
    Command_DrawBeam& command() { return *dynamic_cast<Command_DrawBeam*>(manager->findCommand("DrawBeam")); }
    size_t beams() const { return floor->childrenOfType<Beam2>().size(); }
};

// Corners are compared in order, so the starting corner and the direction round the outline
// matter, not just the shape. The size check comes first because a failed ASSERT leaves this
// helper before want is indexed past its end.
void expectCorners(const std::vector<V>& got, const std::vector<V>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6f) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6f) << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-6f) << i;
    }
}

}  // namespace

TEST_F(DrawBeamTest, OutlineByLinePosition)
{
    struct Case {
        const char* name;
        V start, end;
        int line;
        std::vector<V> corners;
    };
    // The width is still the initial 0.3 m: a centred line gives z from -0.15 to 0.15, and -1 puts
    // the whole width on the +z side. Drawing backwards swaps the ends but not the sides.
    const Case cases[] = {
        {"centre", V(0, 0, 0), V(3, 0, 0), 0, {V(0, 0, -0.15f), V(3, 0, -0.15f), V(3, 0, 0.15f), V(0, 0, 0.15f)}},
        {"drawn backwards", V(3, 0, 0), V(0, 0, 0), 0,
         {V(3, 0, -0.15f), V(0, 0, -0.15f), V(0, 0, 0.15f), V(3, 0, 0.15f)}},
        {"upper edge", V(0, 0, 0), V(3, 0, 0), -1, {V(0, 0, 0), V(3, 0, 0), V(3, 0, 0.3f), V(0, 0, 0.3f)}},
        {"lower edge", V(0, 0, 0), V(3, 0, 0), 1, {V(0, 0, -0.3f), V(3, 0, -0.3f), V(3, 0, 0), V(0, 0, 0)}},
        // Along z the beam lies towards +x from a left edge.
        {"left edge along z", V(0, 0, 2), V(0, 0, 0), -1, {V(0, 0, 2), V(0, 0, 0), V(0.3f, 0, 0), V(0.3f, 0, 2)}},
        {"height ignored", V(0, 5, 0), V(3, 5, 0), 0,
         {V(0, 0, -0.15f), V(3, 0, -0.15f), V(3, 0, 0.15f), V(0, 0, 0.15f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        command().referenceLine = c.line;
        expectCorners(command().beamOutline(c.start, c.end), c.corners);
    }
}

TEST_F(DrawBeamTest, TwoClicksAddABeamThatOneUndoTakesBack)
{
    type("db");
    EXPECT_EQ(activeKeyword(), "DrawBeam");
    EXPECT_EQ(host.prompts.back(), command().prompts[0] + "当前梁宽 300  基准线 居中");
    click(0, 0, 0);
    hover(3, 0, 0);
    ASSERT_FALSE(manager->previewPool.empty());
    EXPECT_EQ(manager->previewPool[0]->outline->lines.front().vertices.size(), 4u);
    click(3, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(records(3), 1u);
    EXPECT_EQ(beams(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(beams(), 0u);
}

TEST_F(DrawBeamTest, WidthAndLinePositionStepsReturnAndStayForTheNextBeam)
{
    type("db");
    click(0, 0, 0);
    type("w");
    EXPECT_EQ(command().step, 2);
    type("");  // no width: refused, the step stays
    EXPECT_EQ(command().step, 2);
    type("250");
    EXPECT_EQ(command().step, 1);
    EXPECT_FLOAT_EQ(command().beamWidth, 0.25f);
    // The first click survives the detour through the width step, so the beam can be finished
    // without clicking it again.
    EXPECT_EQ(command().startPoint.x, 0.0f);
    EXPECT_NE(host.prompts.back().find("当前梁宽 250"), std::string::npos);
    type("c");
    EXPECT_EQ(command().step, 3);
    type("l");
    EXPECT_EQ(command().step, 1);
    EXPECT_EQ(command().referenceLine, -1);
    type("3000,0");
    EXPECT_FALSE(manager->hasActiveCommand());
    // The next run keeps width and position; "c" and an empty line centre the line again.
    type("db");
    EXPECT_EQ(host.prompts.back(), command().prompts[0] + "当前梁宽 250  基准线 左 上");
    type("c");
    type("");
    EXPECT_EQ(command().referenceLine, 0);
    // No start point was clicked in this run, so the step returns to 0 and not to 1 as above.
    EXPECT_EQ(command().step, 0);
}

TEST_F(DrawBeamTest, WithoutACurrentFloorNothingIsMade)
{
    // Without this flag the floor no longer counts as current, yet the command still takes both
    // clicks and ends.
    floor->displayFlags &= ~BaseObject::kDrawable;
    type("db");
    click(0, 0, 0);
    click(2, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(records(3), 0u);
}
