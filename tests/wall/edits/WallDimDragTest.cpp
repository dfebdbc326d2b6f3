// Dragging (or typing into) a wall's in-scene dimensions: each drag example as a row of one table
// (what it changes, by how much), each undone in one step to the wall's record before it; the
// cases that remove what they shrink, and the rename from the built-in catalogue.
#include <gtest/gtest.h>

#include "WallEditWalls.h"

#include <functional>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/ArchiveWriter.h"
#include "layout/DimItem.h"
#include "model/UndoStack.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using walledit::windowWall;
using VORN::Vector3;

namespace {

// Gives each test its own undo stack, so the record counts checked below start from an empty
// stack, and finds the wall part that holds the window. The drags are called directly on the wall,
// with a hand-made dimension as sender; no scene or mouse is involved.
class WallDimDragTest : public ::testing::Test {
protected:
    void SetUp() override { stack = std::make_unique<UndoStack>(); }
    void TearDown() override { stack.reset(); }


    // Index of the first segment with an opening, or -1 when there is none. The readers in the
    // drag table use the result as an index without a check, so they need a wall that has a
    // window.
    static int windowSegment(const Wall_prefab3D& w)
    {
        for (size_t i = 0; i < w.segments.size(); ++i)
            if (w.segments[i]->firstOpening())
                return int(i);
        return -1;
    }


    std::unique_ptr<UndoStack> stack;
};

// A dimension from a to b (batch frame: x along the wall, z = -y) after its second end moved.
std::unique_ptr<DimItem> dimension(const Vector3& a, const Vector3& b)
{
    auto dim = std::make_unique<DimItem>(nullptr, nullptr);
    // The ends are given as they stand after the move; the displacement and the change in length
    // go to the drag separately.
    dim->start = a;
    dim->end = b;
    return dim;
}

// Each row runs one drag on a new wall, checks one value, then undoes the drag and compares the
// whole wall record.
TEST_F(WallDimDragTest, DragExamplesChangeTheirValueAndUndoInOneStep)
{
    struct Case {
        const char* name;
        // Dimension ends (after the move), displacement and change; the drag runs through `drag`.
        Vector3 a, b, ref;
        // Signed growth of the dimension, which may differ in sign from the displacement: the left
        // overhang's end moves by -0.1 in x while the overhang grows by 0.1. Upward moves have a
        // negative z, as z = -y.
        float delta;
        std::function<void(Wall_prefab3D&, float, const Vector3&, EventSponor*)> drag;
        std::function<float(const Wall_prefab3D&)> value;
        float expected;
    };
    // The flag is false for the rows measured along x (length and overhangs) and true for those
    // measured in z (height, upper joint, key point).
    const auto boundary = [](bool alongWall) {
        return [alongWall](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* s) {
            w.onBoundaryDimDragged(alongWall, d, r, s);
        };
    };
    const auto opening = [](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* s) {
        w.onOpeningDimDragged(windowSegment(w), d, r, s);
    };
    // The readers look the segment up again on every call, so they do not depend on an index or
    // pointer taken before the drag or the undo.
    const auto x0 = [](const Wall_prefab3D& w) { return w.segments[size_t(windowSegment(w))]->firstOpening()->x0; };
    const auto x1 = [](const Wall_prefab3D& w) { return w.segments[size_t(windowSegment(w))]->firstOpening()->x1; };
    const auto top = [](const Wall_prefab3D& w) { return w.segments[size_t(windowSegment(w))]->firstOpening()->top; };
    const auto bottom = [](const Wall_prefab3D& w) {
        return w.segments[size_t(windowSegment(w))]->firstOpening()->bottom;
    };
    // The ends tell the wall which value is meant. The left overhang runs from -0.37 to 0 after
    // growing by 0.1, so it was 0.27 and becomes 0.37. Above the window, z from -2.0 to -3.0 is a
    // length of 1.0 after growing by 0.1; taken from the 2.9 wall height that puts the window top
    // at 1.9.
    const Case cases[] = {
        {"length +0.3", {0, 0, 0.3f}, {6.3f, 0, 0.3f}, {0.3f, 0, 0}, 0.3f, boundary(false),
         [](const Wall_prefab3D& w) { return w.length(); }, 6.3f},
        {"left overhang +0.1", {-0.37f, 0, 0.3f}, {0, 0, 0.3f}, {-0.1f, 0, 0}, 0.1f, boundary(false),
         [](const Wall_prefab3D& w) { return w.mainSetting->warmComponentLength_left; }, 0.37f},
        {"right overhang -0.1", {6, 0, 0.3f}, {6.17f, 0, 0.3f}, {-0.1f, 0, 0}, -0.1f, boundary(false),
         [](const Wall_prefab3D& w) { return w.mainSetting->warmComponentLength_right; }, 0.17f},
        {"height +0.2", {-0.3f, 0, 0}, {-0.3f, 0, -3.1f}, {0, 0, -0.2f}, 0.2f, boundary(true),
         [](const Wall_prefab3D& w) { return w.height(); }, 3.1f},
        {"upper joint +0.05", {-0.3f, 0, -2.76f}, {-0.3f, 0, -2.95f}, {0, 0, -0.05f}, 0.05f, boundary(true),
         [](const Wall_prefab3D& w) { return w.mainSetting->onsiteHeight_upper_main; }, 0.19f},
        {"key point +0.01", {-0.3f, 0, 0.035f}, {-0.3f, 0, -0.01f}, {0, 0, -0.01f}, 0.01f, boundary(true),
         [](const Wall_prefab3D& w) { return w.mainSetting->outSideWall_mKeyPointHeight; }, 0.045f},
        // Left of the window the whole window moves; inside it the width changes.
        {"left of the window", {0, 0, 0.3f}, {2.2f, 0, 0.3f}, {0.2f, 0, 0}, 0.2f, opening, x0, 2.2f},
        {"left of the window, far side", {0, 0, 0.3f}, {2.2f, 0, 0.3f}, {0.2f, 0, 0}, 0.2f, opening, x1, 3.2f},
        {"between the window edges", {2, 0, 0.3f}, {3.2f, 0, 0.3f}, {0.2f, 0, 0}, 0.2f, opening, x1, 3.2f},
        // Above the window its top moves down as the dimension grows; inside a window (not a
        // door) its sill moves down.
        {"above the window", {0.5f, 0, -2.0f}, {0.5f, 0, -3.0f}, {0, 0, -0.1f}, 0.1f, opening, top, 1.9f},
        {"inside the window", {0.5f, 0, -0.9f}, {0.5f, 0, -2.1f}, {0, 0, -0.1f}, 0.1f, opening, bottom, 0.8f},
    };
    for (const Case& c : cases) {
        auto w = windowWall();
        // Whatever was recorded before this point is dropped, so the single record expected below
        // is the drag's own.
        stack->clear();
        const std::string before = walledit::wallRecord(*w);
        auto dim = dimension(c.a, c.b);
        c.drag(*w, c.delta, c.ref, dim.get());
        EXPECT_NEAR(c.value(*w), c.expected, 1e-4f) << c.name;
        // An assertion, so that undo is not called when the drag left no record.
        ASSERT_EQ(stack->activeRecords().size(), 1u) << c.name;
        stack->undo();
        EXPECT_EQ(walledit::wallRecord(*w), before) << c.name;
    }
}

// The segment lengths must add up to the new 6.3 m; a layout left from before the drag would still
// cover 6.0.
TEST_F(WallDimDragTest, TheWallIsLaidOutAgainAfterALengthDrag)
{
    auto w = windowWall();
    auto dim = dimension({0, 0, 0.3f}, {6.3f, 0, 0.3f});
    w->onBoundaryDimDragged(false, 0.3f, {0.3f, 0, 0}, dim.get());
    float covered = 0;
    for (const auto& s : w->segments)
        covered += s->length;
    EXPECT_NEAR(covered, 6.3f, 1e-3f);
}

TEST_F(WallDimDragTest, OutOfRangeAndBadSendersChangeNothing)
{
    auto w = windowWall();
    const std::string before = walledit::wallRecord(*w);
    auto dim = dimension({-1.0f, 0, 0.3f}, {0, 0, 0.3f});
    // An overhang beyond 0.5 is refused; an index outside its list and a sender that is no
    // dimension change nothing.
    w->onBoundaryDimDragged(false, 0.4f, {-0.4f, 0, 0}, dim.get());
    // The wall has no segment 99, and below it no built-in item 0.
    w->onOpeningDimDragged(99, 0.2f, {0.2f, 0, 0}, dim.get());
    w->onItemDimDragged(0, 0.2f, {0.2f, 0, 0}, dim.get());
    w->onBoundaryDimDragged(false, 0.3f, {0.3f, 0, 0}, nullptr);
    // A change of 0.4 mm is too small to count as an edit: it leaves neither a new value nor an
    // undo record.
    w->onOpeningDimDragged(windowSegment(*w), 0.0004f, {0.0004f, 0, 0}, dim.get());
    EXPECT_EQ(walledit::wallRecord(*w), before);
    EXPECT_TRUE(stack->activeRecords().empty());
}

TEST_F(WallDimDragTest, MainSettingDragsRefreshTheSettingPanels)
{
    // Static so that the hook can count without a capture; set to zero here because the value
    // outlives a repeated run of the test.
    static int refreshes = 0;
    refreshes = 0;
    Wall_prefab3D::refreshPanelsHook = [] { ++refreshes; };
    auto w = windowWall();
    auto overhang = dimension({-0.37f, 0, 0.3f}, {0, 0, 0.3f});
    w->onBoundaryDimDragged(false, 0.1f, {-0.1f, 0, 0}, overhang.get());
    EXPECT_EQ(refreshes, 1);
    // A refused value changes nothing and refreshes nothing.
    auto far = dimension({-1.0f, 0, 0.3f}, {0, 0, 0.3f});
    w->onBoundaryDimDragged(false, 0.4f, {-0.4f, 0, 0}, far.get());
    EXPECT_EQ(refreshes, 1);
    // The hook is a static member and would stay set for later tests. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even when they fail.
    Wall_prefab3D::refreshPanelsHook = nullptr;
}

TEST_F(WallDimDragTest, AnUprightTubeMovesAsAWholeAndItemsFollowTheirDrag)
{
    auto w = windowWall();
    w->addFreeTube({1.0f, 0.5f}, 1, {1.0f, 1.5f}, 1, 0.02f);
    ASSERT_EQ(w->tubes.size(), 1u);
    auto dim = dimension({0, 0, 0.3f}, {1.2f, 0, 0.3f});
    // One end is dragged by 0.2, yet both must go from x = 1.0 to 1.2, or the upright tube would
    // lean.
    w->onFreeTubeDimDragged(0, 0, 0.2f, {0.2f, 0, 0}, dim.get());
    auto* tube = dynamic_cast<WallBuildIn_FreeTube*>(w->tubes[0].get());
    ASSERT_NE(tube, nullptr);
    EXPECT_NEAR(tube->position.x, 1.2f, 1e-5f);
    EXPECT_NEAR(tube->end.x, 1.2f, 1e-5f);
    stack->undo();
    // Fetched again from the list, as the pointer from before the undo may no longer be the wall's
    // tube.
    tube = dynamic_cast<WallBuildIn_FreeTube*>(w->tubes[0].get());
    EXPECT_NEAR(tube->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tube->end.x, 1.0f, 1e-5f);
}

TEST_F(WallDimDragTest, ZonesShrunkBelowTheirMinimumGo)
{
    auto w = windowWall();
    // The lists are filled directly, without undo records, so the three undo calls below meet the
    // three drags.
    w->spanListA = {{4.0f, 4.5f}};
    w->spanListB = {{0.5f, 1.0f}};
    w->rectList = {Wall_prefab3D::Rect(4.0f, 2.0f, 4.5f, 1.0f)};
    // The right edge dragged from 4.5 to 4.03 (end zone), 1.0 to 0.52 (hoop break), 4.5 to 4.02.
    auto endZone = dimension({4.0f, 0, 0.3f}, {4.03f, 0, 0.3f});
    w->onEndPointZoneDimDragged(0, {-0.47f, 0, 0}, endZone.get());
    EXPECT_TRUE(w->spanListA.empty());
    auto hoop = dimension({0.5f, 0, 0.3f}, {0.52f, 0, 0.3f});
    w->onHoopBrakeDimDragged(0, {-0.48f, 0, 0}, hoop.get());
    EXPECT_TRUE(w->spanListB.empty());
    auto rect = dimension({4.0f, 0, 0.3f}, {4.02f, 0, 0.3f});
    w->onRectZoneDimDragged(0, {-0.48f, 0, 0}, rect.get());
    EXPECT_TRUE(w->rectList.empty());
    // One undo step each.
    stack->undo();
    // Undo runs backwards through the drags: the rectangle returns first, then the hoop break,
    // then the end zone.
    EXPECT_EQ(w->rectList.size(), 1u);
    stack->undo();
    EXPECT_EQ(w->spanListB.size(), 1u);
    stack->undo();
    ASSERT_EQ(w->spanListA.size(), 1u);
    // The zone comes back with its edge from before the drag, 4.5, and not the 4.03 it was shrunk
    // to.
    EXPECT_FLOAT_EQ(w->spanListA[0].second, 4.5f);
}

TEST_F(WallDimDragTest, AZoneLongerThanTheMinimumIsMergedWithItsNeighbours)
{
    auto w = windowWall();
    w->spanListB = {{0.5f, 1.0f}, {1.5f, 2.0f}};
    auto dim = dimension({0.5f, 0, 0.3f}, {1.6f, 0, 0.3f});
    // The right edge goes from 1.0 to 1.6, past the next zone's start at 1.5, so the two become
    // one zone from 0.5 to 2.0.
    w->onHoopBrakeDimDragged(0, {0.6f, 0, 0}, dim.get());
    ASSERT_EQ(w->spanListB.size(), 1u);
    EXPECT_FLOAT_EQ(w->spanListB[0].first, 0.5f);
    EXPECT_FLOAT_EQ(w->spanListB[0].second, 2.0f);
}

TEST_F(WallDimDragTest, ABuiltInTakesOnlyACatalogueName)
{
    auto w = windowWall();
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    // Both names must be in the catalogue before the wall uses them, since a rename to an unknown
    // name is refused.
    for (const char* name : {"wall drag box A", "wall drag box B"}) {
        auto r = std::dynamic_pointer_cast<WallBuildInProperty>(library.getOrCreate(name));
        r->type = 2;
        r->halfSize_x = 0.05f;
    }
    ASSERT_TRUE(w->addBuiltIn({4.5f, 1.2f}, 1, "wall drag box A"));
    const std::string before = walledit::wallRecord(*w);
    EXPECT_FALSE(w->renameBuildIn(0, "no such catalogue record"));
    // The name it already has is refused too, and the record stays as it was.
    EXPECT_FALSE(w->renameBuildIn(0, "wall drag box A"));
    EXPECT_EQ(walledit::wallRecord(*w), before);
    EXPECT_TRUE(w->renameBuildIn(0, "wall drag box B"));
    EXPECT_EQ(w->buildIns[0]->name, "wall drag box B");
    stack->undo();
    EXPECT_EQ(w->buildIns[0]->name, "wall drag box A");
}

}  // namespace
