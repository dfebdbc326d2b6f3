// Dragging the wall's in-scene bar dimensions: the bar moves away from or towards the dimension's
// midpoint by the change, with one undo step; an index past the group's list changes nothing.
#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "WallTestWalls.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "layout/DimItem.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_flat.h"

using namespace zel;
using namespace zel::walltest;

// Not in an anonymous namespace: the tests derive from it.
class WallBarDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack = std::make_unique<UndoStack>();
        Wall_prefab3D::clearSelectionHook = [] {
            ++selectionCleared;
            return true;
        };
        selectionCleared = 0;
        // A wall far from the origin and turned, so that world and wall frames differ.
        wall = windowWall(true);
        wall->setPosition({120.0f, 0.0f, -45.0f}, false, false);
        wall->setOrientation(VORN::Quaternion(VORN::Radian(2.5f), VORN::Vector3::UNIT_Y), false);
        flat = wall->subWallsOfKind(subwall_base::kFlat).back();
        group = barGroupInSlot(*flat, 1);
        ASSERT_NE(group, nullptr);
        ASSERT_GT(group->copyRebarList(true).size(), 3u);
    }
    void TearDown() override
    {
        Wall_prefab3D::clearSelectionHook = nullptr;
        stack.reset();
    }

    // A dimension whose midpoint lies at the local point (group frame), given in world points.
    std::unique_ptr<DimItem> dimensionAt(const VORN::Vector3& local) const
    {
        VORN::Vector3 p, s;
        VORN::Quaternion q;
        group->worldTransform(p, q, s);
        VORN::Matrix4 m;
        m.makeTransform(p, s, q);
        auto dim = std::make_unique<DimItem>(nullptr, nullptr);
        dim->start = m.transformAffine(local - VORN::Vector3(0, 0, 0.1f));
        dim->end = m.transformAffine(local + VORN::Vector3(0, 0, 0.1f));
        return dim;
    }

    static std::string record(const Wall_prefab3D& w)
    {
        ArchiveWriter out;
        w.save(out);
        return out.bytes();
    }

    static inline int selectionCleared = 0;
    std::unique_ptr<UndoStack> stack;
    std::shared_ptr<Wall_prefab3D> wall;
    subwall_base* flat = nullptr;
    RebarBatch* group = nullptr;
};

TEST_F(WallBarDragTest, BarsMoveByTheChangeAwayFromTheMidpointSide)
{
    struct Case {
        const char* name;
        bool vertical;   // moveBarY, else moveBarX
        float side;      // where the midpoint lies from the bar: -1 before it, +1 after it
        float expected;  // change of the moved coordinate for a value of 0.05
    };
    const Case cases[] = {
        {"midpoint left of the bar", false, -1, +0.05f},
        {"midpoint right of the bar", false, +1, -0.05f},
        {"midpoint below the bar", true, -1, +0.05f},
        {"midpoint above the bar", true, +1, -0.05f},
    };
    for (const Case& c : cases) {
        const auto bar = group->copyRebarList(true)[2];
        const VORN::Vector3 o = bar->offset;
        const VORN::Vector3 mid = c.vertical ? VORN::Vector3(o.x, o.y + c.side * 0.3f, o.z)
                                             : VORN::Vector3(o.x + c.side * 0.3f, o.y, o.z);
        auto dim = dimensionAt(mid);
        wall->regenFlags[0] = 0;
        if (c.vertical)
            wall->moveBarY(group, 2, 0.05f, VORN::Vector3::ZERO, dim.get());
        else
            wall->moveBarX(group, 2, 0.05f, VORN::Vector3::ZERO, dim.get());
        const VORN::Vector3 n = bar->offset;
        EXPECT_NEAR(c.vertical ? n.y - o.y : n.x - o.x, c.expected, 1e-5) << c.name;
        EXPECT_NEAR(c.vertical ? n.x - o.x : n.y - o.y, 0.0f, 1e-6) << c.name;
        EXPECT_EQ(wall->regenFlags[0].load(), 1) << c.name;
    }
    EXPECT_EQ(selectionCleared, 4);
}

TEST_F(WallBarDragTest, UndoThenRedoGivesTheBarsBack)
{
    // The part's bars (offsets and shapes) as the part's state restores them.
    const auto bars = [this] {
        std::vector<float> out;
        for (const auto& bar : barGroupInSlot(*flat, 1)->copyRebarList(true)) {
            out.insert(out.end(), {bar->offset.x, bar->offset.y, bar->offset.z});
            for (const auto& line : bar->shape.lines)
                for (const auto& v : line.vertices)
                    out.insert(out.end(), {v.x, v.y, v.z});
        }
        return out;
    };
    const std::vector<float> before = bars();
    const VORN::Vector3 o = group->copyRebarList(true)[1]->offset;
    auto dim = dimensionAt(o + VORN::Vector3(0.4f, 0, 0));
    wall->moveBarX(group, 1, 0.1f, VORN::Vector3::ZERO, dim.get());
    const std::vector<float> after = bars();
    ASSERT_NE(after, before);
    // Bar 1 moved left, away from the midpoint.
    EXPECT_NEAR(barGroupInSlot(*flat, 1)->copyRebarList(true)[1]->offset.x - o.x, -0.1f, 1e-5);
    wall->regenFlags[0] = 0;
    stack->undo();
    EXPECT_EQ(bars(), before);
    EXPECT_EQ(wall->regenFlags[0].load(), 1);  // undo regenerates the wall
    stack->redo();
    EXPECT_EQ(bars(), after);
}

TEST_F(WallBarDragTest, AnIndexPastTheListChangesNothingAndRecordsNothing)
{
    testsupport::RecordingConsole console;
    const std::string before = record(*wall);
    const size_t n = group->copyRebarList(true).size();
    auto dim = dimensionAt(VORN::Vector3::ZERO);
    stack->markSaved();
    wall->regenFlags[0] = 0;
    // Past the end; and the low byte of a large index naming a bar that exists (the old reading
    // took the wrong bar).
    for (int index : {int(n), int(n) + 5, 256 + 1, -1})
        wall->moveBarX(group, index, 0.1f, VORN::Vector3::ZERO, dim.get());
    wall->moveBarY(group, 1, 0.1f, VORN::Vector3::ZERO, nullptr);  // no dimension
    EXPECT_EQ(record(*wall), before);
    EXPECT_FALSE(stack->hasUnsavedChanges());
    EXPECT_EQ(wall->regenFlags[0].load(), 0);
    EXPECT_EQ(selectionCleared, 0);
    EXPECT_EQ(console.count(kConsoleHint), 5);
}

TEST_F(WallBarDragTest, TrussBarsMoveAndExtendWithinTheirLimit)
{
    auto* body = static_cast<subwall_flat*>(flat);
    body->ensureRebarBatch(body->wk, 0, false);
    RebarBatch* trusses = body->wk;
    auto truss = trusses->addWalkingReinforcement();
    truss->setPathPoints({{VORN::Vector3(0.5f, 0.2f, 0.0f), 2.0f}});
    truss->moveTo(VORN::Vector3(0.5f, 0.2f, 0.0f));
    const VORN::Vector3 p = truss->getPosition();

    group = trusses;
    auto dim = dimensionAt(p + VORN::Vector3(-0.3f, 0, 0));  // midpoint left: moves right
    wall->moveTrussBarX(trusses, 0, 0.05f, VORN::Vector3::ZERO, dim.get());
    EXPECT_NEAR(truss->getPosition().x, p.x + 0.05f, 1e-5);

    // An extension beyond the truss bar's own limit changes nothing, yet it is recorded and the
    // wall is marked for regeneration.
    const auto path = truss->getPathPoints();
    stack->markSaved();
    wall->regenFlags[0] = 0;
    wall->extendTrussBar(trusses, 0, 100.0f, VORN::Vector3::ZERO, dim.get());
    EXPECT_EQ(truss->getPathPoints().size(), path.size());
    EXPECT_NEAR(truss->getPathPoints().front().second, path.front().second, 1e-6);
    EXPECT_TRUE(stack->hasUnsavedChanges());
    EXPECT_EQ(wall->regenFlags[0].load(), 1);
}
