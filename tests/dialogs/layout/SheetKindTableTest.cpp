// The five kinds' sheet tables against the landed layout sets, and drags of linked views written
// back with one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "RecordingConsole.h"
#include "TestSupport.h"

#include "dialogs/LayoutSheetRules.h"
#include "dialogs/SheetKindTable.h"
#include "layout/LayoutManager.h"
#include "layout/SheetElementLists.h"
#include "model/UndoStack.h"

using namespace zel;
using namespace zel::layoutsheet;

namespace {

// Checks each kind's table against a layout set made by LayoutManager, then runs the edits that
// use the table. A typical test copies the areas, changes one rectangle, hands it to a write-back
// function with the kind's links, and looks at which other areas followed. The group pointer
// starts as null and is set once the edit records something; a single undo then has to restore the
// copies. The UndoStack is not passed to the edits, but their steps arrive on the one alive in the
// test. A last group covers saving, the scale boxes and the choice of the released frame.
const LayoutRect kSheet(0.0f, 0.42f * 40.0f, 0.594f * 40.0f, 0.0f);

// The absolute value gives a size whichever edge has the larger coordinate.
float width(const DrawAreaSet& a) { return std::fabs(a.rect.right - a.rect.left); }
float height(const DrawAreaSet& a) { return std::fabs(a.rect.top - a.rect.bottom); }

TEST(SheetKinds, OneTableOverTheFiveKinds)
{
    // The expected number of view frames, the index of the table view and the number of display
    // options, with the panel name and the title.
    struct Row {
        int views, tableView, options;
        const char* panel;
        const char* title;
    };
    // The rows follow the kind numbers: slab, beam, column, wall, stair.
    const Row rows[] = {{8, 5, 13, "PlateTotalSetting", "板布局"},
                        {11, 8, 9, "BeamTotalSetting", "梁布局"},
                        {17, 16, 9, "ColumnTotalSetting", "柱布局"},
                        {23, 10, 8, "WallTotalSetting", "墙布局"},
                        {14, 13, 7, "StairTotalSetting", "楼梯布局"}};
    LayoutManager manager;
    for (int kind = 0; kind < 5; ++kind) {
        // Adds the kind number to any failure inside the loop, which otherwise would not show
        // which row was meant.
        SCOPED_TRACE(kind);
        const SheetKindTable* t = SheetKindTable::of(kind);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, kind);
        EXPECT_EQ(t->viewCount, rows[kind].views);
        EXPECT_EQ(t->views.size(), static_cast<size_t>(rows[kind].views));
        EXPECT_EQ(t->tableViewIndex, rows[kind].tableView);
        EXPECT_EQ(t->optionCount(), static_cast<size_t>(rows[kind].options));
        EXPECT_STREQ(t->kindPanel, rows[kind].panel);
        EXPECT_STREQ(t->foldTitle, rows[kind].title);
        // The table frame can only be dragged in width, which matches the write-back:
        // applyViewFrame turns a new width into the text factor and ignores a new height.
        EXPECT_EQ(t->views[static_cast<size_t>(t->tableViewIndex)].handles, SheetKindTable::Handles::WidthOnly);
        // The kind's layout set holds an area for every view frame.
        const auto set = manager.createSet("Layout" + std::to_string(kind), kSheet, kind, 40.0f);
        ASSERT_TRUE(set);
        // The set may hold more areas than there are frames, but not fewer, or a frame would have
        // no rectangle to show.
        EXPECT_GE(set->drawAreas.size(), static_cast<size_t>(t->viewCount));
        // Every option name is the switch list's, every governed frame exists.
        for (size_t i = 0; i < t->optionCount(); ++i) {
            EXPECT_FALSE(t->optionName(i).empty());
            for (int v : t->options[i].views)
                EXPECT_LT(v, t->viewCount);
        }
        EXPECT_EQ(t->switches()[0], 1);
    }
    // Numbers outside 0 to 4 give a null pointer, so a caller has to check before using the table.
    EXPECT_FALSE(SheetKindTable::of(5));
    EXPECT_FALSE(SheetKindTable::of(-1));
    EXPECT_EQ(SheetKindTable::of(1)->optionName(2), "预埋件明细表");
    EXPECT_STREQ(SheetKindTable::of(1)->views[2].caption, "俯视图");
}

TEST(SheetKinds, OptionsShowAndHideFrames)
{
    const SheetKindTable* slab = SheetKindTable::of(0);
    // One byte for each of the slab's 13 options. visibility gets a bare pointer without a length,
    // so the array must cover all options of the kind.
    std::vector<uint8_t> on(13, 1);
    // Options 0 to 5 are switched off and then option 5 alone is switched on again. A view
    // governed by several options stays visible as long as one of them is on.
    for (int i = 0; i < 6; ++i)
        on[static_cast<size_t>(i)] = 0;
    on[5] = 1;  // "洞口" alone keeps the table view
    EXPECT_EQ(slab->visibility(on.data()).views[5], true);
    on[5] = 0;
    auto v = slab->visibility(on.data());
    EXPECT_EQ(v.views[5], false);
    // An empty value differs from false: no option decides about this view, so it must not be
    // hidden.
    EXPECT_FALSE(v.views[0].has_value());  // no option governs the plan
    on[7] = 0;                               // "图名"
    // The option hides text frame 0 and leaves text frame 1 alone.
    EXPECT_FALSE(slab->visibility(on.data()).textFrames[0]);
    EXPECT_TRUE(slab->visibility(on.data()).textFrames[1]);

    const SheetKindTable* wall = SheetKindTable::of(3);
    std::vector<uint8_t> wallOn(8, 1);
    // On a wall sheet one option governs both a view and a text frame, so view 12 and text frame 0
    // go together. The table view 10 stays.
    wallOn[3] = 0;  // "图名": its caption view and text frame
    const auto w = wall->visibility(wallOn.data());
    EXPECT_EQ(w.views[12], false);
    EXPECT_FALSE(w.textFrames[0]);
    EXPECT_EQ(w.views[10], true);
}

class LinkedDrag : public ::testing::Test {
protected:
    void SetUp() override { stack.useSecondList(); }

    // Drags view `view` of a fresh set of `kind` (all areas turned to `orientation`) to `moved`
    // and checks that one undo step puts every area back.
    std::shared_ptr<LayoutSet_Base> drag(int kind, int view, int orientation, float dw, float dh)
    {
        // The orientation is set on all areas before the copy is taken, so the copy is the state
        // that undo must return to.
        auto set = manager.createSet("Drag", kSheet, kind, 40.0f);
        for (auto& a : set->drawAreas)
            a.orientation = orientation;
        before = set->drawAreas;
        moved = set->getDrawArea(view);
        // The frame moves 0.25 to the right and 0.5 down. Adding dw to the right edge and taking
        // dh off the bottom edge makes it that much wider and higher, with the top left corner
        // only shifted.
        moved.rect.left += 0.25f;
        moved.rect.right += 0.25f + dw;
        moved.rect.top -= 0.5f;
        moved.rect.bottom -= 0.5f + dh;
        const size_t steps = stack.cursorIndex();
        UndoBase* group = nullptr;
        applyViewFrame(*set, moved, view, SheetKindTable::of(kind)->links, group);
        // EXPECT is used because the helper returns the set, and ASSERT is limited to void
        // functions.
        EXPECT_NE(group, nullptr);
        // However many linked areas changed, the cursor moves by one, so a single undo covers the
        // whole drag.
        EXPECT_EQ(stack.cursorIndex(), steps + 1);  // one undo step
        return set;
    }
    void undoRestores(const std::shared_ptr<LayoutSet_Base>& set)
    {
        stack.undo();
        EXPECT_EQ(set->drawAreas, before);
        // Removes the set so that the next drag of this kind starts without it; drag uses the same
        // name each time.
        manager.removeSet(0, set->getKind());
    }

    UndoStack stack;
    LayoutManager manager;
    // The areas just before the drag, filled by drag and compared after the undo.
    std::vector<DrawAreaSet> before;
    // The dragged view's rectangle as handed to the write-back; the tests measure the linked areas
    // against it.
    DrawAreaSet moved;
};

TEST_F(LinkedDrag, BeamTopViewResizesItsGroup)
{
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        const auto set = drag(1, 2, orientation, 1.0f, 0.5f);
        EXPECT_EQ(set->drawAreas[2].rect.left, moved.rect.left);
        EXPECT_EQ(set->drawAreas[2].rect.top, moved.rect.top);
        // Views 0, 1 and 2 form a group that shares one size, so dragging view 2 resizes all
        // three.
        for (int v : {0, 1, 2}) {
            // An upright area takes the width across, a turned one up and down.
            const float across = orientation == 0 ? width(set->drawAreas[v]) : height(set->drawAreas[v]);
            const float down = orientation == 0 ? height(set->drawAreas[v]) : width(set->drawAreas[v]);
            EXPECT_NEAR(across, width(moved), 1e-4f) << v;
            EXPECT_NEAR(down, height(moved), 1e-4f) << v;
        }
        // View 3 is not linked to the dragged one and must stay exactly as it was.
        EXPECT_EQ(set->drawAreas[3], before[3]);
        undoRestores(set);
    }
}

TEST_F(LinkedDrag, SlabRebarPlanReachesPlanAndSections)
{
    const auto set = drag(0, 1, 0, 1.0f, 0.5f);
    // The plan in view 0 takes both dimensions of the dragged view 1. The section in view 2 runs
    // along the panel and takes the width only, keeping its own height.
    EXPECT_NEAR(width(set->drawAreas[0]), width(moved), 1e-4f);
    EXPECT_NEAR(width(set->drawAreas[2]), width(moved), 1e-4f);
    EXPECT_NEAR(height(set->drawAreas[0]), height(moved), 1e-4f);
    // This section lies the other way, so its width comes from the height of the dragged view.
    EXPECT_NEAR(width(set->drawAreas[3]), height(moved), 1e-4f);  // the cut across the panel
    EXPECT_NEAR(height(set->drawAreas[2]), height(before[2]), 1e-4f);
    undoRestores(set);
}

TEST_F(LinkedDrag, ColumnSelfViewSwapsWhenTurned)
{
    const auto set = drag(2, 14, 1, 1.0f, 0.0f);
    // Turned a quarter, the frame's width becomes the area's vertical extent.
    EXPECT_NEAR(height(set->drawAreas[14]), width(moved), 1e-4f);
    // The neighbouring view 13 is not linked and keeps its area.
    EXPECT_EQ(set->drawAreas[13], before[13]);
    undoRestores(set);
}

TEST_F(LinkedDrag, WallTitleViewCarriesItsTextAndBack)
{
    // Both size changes are zero, so this is a pure shift by 0.25 and -0.5.
    const auto set = drag(3, 12, 0, 0.0f, 0.0f);
    // A copy taken before the undo, as the set's own title area is put back by it and the two are
    // then compared.
    const TextAreaSet titleMoved = set->titleArea;
    stack.undo();
    EXPECT_EQ(set->drawAreas, before);
    EXPECT_NEAR(titleMoved.rect.left - set->titleArea.rect.left, 0.25f, 1e-4f);
    EXPECT_NEAR(titleMoved.rect.top - set->titleArea.rect.top, -0.5f, 1e-4f);

    // Moving text frame 2 moves view 14 by the same amounts.
    const LayoutRect old = set->numberArea.rect;
    // Only the left and right edges change, a shift by 1 without a change of size.
    LayoutRect now = old;
    now.left += 1.0f;
    now.right += 1.0f;
    const DrawAreaSet view14 = set->getDrawArea(14);
    UndoBase* group = nullptr;
    // The function gets the old and the new rectangle, and the difference between them is what
    // moves the linked view 14.
    applyTextFrame(*set, old, now, 2, SheetKindTable::of(3)->links, group);
    EXPECT_NEAR(set->getDrawArea(14).rect.left - view14.rect.left, 1.0f, 1e-4f);
    stack.undo();
    EXPECT_EQ(set->getDrawArea(14), view14);
    // Text frame 3 moves no view.
    group = nullptr;
    // With nothing linked to frame 3 there is nothing to record, so no group is started and no
    // undo step appears.
    applyTextFrame(*set, old, now, 3, SheetKindTable::of(3)->links, group);
    EXPECT_EQ(group, nullptr);
}

TEST_F(LinkedDrag, BothWallTablesShareOneFactor)
{
    const auto set = manager.createSet("Tables", kSheet, 3, 40.0f);
    const float factor = set->tableTextFactor;
    DrawAreaSet wider = set->getDrawArea(22);
    // Moving the left edge out by the present width doubles the width and keeps the right edge.
    wider.rect.left -= width(wider);  // twice as wide
    UndoBase* group = nullptr;
    applyViewFrame(*set, wider, 22, SheetKindTable::of(3)->links, group);
    EXPECT_NEAR(set->tableTextFactor, 2.0f * factor, 1e-4f);
    // Views 10 and 22 use the same factor, so widening one also widens the other's frame. The
    // comparison counts on a new set starting with factor 1, since tableFrame multiplies the
    // area's width by the whole factor.
    const FrameRelative other = tableFrame(set->sheetRect, set->getDrawArea(10).rect, set->tableTextFactor);
    EXPECT_NEAR(other.width, 2.0f * relativeFrame(set->sheetRect, set->getDrawArea(10).rect).width, 1e-4f);
}

}  // namespace

namespace {

// A project saved after editor edits (a dragged linked view, a rescaled table) under the name the
// save dialog makes is read to its end by the independent reader of layout files.
TEST(LayoutProjectSave, EditedProjectReadByTheIndependentReader)
{
    ::testsupport::RecordingConsole console;
    ::testsupport::TempDir dir;
    // The stack exists before the manager and the edits, so the recorded steps have a place to go.
    UndoStack stack;
    LayoutManager manager;
    stack.useSecondList();
    for (int kind = 0; kind < 5; ++kind) {
        const auto set = manager.createUniqueSet(kSheet, kind, newLayoutScale(kind));
        const SheetKindTable* t = SheetKindTable::of(kind);
        DrawAreaSet area = set->getDrawArea(0);
        // View 0 is made wider by 0.5, which also resizes whatever is linked to it in that kind.
        area.rect.right += 0.5f;
        UndoBase* group = nullptr;
        applyViewFrame(*set, area, 0, t->links, group);
        DrawAreaSet table = set->getDrawArea(t->tableViewIndex);
        // A wider table frame changes the text factor, so the file holds a factor other than the
        // starting one.
        table.rect.left -= 0.25f;
        // Reset to null so that the table edit starts a step of its own instead of joining the
        // first.
        group = nullptr;
        applyViewFrame(*set, table, t->tableViewIndex, t->links, group);
    }
    const std::string path = layoutProjectPath((dir.path() / "edited").string());
    ASSERT_TRUE(manager.saveFile(path));
    const std::string reader = (std::filesystem::path(KVTA_TEST_DATA_DIR) / "layout" / "read_layout.py").string();
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), reader, path}, &out), 0) << out;
    // The reader's line shows the kind, the name, the scale and the number of views. For the slab
    // that is 0, LayoutP1, 25 and 8; for the column 2, LayoutC1, 30 and 17.
    EXPECT_NE(out.find("0 LayoutP1 25 8 "), std::string::npos) << out;
    EXPECT_NE(out.find("2 LayoutC1 30 17 "), std::string::npos) << out;
    // The closing line shows that the reader got through all the sets.
    EXPECT_NE(out.find("end\n"), std::string::npos) << out;
    // Read back by the program, the dragged area is the stored one.
    const DrawAreaSet dragged = manager.setList(1)[0]->getDrawArea(0);
    // The manager is emptied first, so the area compared below can only come from the file.
    manager.reset();
    ASSERT_TRUE(manager.loadFile(path, false, true));
    ASSERT_EQ(manager.setList(1).size(), 1u);
    EXPECT_EQ(manager.setList(1)[0]->getDrawArea(0).rect, dragged.rect);
}

}  // namespace

namespace {

class RowBoxes : public ::testing::Test {
protected:
    // Selects the second list before any edit, so the cursor positions read in the tests belong to
    // it.
    void SetUp() override { stack.useSecondList(); }
    UndoStack stack;
    LayoutManager manager;
};

TEST_F(RowBoxes, DrawingScaleRescalesAndSetsTextHeights)
{
    const auto set = manager.createSet("LayoutB1", kSheet, 1, 40.0f);
    // Taken at scale 40. Going to 20 halves the sheet rectangle, since the paper size stays the
    // same and the rectangle is paper size times scale.
    const float sheetWidth = layoutRectWidth(set->sheetRect);
    EXPECT_TRUE(SheetKindTable::applyDrawingScale(*set, "20"));
    EXPECT_EQ(set->scale, 20.0f);
    EXPECT_NEAR(layoutRectWidth(set->sheetRect), sheetWidth / 2.0f, 1e-4f);
    EXPECT_NEAR(set->titleArea.height, 0.056f, 1e-6f);
    EXPECT_NEAR(set->mouldNumberArea.height, 0.05f, 1e-6f);
    // A zero is accepted here and stored as 1, although drawingScaleFromText gives no value for
    // it. Text that is not a number is refused and leaves the scale alone.
    EXPECT_TRUE(SheetKindTable::applyDrawingScale(*set, "0"));
    EXPECT_EQ(set->scale, 1.0f);
    EXPECT_FALSE(SheetKindTable::applyDrawingScale(*set, "1.2.3"));
    EXPECT_EQ(set->scale, 1.0f);
    // The cursor has not moved, so a change of the drawing scale can't be taken back with undo.
    EXPECT_EQ(stack.cursorIndex(), 0u);  // no undo
}

TEST_F(RowBoxes, AxonometricScaleRescalesItsViewWithUndo)
{
    const auto set = manager.createSet("LayoutP1", kSheet, 0, 25.0f);
    const SheetKindTable* slab = SheetKindTable::of(0);
    // Written directly into the set, so it adds no undo step; the cursor is at 1 after the edit
    // below.
    set->axonometricScale = 0.5f;
    const DrawAreaSet before = set->getDrawArea(6);
    UndoBase* group = nullptr;
    EXPECT_TRUE(slab->applyAxonometricScale(*set, "1.", group));
    EXPECT_EQ(set->axonometricScale, 1.0f);
    const DrawAreaSet now = set->getDrawArea(6);
    EXPECT_EQ(now.rect.left, before.rect.left);
    EXPECT_EQ(now.rect.top, before.rect.top);
    // From 0.5 to 1.0 the scale doubles, so view 6 becomes twice as wide and high. The left and
    // top edges stay in place and it grows to the right and down.
    EXPECT_NEAR(width(now), 2.0f * width(before), 1e-4f);
    EXPECT_NEAR(height(now), 2.0f * height(before), 1e-4f);
    EXPECT_EQ(stack.cursorIndex(), 1u);
    stack.undo();
    // The scale and the rectangle belong to the same step, so one undo brings back both.
    EXPECT_EQ(set->axonometricScale, 0.5f);
    EXPECT_EQ(set->getDrawArea(6), before);

    group = nullptr;
    EXPECT_TRUE(slab->applyServiceScale(*set, "0.05", group));
    // Raised to the lower limit of 0.1, the same rule as in viewScaleFromText.
    EXPECT_EQ(set->embedViewScale, 0.1f);
    group = nullptr;
    EXPECT_FALSE(slab->applyServiceScale(*set, "", group));
    // Refused text leaves the group null, so an empty box makes no undo step.
    EXPECT_EQ(group, nullptr);

    // A beam sheet has no water/electric view: the scale is stored only.
    const auto beam = manager.createSet("LayoutB1", kSheet, 1, 40.0f);
    const auto areas = beam->drawAreas;
    group = nullptr;
    EXPECT_TRUE(SheetKindTable::of(1)->applyServiceScale(*beam, "2", group));
    EXPECT_EQ(beam->embedViewScale, 2.0f);
    EXPECT_EQ(beam->drawAreas, areas);
}

TEST_F(RowBoxes, VerticalSwitchUndoesToTheOldArrangement)
{
    const auto set = manager.createSet("LayoutP1", kSheet, 0, 25.0f);
    // The snapshot holds the set's state as a string, so comparing two of them covers the whole
    // arrangement without naming the single areas.
    const std::string before = set->snapshot();
    UndoBase* group = nullptr;
    SheetKindTable::applyVertical(*set, true, group);
    EXPECT_TRUE(set->vertical);
    EXPECT_NE(set->snapshot(), before);
    stack.undo();
    EXPECT_FALSE(set->vertical);
    // The switch changes more than the flag; one undo has to put the whole arrangement back.
    EXPECT_EQ(set->snapshot(), before);
}

}  // namespace

namespace {

// The two lists flag which view frames and which text frames were released. Views are looked at
// first and the lowest flagged index is returned: {false, true, true} gives view 1, even with a
// text frame flagged too. With no flag set the kind is None.
TEST(SheetRelease, ViewFrameWinsOverTextFrame)
{
    EXPECT_EQ(releasedFrame({false, true, true}, {true}).kind, ReleasedFrame::Kind::View);
    EXPECT_EQ(releasedFrame({false, true, true}, {true}).index, 1);
    EXPECT_EQ(releasedFrame({false, false}, {false, false, true}).kind, ReleasedFrame::Kind::Text);
    EXPECT_EQ(releasedFrame({false, false}, {false, false, true}).index, 2);
    EXPECT_EQ(releasedFrame({false}, {false}).kind, ReleasedFrame::Kind::None);
}

class TextRelease : public ::testing::Test {
protected:
    // Selects the second list before any of the releases below are recorded.
    void SetUp() override { stack.useSecondList(); }
    UndoStack stack;
    LayoutManager manager;
};

TEST_F(TextRelease, SlabTextMovesAloneWallTextCarriesItsView)
{
    // Off the sheet: a text frame may leave it, and the rectangle is written as it lies.
    const LayoutRect outside(-2.0f, 30.0f, -1.0f, 29.0f);
    const auto slab = manager.createSet("LayoutP1", kSheet, 0, 25.0f);
    const auto areas = slab->drawAreas;
    const TextAreaSet before = slab->titleArea;
    UndoBase* group = nullptr;
    releaseTextFrame(*slab, 0, outside, SheetKindTable::of(0)->links, group);
    EXPECT_EQ(slab->titleArea.rect, outside);
    // Only the rectangle is written; the text stays as it was.
    EXPECT_EQ(slab->titleArea.text, before.text);
    // A slab sheet links no view to this text frame, so all its areas stay in place.
    EXPECT_EQ(slab->drawAreas, areas);
    stack.undo();
    EXPECT_EQ(slab->titleArea, before);

    const auto wall = manager.createSet("LayoutW1", kSheet, 3, 40.0f);
    const DrawAreaSet view13 = wall->getDrawArea(13);
    // scaleArea is text frame 1, which on a wall sheet is linked to view 13. The copy is moved by
    // 0.5 without changing its size.
    LayoutRect moved = wall->scaleArea.rect;
    moved.left += 0.5f;
    moved.right += 0.5f;
    group = nullptr;
    releaseTextFrame(*wall, 1, moved, SheetKindTable::of(3)->links, group);
    // releaseTextFrame gets only the new rectangle, so it has to work out the shift from the one
    // still stored in the set.
    EXPECT_NEAR(wall->getDrawArea(13).rect.left - view13.rect.left, 0.5f, 1e-4f);
    stack.undo();
    EXPECT_EQ(wall->getDrawArea(13), view13);
    group = nullptr;
    // Releasing index 4 on the wall sheet records nothing, so the group stays null.
    releaseTextFrame(*wall, 4, moved, SheetKindTable::of(3)->links, group);
    EXPECT_EQ(group, nullptr);
}

}  // namespace
