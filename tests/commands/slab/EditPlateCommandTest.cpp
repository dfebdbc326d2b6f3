// Outline editing of opened slab panels: markers on the vertices, scripted runs of moves,
// insertions, deletions, duplicate removal and local undo, each ending in one undo step.
#include <gtest/gtest.h>

#include <utility>

#include "SlabCommandFixture.h"
#include "commands/Command_EditPlate.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

using Plan = std::vector<std::pair<float, float>>;

std::shared_ptr<subPlate> panelWithOutline(const Plan& corners)
{
    auto panel = rectanglePanel(1, 1);
    SingleLine& line = panel->baseOutline.lines[0];
    line.vertices.clear();
    for (const auto& [x, z] : corners)
        line.vertices.emplace_back(Vector3(x, 0, z), 0.0f);
    return panel;
}

// Drops y and keeps the vertex order, so a result can be compared with a table row vertex by
// vertex.
Plan planOf(const SingleLine& line)
{
    Plan out;
    for (const auto& v : line.vertices)
        out.emplace_back(v.x, v.z);
    return out;
}

std::string planText(const Plan& plan)
{
    std::string out;
    for (const auto& [x, z] : plan)
        out += "(" + std::to_string(x) + "," + std::to_string(z) + ")";
    return out;
}

// Compares index by index with 0.1 mm tolerance on each coordinate. The same polygon started at
// another vertex or walked the other way counts as different, so the expected plans must list the
// vertices in the command's own order.
bool samePlan(const Plan& a, const Plan& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].first - b[i].first) > 1e-4f || std::fabs(a[i].second - b[i].second) > 1e-4f)
            return false;
    return true;
}

class EditPlateTest : public slabcmd::SlabCommandTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the manager used on the next line belongs to it.
        SlabCommandTest::SetUp();
        command = static_cast<Command_EditPlate*>(manager->findCommand("editplate"));
        // The cast is unchecked, and a missing command stays null through it. A fatal failure in
        // SetUp keeps the test body from running, so the tests can use the pointer without testing
        // it again.
        ASSERT_NE(command, nullptr);
    }
    // Selects the markers of the listed vertices of line `line` of the first panel, as a pick
    // in the main window followed by the click the command sees.
    void select(const std::vector<int>& points, int line = 0, const subPlate* panel = nullptr)
    {
        host.mainSelection.clear();
        for (size_t i = 0; i < command->endpointMarkers.size(); ++i) {
            // endpointMarkers and markerTags run in parallel: the tag at index i tells which
            // panel, line and vertex marker i stands for. A tag without a panel belongs to a
            // marker that is not in use. With `panel` left null the numbers match in every open
            // panel, so a test with two panels has to name one.
            const auto& tag = command->markerTags[i];
            if (tag.panel && (!panel || tag.panel == panel) && tag.line == line &&
                std::find(points.begin(), points.end(), tag.point) != points.end())
                host.mainSelection.objects.push_back(command->endpointMarkers[i]);
        }
        manager->onClick();
    }
    Command_EditPlate* command = nullptr;
};

// With an empty group the command ends during its own start, before any undo record is opened.
TEST_F(EditPlateTest, NoPanelInTheOpenGroupLeavesNoCommand)
{
    open({});
    type("ep");
    EXPECT_TRUE(printed("请先打开至少一块板"));
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(EditPlateTest, MarkersStandOnEveryVertexButCableBoxFrames)
{
    // The panel is moved away from the origin so that world and panel coordinates differ: vertex
    // (3, 2) has to show up at (13, 7).
    auto panel = rectanglePanel(3, 2, Vector3(10, 0, 5));
    SingleLine hole;
    hole.closed = true;
    hole.kind = 1;
    for (const auto& [x, z] : Plan{{1, 1}, {1.5f, 1}, {1.5f, 1.5f}})
        hole.vertices.emplace_back(Vector3(x, 0, z), 0.0f);
    SingleLine box = hole;
    box.kind = 3;
    panel->baseOutline.lines.push_back(hole);
    panel->baseOutline.lines.push_back(box);
    open({panel});
    type("editplate");
    ASSERT_EQ(activeKeyword(), "editplate");
    EXPECT_TRUE(host.isolationLock);
    size_t shown = 0;
    for (size_t i = 0; i < command->endpointMarkers.size(); ++i)
        if (command->markerTags[i].panel) {
            ++shown;
            EXPECT_NE(command->markerTags[i].line, 2) << "cable-box frame";
        }
    // Four boundary corners and three hole corners; the frame's three would make it ten.
    EXPECT_EQ(shown, 7u);
    // Marker of vertex 2 (3, 2) stands 1 mm above the top face, in world coordinates.
    for (size_t i = 0; i < command->endpointMarkers.size(); ++i)
        if (command->markerTags[i].line == 0 && command->markerTags[i].point == 2) {
            // The qualified name calls that class's getPosition directly, without virtual
            // dispatch.
            const Vector3 p = command->endpointMarkers[i]->MultiThreadSceneNodePack::getPosition();
            EXPECT_NEAR(p.x, 13, 1e-5f);
            EXPECT_NEAR(p.z, 7, 1e-5f);
            EXPECT_NEAR(p.y, panel->getThickness() + 0.001f, 1e-5f);
        }
    // The preview holds the boundary and the hole, not the frame.
    ASSERT_TRUE(command->outlinePreview);
    EXPECT_EQ(command->outlinePreview->outline->lines.size(), 2u);
    // Only markers are kept in a selection.
    host.mainSelection.objects = {panel, command->endpointMarkers[0]};
    // The panel is dropped from the selection and the one marker stays, both in the host's list
    // and in the command's own selectedEndpoints.
    manager->onClick();
    EXPECT_EQ(host.mainSelection.objects.size(), 1u);
    EXPECT_EQ(command->selectedEndpoints.size(), 1u);
    // Ending the command releases the isolation lock and hides the markers. They stay in the
    // vector, which is why the loop below can still check their flags.
    type("x");
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_FALSE(host.isolationLock);
    for (const auto& marker : command->endpointMarkers)
        EXPECT_FALSE(marker->displayFlags & BaseObject::kVisible);
}

// One script per row on a 3 m x 2 m panel (or the row's own outline): the outline at the end of
// the run, the message it printed, and one global undo that brings the start back.
TEST_F(EditPlateTest, ScriptedRunsEndInOneUndoStep)
{
    // Each kind reads only its own fields: points for 's', text for 't', x and z for 'c' and 'h',
    // nothing for 'k'.
    struct Action {
        char kind;  // 's' select vertices of line 0, 't' type, 'c' click, 'h' hover, 'k' cancel (Esc)
        std::vector<int> points;
        std::string text;
        float x = 0, z = 0;
    };
    auto sel = [](std::vector<int> p) { return Action{'s', std::move(p), "", 0, 0}; };
    auto typed = [](std::string t) { return Action{'t', {}, std::move(t), 0, 0}; };
    auto clickAt = [](float x, float z) { return Action{'c', {}, "", x, z}; };
    auto hoverAt = [](float x, float z) { return Action{'h', {}, "", x, z}; };
    const Action esc{'k', {}, "", 0, 0};
    // Vertices 1 and 2 are the edge at x = 3, vertices 2 and 3 the edge at z = 2, and vertex 0 is
    // the origin. The selections in the rows rely on this numbering.
    const Plan rect{{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    // A null message skips the message check. Each row sets `recorded`, because even a run that
    // leaves the outline as it was, such as an immediate Esc, is expected to leave one undo step.
    struct Case {
        const char* name;
        Plan start;
        std::vector<Action> script;
        Plan end;
        const char* message;
        bool recorded;
    };
    // Typed coordinates are millimetres with the second number pointing along -Z: from 0,-2000 to
    // 0,-3000 moves vertices 2 and 3 by +1 m in z, from 2 to 3. A refused edit leaves fewer than
    // three distinct corners; moving x = 3 onto x = 0 leaves only (0, 0) and (0, 2), so the old
    // outline comes back. The insertion limit lies between the 0.19 and 0.21 rows. Rows that
    // expect the "no coincident vertex" message without typing d show that ending the command runs
    // that search too.
    const Case cases[] = {
        {"move the right edge by 1 m", rect, {sel({1, 2}), typed(""), clickAt(3, 0), clickAt(4, 0), typed("x")},
         {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, " 移动到目标点 ： ", true},
        {"typed distance", rect, {sel({2, 3}), typed("m"), typed("0,-2000"), typed("0,-3000"), typed("x")},
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, " 没有找到重叠的端点 ", true},
        {"move then u", rect, {sel({1, 2}), typed(""), clickAt(3, 0), clickAt(4, 0), typed("u"), typed("x")}, rect,
         " 没有找到重叠的端点 ", true},
        {"two moves, one u keeps the first", rect,
         {sel({1, 2}), typed(""), clickAt(3, 0), clickAt(4, 0), sel({2, 3}), typed(""), clickAt(0, 2),
          clickAt(0, 3), typed("u"), typed("x")},
         {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, nullptr, true},
        {"moving onto a neighbour collapses the line", rect,
         {sel({1, 2}), typed(""), clickAt(3, 0), clickAt(0, 0), typed("x")}, rect,
         "检测到无法形成闭合图形的边线，无法完成操作", true},
        {"delete one corner of four", rect, {sel({0}), typed("e"), typed("x")}, {{3, 0}, {3, 2}, {0, 2}}, nullptr,
         true},
        {"delete one corner of three", {{0, 0}, {3, 0}, {3, 2}}, {sel({0}), typed("e"), typed("x")},
         {{0, 0}, {3, 0}, {3, 2}}, "检测到无法形成闭合图形的边线，无法完成操作", true},
        {"delete two corners of four", rect, {sel({0, 1}), typed("e"), typed("x")}, rect,
         "检测到无法形成闭合图形的边线，无法完成操作", true},
        {"delete a middle collinear vertex", {{0, 0}, {1.5f, 0}, {3, 0}, {3, 2}, {0, 2}},
         {sel({1}), typed("e"), typed("x")}, rect, nullptr, true},
        {"delete with Enter in delete mode", {{0, 0}, {1.5f, 0.5f}, {3, 0}, {3, 2}, {0, 2}},
         {typed("e"), sel({1}), typed(""), typed("x")}, rect, nullptr, true},
        {"insert 0.19 from an edge", rect, {typed("i"), clickAt(1.5f, 0.19f), typed("x")},
         {{0, 0}, {1.5f, 0.19f}, {3, 0}, {3, 2}, {0, 2}}, nullptr, true},
        {"insert 0.21 from an edge", rect, {typed("i"), clickAt(1.5f, 0.21f), typed("x")}, rect,
         " 选择的点与已有边线过远，无法添加 ", true},
        {"insert on a vertex", rect, {typed("i"), clickAt(3, 0), typed("x")}, rect,
         " 选择的点与已有端点过近，无法添加 ", true},
        {"typed insertion point", rect, {typed("i"), typed("3100,-1000"), typed("x")},
         {{0, 0}, {3, 0}, {3.1f, 1}, {3, 2}, {0, 2}}, nullptr, true},
        {"d removes a coincident vertex", {{0, 0}, {3, 0}, {3, 0}, {3, 2}, {0, 2}}, {typed("d"), typed("x")}, rect,
         " 已经删除 1 个端点", true},
        {"d on a clean outline", rect, {typed("d"), typed("x")}, rect, " 没有找到重叠的端点 ", true},
        {"Esc while dragging keeps the earlier move", rect,
         {sel({1, 2}), typed(""), clickAt(3, 0), clickAt(4, 0), sel({2, 3}), typed(""), clickAt(0, 2),
          hoverAt(0, 5), esc},
         {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, nullptr, true},
        {"Esc straight away", rect, {esc}, rect, " 没有找到重叠的端点 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new panel, while the command, the console and the undo stack carry over
        // from the row before.
        auto panel = panelWithOutline(c.start);
        open({panel});
        // Without this a message printed by an earlier row could satisfy the check of this one.
        console.lines.clear();
        // Counted anew for each row, since the records of earlier rows are still on the stack
        // after their redo.
        const size_t before = undoCount();
        type("editplate");
        ASSERT_EQ(activeKeyword(), "editplate");
        for (const Action& a : c.script) {
            switch (a.kind) {
            case 's': select(a.points); break;
            case 't': type(a.text); break;
            case 'c': click(a.x, a.z); break;
            case 'h': hover(a.x, a.z); break;
            // Stands for Esc. Rows that end with it type no x, as the cancel itself has to close
            // the run.
            case 'k': manager->cancelAll(); break;
            }
        }
        EXPECT_EQ(activeKeyword(), "");
        const Plan result = planOf(panel->baseOutline.lines[0]);
        EXPECT_TRUE(samePlan(result, c.end)) << planText(result);
        if (c.message) {
            bool found = false;
            for (const auto& line : console.lines)
                found = found || line.text.rfind(c.message, 0) == 0;
            EXPECT_TRUE(found) << c.message;
        }
        // Fatal on a mismatch, because the lines below take the last record as the one this run
        // made.
        ASSERT_EQ(undoCount(), before + (c.recorded ? 1 : 0));
        ASSERT_FALSE(undo.activeRecords().back()->isOpen());
        // Open children would mean that a move, insertion or deletion inside the run was never
        // finished, even though the outer record is closed.
        for (UndoBase* child : undo.activeRecords().back()->children)
            EXPECT_FALSE(child->isOpen());
        // A single undo has to take back the whole script, for example both moves of a two-move
        // row and not just the last one.
        undo.undo();
        EXPECT_TRUE(samePlan(planOf(panel->baseOutline.lines[0]), c.start))
            << planText(planOf(panel->baseOutline.lines[0]));
        undo.redo();
        EXPECT_TRUE(samePlan(planOf(panel->baseOutline.lines[0]), c.end));
    }
}

// Hovering edits the real outline, not only a preview, so the vertices can be read between mouse
// moves.
TEST_F(EditPlateTest, DraggingFollowsTheCursorAndRotatedPanelsMoveInTheirFrame)
{
    auto panel = rectanglePanel(3, 2);
    panel->setOrientationAndNotify(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y));
    open({panel});
    type("editplate");
    // Vertex 1 is (3, 0) in the panel's frame. A world shift of +1 in X becomes +1 in the panel's
    // Z, so it ends at (3, 1).
    select({1});
    type("");
    click(0, 0);
    hover(1, 0);
    // World +X is the panel's +Z after a quarter turn about Y (local (x, z) -> world (z, -x)).
    EXPECT_NEAR(panel->baseOutline.lines[0].vertices[1].z, 1, 1e-4f);
    EXPECT_NEAR(panel->baseOutline.lines[0].vertices[1].x, 3, 1e-4f);
    // The shift is measured from the base point and replaces the one of the previous hover: z
    // becomes 2, not 1 + 2 = 3.
    hover(2, 0);
    EXPECT_NEAR(panel->baseOutline.lines[0].vertices[1].z, 2, 1e-4f);
    // The click decides the final place, even though the last hover was farther out.
    click(1, 0);
    EXPECT_NEAR(panel->baseOutline.lines[0].vertices[1].z, 1, 1e-4f);
    // After the target click the command is back at selecting vertices and still active, ready for
    // another move.
    EXPECT_EQ(command->stepPosition(), 0);
    type("x");
}

TEST_F(EditPlateTest, TwoPanelsAndTheirHolesAreEditedTogether)
{
    auto first = rectanglePanel(3, 2);
    // This panel's origin is at x = 5, so its hole edge at panel x = 2 lies at world x = 7, where
    // the base point is clicked below.
    auto second = rectanglePanel(3, 2, Vector3(5, 0, 0));
    SingleLine hole;
    hole.closed = true;
    hole.kind = 1;
    for (const auto& [x, z] : Plan{{1, 0.5f}, {2, 0.5f}, {2, 1.5f}, {1, 1.5f}})
        hole.vertices.emplace_back(Vector3(x, 0, z), 0.0f);
    second->baseOutline.lines.push_back(hole);
    open({first, second});
    const size_t before = undoCount();
    type("editplate");
    select({1, 2}, 1, second.get());
    type("");
    click(7, 0);
    click(7.25f, 0);
    EXPECT_NEAR(second->baseOutline.lines[1].vertices[1].x, 2.25f, 1e-4f);
    EXPECT_NEAR(second->baseOutline.lines[1].vertices[2].x, 2.25f, 1e-4f);
    // Insertion picks the nearest edge over both panels.
    type("i");
    // The point is 0.1 m from the first panel's edge at x = 0, within the insertion limit, while
    // the second panel starts almost 5 m away. The boundary grows from four to five vertices.
    click(0.1f, 1);
    EXPECT_EQ(first->baseOutline.lines[0].vertices.size(), 5u);
    type("x");
    // Edits on two different panels within one run still share one record, and the undo below
    // restores both.
    EXPECT_EQ(undoCount(), before + 1);
    undo.undo();
    EXPECT_EQ(first->baseOutline.lines[0].vertices.size(), 4u);
    EXPECT_NEAR(second->baseOutline.lines[1].vertices[1].x, 2, 1e-5f);
}

TEST_F(EditPlateTest, ModeLettersAndPrompts)
{
    open({rectanglePanel(3, 2)});
    type("ep");
    EXPECT_NE(command->prompt().find("（当前操作 ：移动端点 ）："), std::string::npos);
    type("i");
    // Inserting needs no selected vertex, so the letter leads straight to the point step.
    EXPECT_EQ(command->stepPosition(), 1);
    EXPECT_EQ(command->prompt().rfind("请选择插入位置", 0), 0u);
    EXPECT_NE(command->prompt().find("插入端点"), std::string::npos);
    EXPECT_TRUE(command->acceptsInput("e"));
    // Changing to delete mode from the point step returns to step 0, because deleting starts with
    // a selection.
    type("e");
    EXPECT_EQ(command->editMode, 2);
    EXPECT_EQ(command->stepPosition(), 0);
    // Enter with nothing selected does nothing.
    type("");
    EXPECT_EQ(command->stepPosition(), 0);
    type("m");
    select({0});
    // With a vertex selected, Enter moves on to the base point. Step 1 serves both this and the
    // insertion point, so the prompt and the accepted letters depend on the mode as well as the
    // step.
    type("");
    EXPECT_EQ(command->stepPosition(), 1);
    EXPECT_EQ(command->prompt(), "请选择或者输入基准点（当前操作 ：移动端点 ）：");
    EXPECT_FALSE(command->acceptsInput("q"));
    // At the base-point step a letter is no point.
    type("x");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(activeKeyword(), "editplate");
    // As x is refused at this step, the run is ended by a cancel.
    manager->cancelAll();
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(EditPlateTest, AnErrorInAStepLeavesTheStackUsable)
{
    auto panel = rectanglePanel(3, 2);
    open({panel});
    const size_t before = undoCount();
    type("editplate");
    select({1, 2});
    type("");
    click(3, 0);
    // By the time the base point is set, the run's record is on the stack and still open, so the
    // failure below hits a half-finished step.
    ASSERT_EQ(undoCount(), before + 1);
    ASSERT_TRUE(undo.activeRecords().back()->isOpen());
    // Leaves the outline displaced, which gives the cancel something to restore.
    hover(4, 0);
    host.failOnCapture = true;
    EXPECT_THROW(type("4,0"), std::runtime_error);
    // Switched off before the cancel, so that only the typed target point fails and the clean-up
    // runs normally.
    host.failOnCapture = false;
    manager->cancelAll();
    // Here the cancel takes the open record off the stack, unlike a plain Esc, which leaves one
    // closed step.
    EXPECT_EQ(undoCount(), before);
    EXPECT_TRUE(samePlan(planOf(panel->baseOutline.lines[0]), {{0, 0}, {3, 0}, {3, 2}, {0, 2}}));
    EXPECT_FALSE(host.isolationLock);
    // A later run records normally.
    type("editplate");
    // The outline has no coincident vertex, so this run changes nothing and still has to leave
    // exactly one closed record.
    type("d");
    type("x");
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_FALSE(undo.activeRecords().back()->isOpen());
}

}  // namespace
