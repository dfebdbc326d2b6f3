/*
 * Draws with the line, polyline, closed outline and rectangle commands and checks the resulting
 * geometry. Clicks, typed text and cancelling go through the manager or straight to a command
 * object placed on its stack; finished lines are read back from the object manager, rectangle
 * corners from the command itself. Clicks are in metres with the height in y, while typed and
 * printed coordinates are millimetres with plan Y equal to -z.
 */
#include <memory>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "command/CommandManager.h"
#include "commands/Command_Closedline.h"
#include "commands/Command_Rect.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"

using namespace zel;
using cmdtest::CommandTest;

namespace {

using V = VORN::Vector3;

// Flattens the outlines into one point list per line, in the order in which the object manager
// returns the shapes. Undone shapes are expected to be missing from the result, which the undo
// check relies on.
std::vector<std::vector<V>> liveLines(ObjectManager& objects)
{
    std::vector<std::vector<V>> out;
    for (const auto& shape : objects.auxiliaryLines()) {
        for (const auto& line : shape->outline->lines) {
            std::vector<V> points;
            for (const auto& v : line.vertices)
                points.push_back(v.position());
            out.push_back(points);
        }
    }
    return out;
}

// Three clicks make two segments and "c" adds the third, from (1, 0, -1) back to the first point.
// All three must share one undo record, so a single "u" removes the triangle and a single "y"
// brings it back.
TEST_F(CommandTest, LineTriangleIsOneUndoStep)
{
    manager->executeText("line");
    click(0, 0, 0);
    click(1, 0, 0);
    click(1, 0, -1);
    manager->executeText("c");
    EXPECT_FALSE(manager->hasActiveCommand());
    const auto lines = liveLines(objects);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::vector<V>{V(0, 0, 0), V(1, 0, 0)}));
    EXPECT_EQ(lines[1], (std::vector<V>{V(1, 0, 0), V(1, 0, -1)}));
    EXPECT_EQ(lines[2], (std::vector<V>{V(1, 0, -1), V(0, 0, 0)}));
    for (const auto& shape : objects.auxiliaryLines()) {
        // Only the low four bits are compared; the higher bits of the style may hold anything.
        EXPECT_EQ(shape->lineStyle & 0xF, 6);
        EXPECT_EQ(shape->colourFlags, 1u);
    }
    EXPECT_EQ(undo.activeRecords().size(), 1u);
    // Works as the undo alias only because the line command has ended. During drawing the same
    // letter takes back the last segment.
    manager->executeText("u");
    EXPECT_TRUE(liveLines(objects).empty());
    manager->executeText("y");
    EXPECT_EQ(liveLines(objects).size(), 3u);
}

TEST_F(CommandTest, LineConsoleShowsTheClickedPoint)
{
    manager->executeText("line");
    click(1, 0, -2);
    // The click at (1, 0, -2) appears as X = 1 * 1000, Y = -(-2) * 1000 and Z = the height 0.
    EXPECT_TRUE(printed(" 起始点 ： X=1000 , Y=2000 , Z=0"));
    // Drops the start point's line, so that the last line can only come from the second click.
    console.lines.clear();
    click(3, 0, -2);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, " 当前点 ： X=3000 , Y=2000 , Z=0");
    EXPECT_EQ(host.prompts.back(), "请选择或者输入下一个点，或 [ 放弃（U）/ 退出（ESC）]：  ");
    EXPECT_EQ(host.mode, 0x80000u);
}

struct LineCase {
    const char* name;
    const char* keyword;
    std::vector<std::string> input;  // "@x y z" clicks, "@esc", typed text
    // Number of shapes left after the session. With 0 the two fields below are not looked at.
    size_t objects;
    size_t firstLineVertices;
    bool closed;
};

// The line command makes one object per segment, so three typed points give two objects of two
// vertices each. The polyline makes one object for the whole run, so four clicks and "c" give a
// single closed line of four vertices. A start point alone leaves nothing in either command.
const LineCase kLineCases[] = {
    {"line A B esc keeps one segment", "line", {"@0 0 0", "@1 0 0", "@esc"}, 1, 2, false},
    {"line A esc keeps nothing", "line", {"@0 0 0", "@esc"}, 0, 0, false},
    {"line typed points", "line", {"1000,0", "2000,0", "2000,1000", "@esc"}, 2, 2, false},
    {"line c with one segment is ignored", "line", {"@0 0 0", "@1 0 0", "c", "@esc"}, 1, 2, false},
    {"pline closed square", "pline", {"@0 0 0", "@1 0 0", "@1 0 -1", "@0 0 -1", "c"}, 1, 4, true},
    {"pline open by enter", "pline", {"@0 0 0", "@1 0 0", ""}, 1, 2, false},
    {"pline single vertex by enter", "pline", {"@0 0 0", ""}, 0, 0, false},
    {"pline undo last vertex", "pline", {"@0 0 0", "@1 0 0", "@2 0 0", "u", ""}, 1, 2, false},
};

TEST_F(CommandTest, LineAndPolylineCases)
{
    for (const auto& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // All rows share one object manager, so shapes of earlier rows are removed first;
        // otherwise they would be counted again.
        for (const auto& shape : objects.auxiliaryLines())
            shape->setRemoved(true, true, false);
        manager->executeText(c.keyword);
        for (const std::string& step : c.input) {
            // An empty step is legal below: step[0] of an empty string is the null character, so
            // it falls through to executeText as a bare Enter.
            if (step == "@esc") {
                // Cancelling ends the line command but keeps the segments already drawn.
                manager->cancelAll();
            } else if (step[0] == '@') {
                float x = 0, y = 0, z = 0;
                // Skips the '@' in front of the three numbers.
                std::sscanf(step.c_str() + 1, "%f %f %f", &x, &y, &z);
                click(x, y, z);
            } else {
                manager->executeText(step);
            }
        }
        EXPECT_FALSE(manager->hasActiveCommand());
        const auto made = objects.auxiliaryLines();
        ASSERT_EQ(made.size(), c.objects);
        if (!made.empty()) {
            ASSERT_FALSE(made[0]->outline->lines.empty());
            EXPECT_EQ(made[0]->outline->lines[0].vertices.size(), c.firstLineVertices);
            EXPECT_EQ(made[0]->outline->lines[0].closed, c.closed);
        }
    }
}

TEST_F(CommandTest, LineUndoOfTheOnlySegmentRestartsAtA)
{
    manager->executeText("line");
    click(1, 0, -2);
    click(2, 0, -2);
    console.lines.clear();
    // Taking back the only segment does not end the command. It returns to the state after the
    // first click: the start point is printed again and the capture point goes back to (1, 0, -2).
    manager->executeText("u");
    EXPECT_TRUE(printed(" 起始点 ： X=1000 , Y=2000 , Z=0"));
    EXPECT_EQ(activeKeyword(), "line");
    EXPECT_TRUE(host.capture.positionEquals(V(1, 0, -2), 1e-6f));
    click(1, 0, -3);
    manager->cancelAll();
    const auto lines = liveLines(objects);
    ASSERT_EQ(lines.size(), 1u);
    // The new segment has to begin at the old start point, and the segment that was taken back
    // must not reappear.
    EXPECT_EQ(lines[0], (std::vector<V>{V(1, 0, -2), V(1, 0, -3)}));
}

TEST_F(CommandTest, LineRejectsUnusableTextAndShowsTheRubberBand)
{
    manager->executeText("line");
    click(0, 0, 0);
    // Text that is neither an option nor a coordinate is refused without ending the command, so
    // the rubber band below still starts at the first click.
    manager->executeText("xyz");
    EXPECT_TRUE(printed("参数错误，无法识别命令....."));
    // onMouseMove reads the cursor from the host, just as a click does, so it is set first.
    host.cursor = V(2, 0, 0);
    manager->onMouseMove();
    ASSERT_FALSE(manager->previewPool.empty());
    // Held by reference and read again after the cancel: the pool has to keep the object and only
    // hide it.
    const auto& preview = *manager->previewPool[0];
    EXPECT_TRUE(preview.displayFlags & BaseObject::kVisible);
    ASSERT_EQ(preview.outline->lines.size(), 1u);
    // Vertex 1 is the moving end, which follows the cursor; vertex 0 is the clicked point.
    EXPECT_EQ(preview.outline->lines[0].vertices[1].position(), V(2, 0, 0));
    manager->cancelAll();
    EXPECT_FALSE(preview.displayFlags & BaseObject::kVisible);
}

// A drawing command built on the closed outline reads it in its own end.
class CapturingOutline : public Command_Closedline {
public:
    void end(bool completed) override
    {
        // The outline is copied before the base class ends the command, because the shape is not
        // to be relied on afterwards. With no shape or no line the copy stays empty.
        if (drawShape && !drawShape->outline->lines.empty())
            captured = drawShape->outline->lines.front();
        Command_Closedline::end(completed);
    }
    SingleLine captured;
};

TEST_F(CommandTest, ClosedOutlineClickNearTheFirstVertexCloses)
{
    CapturingOutline outline;
    // The object is not a registered command, so it is put on the stack by hand for clicks to
    // reach it. The stack holds a plain pointer to this local variable.
    manager->activeCommands.push_back(&outline);
    outline.onInput("pline");
    click(0, 0, 0);
    click(1, 0, 0);
    click(1, 0, -1);
    // This point lies 0.5 mm from the first vertex (0.4 and 0.3 mm along the axes). It closes the
    // outline and is not stored, which leaves three vertices.
    click(0.0004f, 0, 0.0003f);
    EXPECT_EQ(outline.step, -1);
    ASSERT_EQ(outline.captured.vertices.size(), 3u);
    EXPECT_TRUE(outline.captured.closed);
    // Unlike pline, the closed outline leaves no line in the model; a derived command has to take
    // the points in end.
    EXPECT_TRUE(objects.auxiliaryLines().empty());
    EXPECT_EQ(outline.prompt(), "");
    // The pointer must leave the stack before the local command is destroyed.
    manager->activeCommands.clear();
}

TEST_F(CommandTest, ClosedOutlineEnterWithOneVertexCancels)
{
    Command_Closedline outline;
    manager->activeCommands.push_back(&outline);
    outline.onInput("pline");
    click(0, 0, 0);
    // One vertex makes no outline, so Enter ends the command here just as a cancel would, with
    // nothing drawn.
    outline.onInput("");
    EXPECT_EQ(outline.step, -1);
    EXPECT_TRUE(objects.auxiliaryLines().empty());
    manager->activeCommands.clear();
}

// ---- rectangle ------------------------------------------------------------------------------------

class RectTest : public CommandTest {
protected:
    void SetUp() override
    {
        // The fixture of the base class has to be set up before the building and its floor are
        // added to its object manager.
        CommandTest::SetUp();
        objects.buildings.push_back(std::make_shared<BuildingRecord>());
        objects.currentBuilding().addFloor(1);
    }
    std::vector<std::pair<float, float>> plan(const Command_Rect& r)
    {
        std::vector<std::pair<float, float>> out;
        for (const auto& c : r.corners)
            out.emplace_back(c.x, c.z);
        return out;
    }
};

// Compares the plan position only; the height in y is ignored. The size check leaves just this
// helper when it fails, not the calling test.
void expectCorners(const std::vector<V>& corners, const std::vector<std::pair<float, float>>& want)
{
    ASSERT_EQ(corners.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(corners[i].x, want[i].first, 1e-5) << i;
        EXPECT_NEAR(corners[i].z, want[i].second, 1e-5) << i;
    }
}

TEST_F(RectTest, TwoCornersAlongTheScreen)
{
    // This is the registered object that executeText starts, so its corners can still be read
    // after the command has ended.
    auto* rect = static_cast<Command_Rect*>(manager->findCommand("Rect"));
    ASSERT_FALSE(objects.currentBuilding().floors.empty());
    manager->executeText("rect");
    ASSERT_EQ(activeKeyword(), "Rect");
    click(0, 0, 0);
    // This snap bit is set only while the second corner is awaited and has to be cleared again
    // when the command ends.
    EXPECT_TRUE(host.snap & 0x800000u);
    click(3, 0, -2);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_FALSE(host.snap & 0x800000u);
    // The two clicks are opposite corners. The order starts at the first one and runs along x
    // before z.
    expectCorners(rect->corners, {{0, 0}, {3, 0}, {3, -2}, {0, -2}});
}

TEST_F(RectTest, ThreePointsTurnedSquare)
{
    auto* rect = static_cast<Command_Rect*>(manager->findCommand("Rect"));
    manager->executeText("rect");
    manager->executeText("s");
    EXPECT_EQ(rect->step, 2);
    click(0, 0, 0);
    click(1, 0, 1);
    host.cursor = V(2, 0, 0);
    manager->onMouseMove();
    click(2, 0, 0);
    // The first two clicks give one edge, (0, 0) to (1, 1), and the third click is the next
    // corner. The fourth follows as first + third - second: (0 + 2 - 1, 0 + 0 - 1) = (1, -1).
    expectCorners(rect->corners, {{0, 0}, {1, 1}, {2, 0}, {1, -1}});
}

TEST_F(RectTest, ModeLettersAndTypedNumbers)
{
    auto* rect = static_cast<Command_Rect*>(manager->findCommand("Rect"));
    manager->executeText("rect");
    manager->executeText("1000,2000");
    // A typed pair is not taken as the first corner: the command still waits in step 0.
    EXPECT_EQ(rect->step, 0);
    click(0, 0, 0);
    // The letter changes the mode even after a corner was clicked. That corner is dropped, and
    // step 2 waits for a new first point.
    manager->executeText("s");
    EXPECT_EQ(rect->step, 2);
    click(0, 0, 0);
    console.lines.clear();
    manager->executeText("r");
    EXPECT_EQ(rect->step, 0);
    // Going back to the two-corner mode prints the header again. The place of the alias is blank
    // because Rect has no shortcut.
    EXPECT_TRUE(printed("   (  Rect  )  画矩形  ：  "));
}

TEST_F(RectTest, RefusedOutsideTheModelPhase)
{
    host.phase = 1;
    manager->executeText("rect");
    EXPECT_TRUE(printed("请切换到模型阶段，并确保在相应楼层的时候进行此操作。"));
    EXPECT_FALSE(manager->hasActiveCommand());
    auto* rect = static_cast<Command_Rect*>(manager->findCommand("Rect"));
    // The refusal lists the allowed phases by name, joined with a slash, so with two of them the
    // text gets longer. Phase 4 is in neither list.
    rect->allowedPhases = {2, 1};
    host.phase = 4;
    manager->executeText("rect");
    EXPECT_TRUE(printed("请切换到模型阶段/识别(搜索)完成阶段，并确保在相应楼层的时候进行此操作。"));
}

}  // namespace
