// The wall's object operations beyond placement: marked and unmarked display, handles refreshed by
// transform changes, catalogue-name completion of an item label, the footprint in the floor's
// recognition data, automatic position limiters of cavity walls from the tie grid, and dropping
// parts a layout restore left behind once no undo record holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Runs single operations on Wall_prefab3D objects inside a fresh root, scene, object manager and
// undo stack, then reads the result from the wall's parts, items, handles and records. Walls come
// from wallOf already laid out, and the tests that need rebar add it by hand through addBar.
// Several tests step through a table of cases on one and the same wall, so a case starts from the
// state the previous one left and the order of rows matters; the limiter test builds a new wall
// per case instead. The model scene is a global setting, made before the manager and cleared again
// in TearDown.
class WallOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "wall ops");
        setModelScene(scene);
        manager = std::make_unique<ObjectManager>();
        stack = std::make_unique<UndoStack>();
    }
    void TearDown() override
    {
        // The undo stack goes first because its records can keep wall parts alive. Deferred scene
        // objects are released while the model scene is still set, and root, which is destroyed
        // with the fixture after TearDown, outlives all these steps.
        stack.reset();
        manager.reset();
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // Length runs along x, height 2.9 along y and thickness 0.2 along z. Type and size are in
    // place before layoutSegments runs, so the parts are made for the final wall; in the limiter
    // cases type 1 is the cavity wall and 0 the shear wall.
    static std::shared_ptr<Wall_prefab3D> wallOf(float length, int32_t type = 0)
    {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting->wallPrefabType = type;
        wall->size = {length, 2.9f, 0.2f};
        wall->layoutSegments(true);
        return wall;
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> manager;
    std::unique_ptr<UndoStack> stack;
};

// Tests a single bit of the part's own flags, so it tells whether the owner has switched the part
// off, not whether the part is drawn in a scene.
bool hiddenByOwner(const subwall_base* part) { return (part->displayFlags & 0x100u) != 0; }

// Adds a straight bar of two points. In the limiter test the points are relative to the wall body
// that owns the group, not to the wall; the radius uses the same unit, so 0.006 is a bar 12 mm
// thick.
void addBar(RebarBatch& group, const Vector3& a, const Vector3& b, float radius)
{
    auto bar = group.addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    bar->setShape(shape);
    bar->setRadius(radius);
}

TEST_F(WallOps, MarkedWallsShowTheirPartsUnmarkedTheirMergedBody)
{
    auto wall = wallOf(5.0f);
    ASSERT_TRUE(wall->mergedPart);
    const auto bodies = wall->subWallsOfKind(subwall_base::kFlat);
    const auto members = wall->subWallsOfKind(subwall_base::kEndpoint);
    // Without a body part the loop over bodies below would pass with nothing checked.
    ASSERT_FALSE(bodies.empty());
    struct Case {
        bool marked;
        bool mergedHidden, partsHidden;
    };
    // Marked comes twice, before and after unmarked, so the switch is shown to work in both
    // directions on the same wall.
    for (const Case c : {Case{true, true, false}, Case{false, false, true}, Case{true, true, false}}) {
        wall->setMarkedAndRefresh(c.marked);
        EXPECT_EQ(wall->isMarked(), c.marked);
        EXPECT_EQ(wall->mergedPart->isMarked(), c.marked);
        EXPECT_EQ(hiddenByOwner(wall->mergedPart), c.mergedHidden) << c.marked;
        for (const subwall_base* part : bodies)
            EXPECT_EQ(hiddenByOwner(part), c.partsHidden) << c.marked;
        for (const subwall_base* part : members)
            EXPECT_EQ(hiddenByOwner(part), c.partsHidden) << c.marked;
    }
}

TEST_F(WallOps, TransformChangesAndResizeRefreshTheHandles)
{
    auto wall = wallOf(5.0f);
    wall->attachToScene();
    wall->setMarkedRecursive(false, true);
    auto item = makeWallBuildInHandHole(1);
    // The depth of 0.09 matters further down: it decides how far the handle's centre lies behind
    // the wall face.
    item->size = {0.2f, 0.1f, 0.09f};
    item->position = {1.0f, 0.5f};
    wall->buildIns.push_back(item);
    // Without notice nothing is placed.
    wall->setOrientation(VORN::Quaternion(VORN::Radian(0.3f), Vector3::UNIT_Y), false);
    EXPECT_TRUE(wall->viewListA.empty());
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"turned with notice",
         [&] { wall->setOrientation(VORN::Quaternion(VORN::Radian(0.8f), Vector3::UNIT_Y), true); }},
        {"moved with notice", [&] { wall->setPosition({2.0f, 0.0f, 1.0f}, false, true); }},
        {"resized", [&] { wall->resize({5.5f, 2.9f, 0.2f}); }},
        {"highlighted", [&] { wall->setHighlighted(true); }},
    };
    // The changes add up: by the second row the wall is both turned by 0.8 and moved. Exactly one
    // handle after every row shows that a refresh replaces the old handle instead of adding
    // another.
    for (const Case& c : cases) {
        c.change();
        ASSERT_EQ(wall->viewListA.size(), 1u) << c.name;
        ASSERT_TRUE(wall->viewListA[0]) << c.name;
        // The item sits flush in the +z face: half the thickness, 0.1, less half the depth, 0.045,
        // gives z 0.055. Resizing from 5.0 to 5.5 leaves this local point alone, so one formula
        // serves all rows once it is carried through the wall's current position and orientation.
        const Vector3 centre(1.0f, 0.5f, 0.1f - 0.045f);
        const Vector3 expected = wall->getPosition() + wall->getOrientation() * centre;
        const Vector3 at = wall->viewListA[0]->getPosition();
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << c.name;
    }
    wall->setMarkedAndRefresh(true);
}

TEST_F(WallOps, ItemLabelsOfferMatchingCatalogueNames)
{
    // Declared before the wall and the label, so it is destroyed after both of them.
    GUIManager gui;
    gui.init(nullptr);
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    for (const char* name : {"XH-86", "XH-120", "YK-50"})
        library.insertIfAbsent(library.createRecord(name));
    auto wall = wallOf(5.0f);
    TextElement label;
    label.setText(VORN::UTFString(std::string("xh")));
    // Not being edited: nothing happens.
    wall->completeCatalogueName(label, false);
    EXPECT_EQ(label.optionList, nullptr);

    // From here on the label counts as being edited, with the flag taken from the label itself and
    // not from an argument of the completion call.
    label.setEditing(true, false);
    struct Case {
        const char* text;
        bool clear;
        bool listShown;
    };
    const Case cases[] = {
        {"xh", false, true},      // two names hold it
        {"zz-none", false, false}, // none does: the list closes
        {"yk", false, true},      // one name, not yet the whole text
        {"yk-50", false, false},  // one name equal to the text ignoring case
        {"zz-none", true, true},  // cleared: every name is offered
    };
    // The list a row opens is still there when the next row runs. That is why rows expecting no
    // list follow rows that open one: "zz-none" has to close the list of "xh", and "yk-50" the one
    // of "yk".
    for (const Case& c : cases) {
        label.text = VORN::UTFString(std::string(c.text));
        wall->completeCatalogueName(label, c.clear);
        EXPECT_EQ(label.optionList != nullptr, c.listShown) << c.text << (c.clear ? " (clear)" : "");
    }
    label.setEditing(false, true);
}

TEST_F(WallOps, FootprintGoesIntoTheFloorsRecognitionData)
{
    const std::shared_ptr<FloorLayer> added = manager->currentBuilding().addFloor(1);
    ASSERT_TRUE(added);
    FloorLayer& floor = *added;
    // Gives the floor an empty search of its own, so the counts in results[8] below start from
    // zero.
    floor.search = std::make_shared<BPCSearch>();
    auto wall = wallOf(3.0f);
    floor.addChild(wall);
    // Both points carry y 5, yet the outline is expected at y 0, since the footprint is flat.
    // Across the wall, z 2.0 less and plus half the thickness of 0.2 gives 1.9 and 2.1.
    wall->addPlanLinesToFloor({1.0f, 5.0f, 2.0f}, {4.0f, 5.0f, 2.0f});
    ASSERT_EQ(floor.search->results[8].size(), 1u);
    const auto result = floor.search->results[8].front();
    EXPECT_EQ(wall->getSearchResult(), result.get());
    // Start and end, each less and plus half the thickness across (d x up points to -z here).
    const std::vector<Vector3> expected{{1.0f, 0, 1.9f}, {1.0f, 0, 2.1f}, {4.0f, 0, 2.1f}, {4.0f, 0, 1.9f}};
    ASSERT_EQ(result->recognisedOutline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(result->recognisedOutline[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_FLOAT_EQ(result->recognisedOutline[i].y, 0.0f) << i;
        EXPECT_NEAR(result->recognisedOutline[i].z, expected[i].z, 1e-5f) << i;
    }
    // Linked already: a second call adds nothing.
    wall->addPlanLinesToFloor({1.0f, 5.0f, 2.0f}, {4.0f, 5.0f, 2.0f});
    EXPECT_EQ(floor.search->results[8].size(), 1u);
}

TEST_F(WallOps, CavityWallsGetPositionLimitersAtTieGridCrossings)
{
    struct Case {
        const char* name;
        int32_t type;
        int columns, rows;
    };
    const Case cases[] = {
        {"cavity wall", 1, 9, 11},
        {"cavity wall, few bars", 1, 4, 4},
        {"shear wall", 0, 9, 11},
    };
    for (const Case& c : cases) {
        auto wall = wallOf(6.0f, c.type);
        const auto bodies = wall->subWallsOfKind(subwall_base::kFlat);
        ASSERT_FALSE(bodies.empty()) << c.name;
        auto* body = dynamic_cast<subwall_flat*>(bodies.front());
        ASSERT_TRUE(body);
        RebarBatch* ve = body->ensureRebarBatch(body->ve, 0, true);
        RebarBatch* ho = body->ensureRebarBatch(body->ho, 3, true);
        // Grid lines are 0.2 apart. Nine columns run from x 0.1 to 1.7 and eleven rows from y 0.2
        // to 2.2, which stays below the top of the vertical bars at 2.6.
        std::vector<float> xs, ys;
        for (int i = 0; i < c.columns; ++i)
            xs.push_back(0.1f + 0.2f * float(i));
        for (int j = 0; j < c.rows; ++j)
            ys.push_back(0.2f + 0.2f * float(j));
        for (float x : xs)
            for (float z : {-0.07f, 0.07f})
                addBar(*ve, {x, 0.0f, z}, {x, 2.6f, z}, 0.006f);
        // The horizontal bars start before the first column and end 0.08 past the last, so each
        // row crosses every column. Both directions have a bar near either face, as a limiter
        // needs a full crossing to sit on.
        for (float y : ys)
            for (float z : {-0.06f, 0.06f})
                addBar(*ho, {0.02f, y, z}, {xs.back() + 0.08f, y, z}, 0.005f);
        // A leftover limiter from an earlier run. The shear wall must end with an empty list,
        // which shows that old records are removed even where no new ones are made.
        wall->derivedRecords.push_back(makeWallBuildInPositionLimter());
        // Flag 9 asks for the limiters to be made again; the call clears it and raises flag 10 in
        // its place.
        wall->regenFlags[9] = 1;
        wall->regenFlags[10] = 0;
        wall->generateAutoPositionLimiters();
        EXPECT_EQ(wall->regenFlags[9], 0) << c.name;
        EXPECT_EQ(wall->regenFlags[10], 1) << c.name;
        if (c.type != 1) {
            EXPECT_TRUE(wall->derivedRecords.empty()) << c.name;
            continue;
        }
        ASSERT_FALSE(wall->derivedRecords.empty()) << c.name;
        // Rows from the second on every third; the count starts again at the second from the top.
        std::set<int> wantedRows{c.rows - 2};
        // With 11 rows this gives 1, 4 and 7 beside the fixed row 9; with 4 rows it gives row 1
        // beside row 2.
        for (int j = 1; j < c.rows - 2; j += 3)
            wantedRows.insert(j);
        for (int j = c.rows - 2 + 3; j < c.rows; j += 3)
            wantedRows.insert(j);
        // Limiters are placed in wall coordinates but the bars in those of the body, so the body's
        // position is taken off before comparing.
        const Vector3 at = body->getPosition();
        std::set<int> rows, columns;
        for (const auto& limiter : wall->derivedRecords) {
            const float lx = limiter->position.x - at.x, ly = limiter->position.y - at.y;
            const auto column = std::find_if(xs.begin(), xs.end(), [&](float x) { return std::fabs(x - lx) < 1e-4f; });
            const auto row = std::find_if(ys.begin(), ys.end(), [&](float y) { return std::fabs(y - ly) < 1e-4f; });
            ASSERT_NE(column, xs.end()) << c.name << " x " << lx;
            ASSERT_NE(row, ys.end()) << c.name << " y " << ly;
            rows.insert(int(row - ys.begin()));
            // Columns are collected as indices and checked for being allowed, not for being
            // complete. With nine columns, 1, 4 and 7 pass counted from either end; with four, 1
            // and 2 do.
            columns.insert(int(column - xs.begin()));
            EXPECT_EQ(limiter->typeCode, WallBuildIn_PositionLimter::kTypeCode);
        }
        EXPECT_EQ(rows, wantedRows) << c.name;
        // Every third column, counted from the second column of each end.
        for (int k : columns)
            EXPECT_TRUE(k == 1 || k == c.columns - 2 || (k - 1) % 3 == 0 || (c.columns - 2 - k) % 3 == 0)
                << c.name << " column " << k;
        // Run again: the same points.
        std::vector<Vector2> first;
        for (const auto& limiter : wall->derivedRecords)
            first.push_back(limiter->position);
        // The first run cleared the request, so it has to be raised again. The comparison is exact
        // and includes the order, and an equal count shows that the new limiters replace the old.
        wall->regenFlags[9] = 1;
        wall->generateAutoPositionLimiters();
        ASSERT_EQ(wall->derivedRecords.size(), first.size()) << c.name;
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(wall->derivedRecords[i]->position, first[i]) << c.name;
    }
}

TEST_F(WallOps, LayoutRestoresDropReplacedPartsNoRecordHolds)
{
    auto wall = wallOf(6.0f);
    // Removed parts stay among the wall's children until they are dropped, so they are counted
    // along with the live ones. The pair holds the total first and the removed count second.
    const auto partChildren = [&] {
        size_t removed = 0, all = 0;
        for (const auto& child : wall->getChildren())
            if (const auto* part = dynamic_cast<const subwall_base*>(child.get())) {
                ++all;
                removed += part->isRemoved() ? 1 : 0;
            }
        return std::pair{all, removed};
    };
    const std::string plain = wall->subWallStateText();
    // Ten layout edits, each recorded and undone and redone.
    for (int i = 0; i < 10; ++i) {
        // A null group for each pass makes every edit a separate undo step, which is why ten undos
        // later lead back to the plain wall. The record is taken before the opening is added,
        // while the old layout still stands.
        UndoBase* group = nullptr;
        wall->recordChangeUndo(group, 0x800);
        wall->addOpening(wall->clampOpening({1.0f + 0.3f * float(i % 3), 2.0f, 1.8f + 0.3f * float(i % 3), 0.9f, 0}, -1));
        wall->layoutSegments(true);
        // Undo and redo leave the edit in place but restore the layout twice, which leaves
        // replaced parts behind.
        stack->undo();
        stack->redo();
    }
    const auto [allHeld, removedHeld] = partChildren();
    EXPECT_GT(removedHeld, 0u);
    // While the records live, undoing everything gives the first layout byte for byte.
    for (int i = 0; i < 10; ++i)
        stack->undo();
    EXPECT_EQ(wall->subWallStateText(), plain);

    // Once the records are gone, the next restore drops what nothing holds.
    stack->clear();
    // Restoring the wall's own current text changes nothing in the layout; it is done for the
    // clean-up that comes with a restore.
    wall->restoreSubWallState(wall->subWallStateText());
    const auto [all, removed] = partChildren();
    EXPECT_LT(all, allHeld);
    EXPECT_EQ(wall->subWallStateText(), plain);
    EXPECT_EQ(removed, 0u);
}

TEST_F(WallOps, CopiesGoThroughTheRecordAndFlipsAreTheirOwnInverse)
{
    auto source = wallOf(6.0f);
    source->addOpening(source->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    source->layoutSegments(true);
    auto hole = makeWallBuildInHandHole(1);
    hole->size = {0.2f, 0.1f, 0.09f};
    hole->position = {1.0f, 0.5f};
    source->buildIns.push_back(hole);

    // Starts with another length and no items, so the checks below can hold only if copyFrom
    // brought everything over.
    auto copy = wallOf(2.0f);
    copy->copyFrom(*source);
    EXPECT_EQ(copy->size, source->size);
    ASSERT_EQ(copy->buildIns.size(), 1u);
    // The copy must own a separate item; a shared one would move in both walls when the source is
    // flipped.
    EXPECT_NE(copy->buildIns[0], hole);
    EXPECT_EQ(copy->buildIns[0]->position, hole->position);
    ASSERT_EQ(copy->segments.size(), source->segments.size());
    for (size_t s = 0; s < copy->segments.size(); ++s)
        EXPECT_EQ(copy->segments[s]->hasOpening(), source->segments[s]->hasOpening()) << s;

    // The mirror operation of the wall's geometry is its flip: the item moves to the other end and
    // back, and the answer is always true.
    EXPECT_TRUE(source->mirrorGeometry());
    // On a wall 6.0 long the item goes from 1.0 to 6.0 - 1.0 = 5.0. The test's pointer is the very
    // item held by the source, so its position can be read directly.
    EXPECT_NEAR(hole->position.x, 5.0f, 1e-5f);
    EXPECT_TRUE(source->mirrorGeometry());
    EXPECT_NEAR(hole->position.x, 1.0f, 1e-5f);
}

TEST_F(WallOps, BarGroupsFollowTheDisplayOptions)
{
    auto wall = wallOf(4.0f);
    wall->attachToScene();
    wall->setMarkedRecursive(false, true);
    RebarBatch* cv = wall->prepareBarGroup(wall->barGroupCV);
    RebarBatch* g = wall->prepareBarGroup(wall->barGroupG);
    ASSERT_TRUE(cv && g);
    for (RebarBatch* group : {cv, g}) {
        addBar(*group, {0.5f, 0.1f, 0.0f}, {0.5f, 2.5f, 0.0f}, 0.006f);
        group->attachToScene();
        group->markRenderDataDirty();
        group->updateCollisionData();
        // The shown lambda dereferences this renderable, so the test stops here if the refresh has
        // not made one.
        ASSERT_NE(group->lineRenderable, nullptr);
    }
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    const auto shown = [&](RebarBatch* group) { return (group->lineRenderable->getVisibilityFlags() & user) != 0; };
    struct Case {
        const char* name;
        uint32_t options;
        bool cvShown, gShown;
    };
    const uint32_t all = 0xFFFFFFFFu;
    // Each later row takes a single bit out of the full mask: one hides both groups, the other two
    // hide one group and leave the other on show.
    const Case cases[] = {
        {"everything on", all, true, true},
        {"bars off", all & ~0x200000u, false, false},
        {"vertical added bars off", all & ~0x10000u, false, true},
        {"generated groups off", all & ~0x2000000u, true, false},
    };
    for (const Case& c : cases) {
        manager->detailMask = c.options;
        const uint32_t own = wall->updateVisibilityMask(0xFFFFFFFFu, false);
        // The wall itself has to stay visible in every row, so a hidden group is due to its own
        // option and not to a hidden wall.
        ASSERT_NE(own, 0u) << c.name;
        EXPECT_EQ(shown(cv), c.cvShown) << c.name;
        EXPECT_EQ(shown(g), c.gShown) << c.name;
    }
}

}  // namespace
