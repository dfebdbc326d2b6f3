// The wall's handles in the scene: where refresh puts them over openings, items and tube bars,
// and moving, deleting and copying items through them with undo, also when the pooled view has
// meanwhile gone to another wall.
#include <gtest/gtest.h>

#include <cmath>

#include "beam/ControlPointPlacement.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

std::shared_ptr<WallBuildInProperty> builtInType(const std::string& name, int type, float s1, float s2)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    auto record = std::dynamic_pointer_cast<WallBuildInProperty>(library.createRecord(name));
    record->type = type;
    record->halfSize_x = s1;
    record->halfSize_y = s2;
    record->lineFlags = 0;
    return std::dynamic_pointer_cast<WallBuildInProperty>(library.insertIfAbsent(record));
}

void expectNear(const Vector3& a, const Vector3& b, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class WallHandles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "wall handles");
        setModelScene(scene);
        manager = std::make_unique<ObjectManager>();
        stack = std::make_unique<UndoStack>();
        recess = builtInType("handle test recess", 1, 0.05f, 0.02f);
        hole = builtInType("handle test hole", 3, 0.1f, 0.05f);
    }
    void TearDown() override
    {
        stack.reset();
        walls.clear();
        manager.reset();
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // A wall in the scene, turned about the vertical axis and moved, unmarked (handles shown).
    std::shared_ptr<Wall_prefab3D> shownWall()
    {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting->createBeamWhenNoWindow = 0;
        wall->size = {6.0f, 2.9f, 0.2f};
        wall->layoutSegments(true);
        wall->attachToScene();
        wall->setPosition({10.0f, 0.0f, 5.0f}, false, false);
        wall->setOrientation(Quaternion(VORN::Radian(0.6f), Vector3::UNIT_Y), false);
        wall->setMarkedRecursive(false, true);
        walls.push_back(wall);
        return wall;
    }

    std::shared_ptr<WallBuildIn_HandHole> handHoleAt(Wall_prefab3D& wall, Vector2 at)
    {
        auto h = makeWallBuildInHandHole(1);
        h->size = {0.2f, 0.1f, 0.09f};
        h->position = at;
        wall.buildIns.push_back(h);
        return h;
    }

    // World point of a wall-local point.
    static Vector3 world(const Wall_prefab3D& wall, const Vector3& local)
    {
        return wall.getPosition() + wall.getOrientation() * local;
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> manager;
    std::unique_ptr<UndoStack> stack;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::shared_ptr<WallBuildInProperty> recess, hole;
};

TEST_F(WallHandles, OpeningHandlesAreShrunkBoxesOverTheOpenings)
{
    auto wall = shownWall();
    ASSERT_NE(wall->sceneNode(), nullptr);
    wall->addOpening({1.0f, 1.5f, 3.0f, 1.0f, 0});     // 2.0 x 0.5: margin 0.075
    wall->addOpening({4.0f, 1.6f, 4.4f, 1.2f, 0});     // 0.4 x 0.4: margin 0.06
    wall->layoutSegments(true);
    wall->refreshControlPoints();
    struct Expect {
        float x0, bottom;
        Vector3 scale;
    };
    const Expect expected[] = {{1.0f, 1.0f, {1.925f, 0.425f, 0.2f}}, {4.0f, 1.2f, {0.34f, 0.34f, 0.2f}}};
    size_t found = 0;
    for (const auto& segment : wall->segments) {
        const SegmentOpening* o = segment->firstOpening();
        if (!o)
            continue;
        ASSERT_TRUE(segment->view) << o->x0;
        for (const Expect& e : expected)
            if (std::fabs(o->x0 - e.x0) < 1e-4f) {
                ++found;
                expectNear(segment->view->getScale(), e.scale, "opening handle scale");
                const Vector3 centre((o->x0 + o->x1) / 2, (o->bottom + o->top) / 2, 0);
                expectNear(segment->view->getPosition(), world(*wall, centre), "opening handle centre", 1e-4f);
                EXPECT_EQ(segment->view->mode(), VirtualObjectView::kUnitBox);
                EXPECT_EQ(segment->view->target.lock(), wall);
            }
    }
    EXPECT_EQ(found, 2u);
    // Segment handles are not operable through selection.
    for (const auto& segment : wall->segments)
        if (segment->view) {
            EXPECT_FALSE(wall->queryControlPoint(segment->view.get(), nullptr).result);
        }
}

TEST_F(WallHandles, ItemHandlesFollowTheItemKind)
{
    auto wall = shownWall();
    handHoleAt(*wall, {1.0f, 0.5f});
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(2.0f, 1.0f), 1, recess->name));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(3.0f, 1.0f), 0, hole->name));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(4.0f, 1.0f), 1, "no such type"));
    wall->refreshControlPoints();
    ASSERT_EQ(wall->viewListA.size(), 4u);
    struct Case {
        const char* name;
        int mode;
        Vector3 centre, scale;
        bool rotated;
        std::array<float, 3> colour;
    };
    // Hand hole on the front face: (0.2, 0.1, 0.09) deep from +T/2; recess: 2 s1 square, 2 s2 deep,
    // shown upright (Y and Z swapped); hole on the back face through the wall.
    const Case cases[] = {
        {"hand hole", VirtualObjectView::kUnitBox, {1.0f, 0.5f, 0.1f - 0.045f}, {0.21f, 0.11f, 0.1f}, false, {0, 0, 1}},
        {"recess", VirtualObjectView::kUnitCylinder, {2.0f, 1.0f, 0.1f - 0.02f}, {0.11f, 0.05f, 0.11f}, true, {0, 0, 1}},
        {"hole, back face", VirtualObjectView::kUnitBox, {3.0f, 1.0f, 0.0f}, {0.21f, 0.11f, 0.21f}, false,
         {0.8f, 0.3f, 0.0f}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        const auto& view = wall->viewListA[i];
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(view->mode(), c.mode) << c.name;
        expectNear(view->getPosition(), world(*wall, c.centre), c.name, 1e-4f);
        expectNear(view->getScale(), c.scale, c.name, 1e-4f);
        const Quaternion local = wall->getOrientation().Inverse() * view->getOrientation();
        const Vector3 up = local * Vector3::UNIT_Y;
        EXPECT_NEAR(up.z, c.rotated ? 1.0f : 0.0f, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(view->customColour[0], c.colour[0]) << c.name;
        EXPECT_FLOAT_EQ(view->customColour[1], c.colour[1]) << c.name;
        EXPECT_FLOAT_EQ(view->customColour[2], c.colour[2]) << c.name;
        EXPECT_TRUE(wall->queryControlPoint(view.get(), nullptr).result) << c.name;
        EXPECT_TRUE(view->displayFlags & BaseObject::kVisible) << c.name;
    }
    // An item whose type the catalogue no longer holds gets no handle.
    EXPECT_FALSE(wall->viewListA[3]);

    // A marked wall shows its parts: every handle goes back to the pool.
    const size_t pooled = VirtualObjectView::pooledCount();
    wall->setMarkedAndRefresh(true);
    for (const auto& view : wall->viewListA)
        EXPECT_FALSE(view);
    EXPECT_EQ(VirtualObjectView::pooledCount(), pooled + 3);
    wall->setMarkedAndRefresh(false);
    EXPECT_TRUE(wall->viewListA[0]);
}

TEST_F(WallHandles, MovingAHandHoleSlidesItAlongTheWallAndUndoes)
{
    auto wall = shownWall();
    auto h = handHoleAt(*wall, {1.0f, 0.5f});
    wall->refreshControlPoints();
    auto view = wall->viewListA[0];
    const Vector3 previous = view->getPosition();
    // Dragged diagonally in the wall plane and off it.
    view->setPosition(previous + wall->getOrientation() * Vector3(0.3f, 0.4f, 0.2f), false, false);
    EXPECT_TRUE(wall->onControlPointMoved(view.get(), nullptr, previous));
    EXPECT_NEAR(h->position.x, 1.3f, 1e-5f);
    EXPECT_FLOAT_EQ(h->position.y, 0.5f);
    expectNear(view->getPosition(), previous + wall->getOrientation() * Vector3(0.3f, 0, 0), "snapped back", 1e-5f);

    // The handle goes back to the pool and serves another wall before the user undoes.
    wall->setMarkedAndRefresh(true);
    auto other = shownWall();
    handHoleAt(*other, {2.0f, 0.5f});
    other->refreshControlPoints();
    EXPECT_EQ(other->viewListA[0], view);

    stack->undo();
    ASSERT_EQ(wall->buildIns.size(), 1u);
    EXPECT_EQ(wall->buildIns[0], h);
    EXPECT_FLOAT_EQ(h->position.x, 1.0f);
    EXPECT_FLOAT_EQ(other->buildIns[0]->position.x, 2.0f);
    stack->redo();
    EXPECT_NEAR(h->position.x, 1.3f, 1e-5f);
}

TEST_F(WallHandles, DeletingThroughAPooledHandleUndoesOnTheWall)
{
    auto wall = shownWall();
    auto first = handHoleAt(*wall, {1.0f, 0.5f});
    auto second = std::make_shared<WallBuildIn_base>(Vector2(3.0f, 1.0f), 1, hole->name);
    wall->buildIns.push_back(second);
    wall->refreshControlPoints();
    const std::string before = wall->buildInStateText();
    auto view = wall->viewListA[1];
    // The view reports its removal up its owner chain (the wall, with the view as the child).
    view->setRemoved(true, true, true);
    ASSERT_EQ(wall->buildIns.size(), 1u);
    EXPECT_EQ(wall->buildIns[0], first);
    EXPECT_EQ(second->detached, 1);
    EXPECT_EQ(wall->viewListA.size(), 1u);

    // The released view now stands for an item of another wall; its coming back (the command's
    // own undo restores the view) changes neither wall.
    auto other = shownWall();
    handHoleAt(*other, {2.0f, 0.5f});
    other->refreshControlPoints();
    ASSERT_EQ(other->viewListA[0], view);
    view->setRemoved(false, true, true);
    EXPECT_EQ(wall->buildIns.size(), 1u);
    EXPECT_EQ(other->buildIns.size(), 1u);

    stack->undo();
    EXPECT_EQ(wall->buildInStateText(), before);
    ASSERT_EQ(wall->buildIns.size(), 2u);
    EXPECT_EQ(wall->buildIns[1], second);
    EXPECT_EQ(second->detached, 0);
    // The undo refreshes the wall: the item has a handle again, a view of the wall's own.
    ASSERT_EQ(wall->viewListA.size(), 2u);
    ASSERT_TRUE(wall->viewListA[1]);
    EXPECT_EQ(wall->viewListA[1]->target.lock(), wall);
    EXPECT_NE(wall->viewListA[1], other->viewListA[0]);
    stack->redo();
    EXPECT_EQ(wall->buildIns.size(), 1u);
}

TEST_F(WallHandles, CopyingAHandleCopiesItsItem)
{
    auto wall = shownWall();
    auto h = handHoleAt(*wall, {1.0f, 0.5f});
    h->topWidth = 0.15f;
    h->openFace = 0;
    auto item = std::make_shared<WallBuildIn_base>(Vector2(3.0f, 1.0f), 1, hole->name);
    wall->buildIns.push_back(item);
    auto lost = std::make_shared<WallBuildIn_base>(Vector2(5.0f, 1.0f), 1, "no such type");
    wall->buildIns.push_back(lost);
    WallBuildIn_base::linkBuildIns(*h, item);
    wall->refreshControlPoints();
    const std::string before = wall->buildInStateText();

    struct Case {
        const char* name;
        size_t source;
        Vector3 drag;
        bool copied;
        Vector2 at;
    };
    const Case cases[] = {
        {"hand hole dragged up and along keeps its height", 0, {0.5f, 0.7f, 0.3f}, true, {1.5f, 0.5f}},
        {"hole dragged in the plane", 1, {-0.4f, 0.6f, 0.0f}, true, {2.6f, 1.6f}},
    };
    for (const Case& c : cases) {
        const auto handle = wall->viewListA[c.source];
        auto target = VirtualObjectView::clone(handle);
        target->setPosition(handle->getPosition() + wall->getOrientation() * c.drag, false, false);
        const size_t n = wall->buildIns.size();
        const HookAnswer answer = wall->applyControlPointEdit(handle.get(), target.get(), nullptr);
        EXPECT_TRUE(answer.handled) << c.name;
        EXPECT_EQ(answer.result != 0, c.copied) << c.name;
        ASSERT_EQ(wall->buildIns.size(), n + 1) << c.name;
        const auto& copy = wall->buildIns.back();
        EXPECT_NE(copy, wall->buildIns[c.source]) << c.name;
        EXPECT_EQ(copy->typeCode, wall->buildIns[c.source]->typeCode) << c.name;
        EXPECT_EQ(copy->name, wall->buildIns[c.source]->name) << c.name;
        EXPECT_NEAR(copy->position.x, c.at.x, 1e-5f) << c.name;
        EXPECT_NEAR(copy->position.y, c.at.y, 1e-5f) << c.name;
        EXPECT_TRUE(copy->getLinkedItems().empty()) << c.name;
        EXPECT_EQ(wall->viewListA.back(), target) << c.name;
        const Vector3 moved = wall->getOrientation().Inverse() * (target->getPosition() - handle->getPosition());
        EXPECT_NEAR(moved.z, 0.0f, 1e-5f) << c.name;
    }
    const auto& holeCopy = dynamic_cast<const WallBuildIn_HandHole&>(*wall->buildIns[3]);
    EXPECT_FLOAT_EQ(holeCopy.topWidth, 0.15f);
    EXPECT_EQ(holeCopy.openFace, 0);
    EXPECT_EQ(holeCopy.size, h->size);
    // The source keeps its own link.
    EXPECT_EQ(h->getLinkedItems().size(), 1u);

    // An item without its catalogue record has no handle to copy; a target that is not a view
    // copies nothing.
    EXPECT_FALSE(wall->viewListA[2]);
    const size_t n = wall->buildIns.size();
    EXPECT_FALSE(wall->applyControlPointEdit(wall->viewListA[0].get(), wall.get(), nullptr).result);
    EXPECT_EQ(wall->buildIns.size(), n);

    // Both copies undo on the wall.
    stack->undo();
    stack->undo();
    EXPECT_EQ(wall->buildInStateText(), before);
}

// Items taken back by an undo leave their handles behind until the next refresh; a copy made
// then trims the handle list to the items and gives the trimmed views back to the pool.
TEST_F(WallHandles, CopyingAfterItemsWentAwayReleasesTheirHandles)
{
    auto wall = shownWall();
    handHoleAt(*wall, {1.0f, 0.5f});
    const std::string oneItem = wall->buildInStateText();
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(3.0f, 1.0f), 1, hole->name));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(4.5f, 1.2f), 1, recess->name));
    wall->refreshControlPoints();
    ASSERT_EQ(wall->viewListA.size(), 3u);
    ASSERT_TRUE(wall->viewListA[1] && wall->viewListA[2]);
    wall->restoreBuildInState(oneItem);
    ASSERT_EQ(wall->buildIns.size(), 1u);
    ASSERT_EQ(wall->viewListA.size(), 3u);

    const auto handle = wall->viewListA[0];
    auto target = VirtualObjectView::clone(handle);
    target->setPosition(handle->getPosition() + wall->getOrientation() * Vector3(0.5f, 0, 0), false, false);
    const size_t freeBefore = VirtualObjectView::pooledCount();
    const size_t activeBefore = VirtualObjectView::activeCount();
    EXPECT_TRUE(wall->applyControlPointEdit(handle.get(), target.get(), nullptr).result);
    ASSERT_EQ(wall->buildIns.size(), 2u);
    ASSERT_EQ(wall->viewListA.size(), 2u);
    EXPECT_EQ(wall->viewListA[0], handle);
    EXPECT_EQ(wall->viewListA[1], target);
    EXPECT_EQ(VirtualObjectView::pooledCount(), freeBefore + 2);
    EXPECT_EQ(VirtualObjectView::activeCount() + 2, activeBefore);
}

TEST_F(WallHandles, TubeHandlesUnlinkItemsOrRemoveFreeTubes)
{
    auto wall = shownWall();
    // Two linked hand holes, and a free tube.
    auto a = handHoleAt(*wall, {1.0f, 0.5f});
    auto b = handHoleAt(*wall, {1.0f, 2.0f});
    WallBuildIn_base::linkBuildIns(*a, b);
    wall->addFreeTube({3.0f, 1.0f}, 1, {4.0f, 1.0f}, 1, 0.01f);
    auto freeTube = wall->tubes[0];
    // The tube bars as the tube step lays them: one between the linked items, one along the tube.
    RebarBatch* group = wall->prepareBarGroup(wall->barGroupH);
    ASSERT_TRUE(group);
    const std::pair<Vector3, Vector3> runs[] = {{{1.0f, 0.52f, 0.0f}, {1.0f, 1.98f, 0.0f}},
                                                {{3.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 0.0f}}};
    for (const auto& [s, e] : runs) {
        auto bar = group->addRebar(1);
        MultiLine shape;
        shape.addPoint(Vector3::ZERO);
        shape.addPoint(e - s);
        shape.closeCurrentLine(false);
        bar->setShape(shape);
        bar->setOffset(s);
    }
    wall->refreshControlPoints();
    ASSERT_EQ(wall->viewListB.size(), 2u);
    for (const auto& view : wall->viewListB) {
        ASSERT_TRUE(view);
        EXPECT_EQ(view->mode(), VirtualObjectView::kOutline);
        EXPECT_EQ(view->optionMask & 0xF, 5u);
        ASSERT_TRUE(view->outline);
        EXPECT_FALSE(wall->queryControlPoint(view.get(), nullptr).result);
    }
    // The outline lies along the bar in the wall's frame.
    const auto& line = wall->viewListB[1]->outline->lines.front().vertices;
    EXPECT_FLOAT_EQ(line.front().position().x, 3.0f);
    EXPECT_FLOAT_EQ(line.back().position().x, 4.0f);

    const auto bars = group->copyRebarList(false);
    wall->onControlPointDeleted(wall.get(), wall->viewListB[0].get(), false);
    EXPECT_TRUE(a->getLinkedItems().empty());
    EXPECT_TRUE(b->getLinkedItems().empty());
    EXPECT_TRUE(bars[0]->removed);
    EXPECT_EQ(wall->tubes.size(), 1u);
    EXPECT_EQ(wall->viewListB.size(), 1u);

    wall->onControlPointDeleted(wall->viewListB[0].get(), nullptr, false);
    EXPECT_TRUE(wall->tubes.empty());
    EXPECT_TRUE(bars[1]->removed);
    EXPECT_EQ(wall->regenFlags[7], 1);

    // Both undo on the wall: the link and the tube come back.
    stack->undo();
    ASSERT_EQ(wall->tubes.size(), 1u);
    EXPECT_EQ(wall->tubes[0], freeTube);
    stack->undo();
    EXPECT_EQ(a->getLinkedItems().size(), 1u);
}

TEST_F(WallHandles, DeletingASegmentHandleRemovesOnlyMiddleSegments)
{
    auto wall = shownWall();
    wall->addOpening(wall->clampOpening({1.0f, 2.0f, 1.8f, 0.9f, 0}, -1));
    wall->addOpening(wall->clampOpening({3.0f, 1.5f, 4.0f, 1.0f, 0}, -1));
    wall->layoutSegments(true);
    wall->refreshControlPoints();
    ASSERT_GE(wall->segments.size(), 3u);
    const std::string layout = wall->subWallStateText();

    // The first and last segments (solid end members here, given a handle by hand): recorded,
    // nothing removed.
    const size_t n = wall->segments.size();
    wall->segments.front()->view = VirtualObjectView::acquire(wall, 0);
    wall->segments.back()->view = VirtualObjectView::acquire(wall, 0);
    wall->onControlPointDeleted(wall->segments.back()->view.get(), nullptr, false);
    wall->onControlPointDeleted(wall->segments.front()->view.get(), nullptr, false);
    EXPECT_EQ(wall->segments.size(), n);

    // A middle segment with an opening goes.
    size_t middle = 0;
    for (size_t s = 1; s + 1 < wall->segments.size(); ++s)
        if (wall->segments[s]->view)
            middle = s;
    ASSERT_GT(middle, 0u);
    wall->onControlPointDeleted(wall.get(), wall->segments[middle]->view.get(), false);
    bool opening = false;
    for (const auto& segment : wall->segments)
        if (const SegmentOpening* o = segment->firstOpening(); o && o->x0 > 2.5f)
            opening = true;
    EXPECT_FALSE(opening);
    // Undone, the wall takes back the very part objects the removed segment held (their ids are
    // in the layout text), so the text comes back byte for byte.
    stack->undo();
    stack->undo();
    stack->undo();
    EXPECT_EQ(wall->subWallStateText(), layout);
}

TEST_F(WallHandles, ARestoredPartTakesItsSlotBack)
{
    auto wall = shownWall();
    subwall_allMerged* merged = wall->mergedPart;
    ASSERT_TRUE(merged);
    wall->onControlPointDeleted(merged, nullptr, false);
    EXPECT_EQ(wall->mergedPart, nullptr);
    wall->onControlPointDeleted(merged, nullptr, true);
    EXPECT_EQ(wall->mergedPart, merged);
}

TEST_F(WallHandles, PlacingAControlPointReusesTheViewInItsSlot)
{
    auto wall = shownWall();
    ControlPointFrame frame;
    frame.owner = wall;
    frame.basePosition = {1.0f, 2.0f, 3.0f};
    frame.orientation = Quaternion(VORN::Degree(90.0f), Vector3::UNIT_Y);
    std::shared_ptr<VirtualObjectView> slot;
    placeControlPoint(frame, slot, VirtualObjectView::kUnitBox, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->target.lock(), wall);
    expectNear(slot->getPosition(), {1.0f, 2.0f, 2.0f}, "turned and moved", 1e-5f);
    expectNear(slot->getScale(), {0.5f, 0.5f, 0.5f}, "scale");
    EXPECT_EQ(slot->colourFlags, 1u);
    EXPECT_FLOAT_EQ(slot->customColour[2], 1.0f);
    EXPECT_FLOAT_EQ(slot->secondCustomColour[1], 1.0f);

    // A second placement keeps the view and changes its mode, marking it for new render data.
    const VirtualObjectView* first = slot.get();
    slot->dirtyFlags = {0, 0, 0, 0};
    placeControlPoint(frame, slot, VirtualObjectView::kUnitCylinder, Vector3::ZERO, Vector3::UNIT_SCALE);
    EXPECT_EQ(slot.get(), first);
    EXPECT_EQ(slot->mode(), VirtualObjectView::kUnitCylinder);
    EXPECT_EQ(slot->dirtyFlags[0], 1);
    slot->dirtyFlags = {0, 0, 0, 0};
    slot->setMode(VirtualObjectView::kUnitCylinder);
    EXPECT_EQ(slot->dirtyFlags[0], 0);
    VirtualObjectView::release(slot);
}

}  // namespace
