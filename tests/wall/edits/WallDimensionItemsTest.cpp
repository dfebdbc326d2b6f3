// The wall's live dimensions: the face the camera looks at, the positions each group gives the
// processors (as tables), the built-in labels, and a typed length reaching the wall with undo.
#include <gtest/gtest.h>

#include "WallEditWalls.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/SingleLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "model/UndoStack.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

using namespace zel;
using walledit::windowWall;
using VORN::Vector2;
using VORN::Vector3;

namespace {

using ItemList = std::vector<DimProcessor::ItemPtr>;

size_t countCallable(const ItemList& items)
{
    return size_t(std::count_if(items.begin(), items.end(), [](const DimProcessor::ItemPtr& it) {
        return it->movableAsSegmentEnd() || it->movableAsSegmentStart();
    }));
}

std::vector<float> coordinates(const ItemList& items)
{
    std::vector<float> out;
    for (const auto& it : items)
        out.push_back(it->coordinate);
    std::sort(out.begin(), out.end());
    return out;
}

ItemList innerItems(const DimProcessor& p, int axis)
{
    ItemList out;
    for (const auto& row : p.innerRowSets[size_t(axis)])
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

}  // namespace

TEST(WallDimensionFace, DecisionTable)
{
    struct Case {
        const char* name;
        Vector3 normal, toCamera;
        bool front, turnable;
    };
    const Case cases[] = {
        {"in front", {0, 0, 1}, {0, 0.2f, 5}, true, true},
        {"behind", {0, 0, 1}, {0.5f, 0.3f, -5}, false, true},
        {"from above, behind", {0, 0, 1}, {0, 10, -0.2f}, true, true},
        {"from below", {0, 0, 1}, {0, -10, -0.1f}, true, true},
        {"near the wall plane, front side", {0, 0, 1}, {5, 0, 0.5f}, true, false},
        {"near the wall plane, back side", {0, 0, 1}, {5, 0, -0.5f}, false, false},
        {"turned wall, camera on +x", {1, 0, 0}, {5, 0.1f, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WallFaceView v = wallFaceView(c.normal, c.toCamera);
        EXPECT_EQ(v.front, c.front);
        EXPECT_EQ(v.turnable, c.turnable);
    }
}

TEST(WallDimensionPositions, GroupsOfAWindowWall)
{
    auto wall = windowWall(true);
    const float L = wall->size.x, H = wall->size.y;
    const float sBot = wall->mainSetting->onsiteHeight_bottom_main, sTop = wall->mainSetting->onsiteHeight_upper_main;
    DimProcessor main, sleeve;
    EXPECT_EQ(wall->addDimensionPositions(main, sleeve, true), 0);

    // Outer lists (bottom, top, left, right): the window's upright edges at the bottom, the
    // ends of the wall on top (the length chain), the joints on the left (the height chain).
    struct Row {
        int list;
        std::vector<float> coordinates;
        uint32_t flags;
    };
    const Row rows[] = {
        {0, {2, 3}, 20 | 0x100},
        {1, {0, L}, 52 | 0x100},
        {2, {sBot, H - sTop}, 52 | 0x100},
        {3, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.list);
        // The draggable items of the row; the fixed bar extents are checked below.
        ItemList items;
        for (const auto& it : main.outerItems[size_t(r.list)])
            if (it->flags & DimProcessor::kCallableItemFlag)
                items.push_back(it);
        const std::vector<float> got = coordinates(items);
        ASSERT_EQ(got.size(), r.coordinates.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], r.coordinates[i], 1e-5f);
        EXPECT_EQ(countCallable(items), items.size());
        for (const auto& it : items)
            EXPECT_EQ(it->flags, r.flags);
    }
    // The window's top and sill edges: one y position each (the two points coincide along y).
    const ItemList ys = innerItems(main, 1);
    const std::vector<float> got = coordinates(ys);
    const WallSegment* window = nullptr;
    for (const auto& segment : wall->segments)
        if (segment->firstOpening())
            window = segment.get();
    ASSERT_TRUE(window);
    const float bottom = window->firstOpening()->bottom;
    ASSERT_EQ(got.size(), isAboveFirstPoint(*window) ? 2u : 1u);
    EXPECT_NEAR(got.back(), 2.0f, 1e-5f);
    if (got.size() == 2)
        EXPECT_NEAR(got.front(), bottom, 1e-5f);
    EXPECT_EQ(countCallable(ys), ys.size());
    // Nothing for the sleeve without pierce bars in the lists.
    EXPECT_TRUE(innerItems(sleeve, 0).empty() || wall->barGroupPE);
}

namespace {

// The fixed positions (flag word 4) of one outer list.
std::vector<float> fixedOuter(const DimProcessor& p, int list)
{
    ItemList items;
    for (const auto& it : p.outerItems[size_t(list)])
        if (it->flags == 4)
            items.push_back(it);
    return coordinates(items);
}

bool holds(const std::vector<float>& values, float v, float tolerance = 1e-4f)
{
    return std::any_of(values.begin(), values.end(), [&](float x) { return std::fabs(x - v) < tolerance; });
}

}  // namespace

TEST(WallDimensionPositions, BarExtentsOfThePartsAndTheLayerRectangles)
{
    auto wall = windowWall(true);
    const float L = wall->size.x, H = wall->size.y;
    DimProcessor main, sleeve;
    // Extents are added on the sides of the frame's centre they reach (as the dimension step sets it).
    main.frameExtent = main.memberExtent = {0, H, L, 0};
    wall->addDimensionPositions(main, sleeve, true);
    // Outer lists bottom, top, left, right: the first parts' bars at the bottom, the edge parts'
    // bars on the left; every extent lies on the wall.
    const std::vector<float> bottom = fixedOuter(main, 0), left = fixedOuter(main, 2);
    EXPECT_FALSE(bottom.empty());
    EXPECT_FALSE(left.empty());
    for (const float x : bottom) {
        EXPECT_GT(x, -0.01f);
        EXPECT_LT(x, L + 0.01f);
    }
    for (const float y : left) {
        EXPECT_GT(y, -0.01f);
        EXPECT_LT(y, H + 0.01f);
    }
    // Without layers no rectangle of the outer layers.
    const subwall_mainSetting& m = *wall->mainSetting;
    const float x0 = -(m.warmComponentLength_left + m.warmCompentHalfSpace_left);
    const float x1 = L + m.warmComponentLength_right + m.warmCompentHalfSpace_right;
    ASSERT_FALSE(wall->hasDimensionLayers());
    EXPECT_FALSE(holds(bottom, x0));
    EXPECT_FALSE(holds(bottom, x1));

    // A free outline makes layers: the rectangle's upright edges give its x positions at the
    // bottom, its lower and upper edges their heights on the left.
    SingleLine outline;
    for (const Vector3& p : {Vector3(4.2f, 0.3f, 0), Vector3(4.4f, 0.3f, 0), Vector3(4.4f, 0.6f, 0)})
        outline.addPoint(p);
    outline.closed = true;
    outline.kind = 0x10;
    wall->openingOutlines.push_back(outline);
    ASSERT_TRUE(wall->hasDimensionLayers());
    DimProcessor layered, layeredSleeve;
    layered.frameExtent = layered.memberExtent = {0, H, L, 0};
    wall->addDimensionPositions(layered, layeredSleeve, true);
    EXPECT_TRUE(holds(fixedOuter(layered, 0), x0));
    EXPECT_TRUE(holds(fixedOuter(layered, 0), x1));
    EXPECT_TRUE(holds(fixedOuter(layered, 2), m.onsiteHeight_bottom_outside));
    EXPECT_TRUE(holds(fixedOuter(layered, 2), H - m.onsiteHeight_upper_outside));
}

TEST(WallDimensionPositions, FromTheBackOfAWallWithAnOuterLeafOnlyTheLeafBarsAreDimensioned)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->mainSetting->haveOutsideComponent = 1;
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->regenerate();
    ASSERT_TRUE(wall->outerLeafPart);
    const float L = wall->size.x, H = wall->size.y;
    const auto fixedCount = [](const DimProcessor& p) {
        size_t n = 0;
        for (const auto& list : p.outerItems)
            for (const auto& it : list)
                n += it->flags == 4 ? 1 : 0;
        return n;
    };
    // The layer rectangles' positions are common to both faces.
    DimProcessor front, frontSleeve, back, backSleeve;
    for (DimProcessor* p : {&front, &back})
        p->frameExtent = p->memberExtent = {-0.3f, H, L + 0.3f, 0};
    wall->addDimensionPositions(front, frontSleeve, true);
    wall->addDimensionPositions(back, backSleeve, false);
    // From the back: the leaf's vertical bars at the bottom, its horizontal bars on the left.
    std::vector<float> leafBottom, leafLeft;
    {
        DimProcessor p;
        p.frameExtent = p.memberExtent = {-0.3f, H, L + 0.3f, 0};
        const Vector3 at = wall->outerLeafPart->getPosition();
        Wall_prefab3D::addBarGroupExtentDims(p, at, barGroupInSlot(*wall->outerLeafPart, 1), false, false, false, true);
        Wall_prefab3D::addBarGroupExtentDims(p, at, barGroupInSlot(*wall->outerLeafPart, 2), true, false, false, false);
        leafBottom = fixedOuter(p, 0);
        leafLeft = fixedOuter(p, 2);
    }
    ASSERT_FALSE(leafBottom.empty() && leafLeft.empty());
    for (const float x : leafBottom)
        EXPECT_TRUE(holds(fixedOuter(back, 0), x)) << x;
    for (const float y : leafLeft)
        EXPECT_TRUE(holds(fixedOuter(back, 2), y)) << y;
    const size_t layerPositions = wall->insulationPart ? 8 : 4;
    EXPECT_EQ(fixedCount(back), layerPositions + leafBottom.size() + leafLeft.size());
    // From the front the parts' bars are dimensioned instead.
    EXPECT_GT(fixedCount(front), layerPositions);
    EXPECT_TRUE(back.bounds.texts.empty());
}

TEST(WallDimensionPositions, TrussBarsOfTheFirstFlatPart)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->mainSetting->wallPrefabType = 3;
    wall->layoutSegments(true);
    wall->regenerate();
    subwall_base* first = nullptr;
    for (const auto& segment : wall->segments)
        for (subwall_base* part : segment->parts)
            if (!first && part && part->kind == subwall_base::kFlat)
                first = part;
    ASSERT_TRUE(first);
    RebarBatch* trusses = barGroupInSlot(*first, 9);
    ASSERT_TRUE(trusses);
    const size_t n = trusses->copyWalkingList().size();
    ASSERT_GT(n, 0u);
    DimProcessor main, sleeve;
    wall->addDimensionPositions(main, sleeve, true);
    // One draggable x position per truss on the top row, two draggable heights per truss.
    size_t along = 0;
    for (const auto& it : main.outerItems[1])
        if ((it->flags & DimProcessor::kCallableItemFlag) && (it->flags & 0xFF) == 4)
            ++along;
    EXPECT_EQ(along, n);
    size_t ends = 0, starts = 0;
    for (const auto& it : innerItems(main, 1)) {
        if (!(it->flags & DimProcessor::kCallableItemFlag))
            continue;
        if (it->movableAsSegmentStart() && !it->movableAsSegmentEnd())
            ++starts;
        if (it->movableAsSegmentEnd() && !it->movableAsSegmentStart())
            ++ends;
    }
    EXPECT_EQ(starts, n);
    EXPECT_EQ(ends, n);
}

TEST(WallDimensionPositions, ZonesOutlinesItemsAndTubes)
{
    auto wall = windowWall(true);
    wall->spanListB = {{0.5f, 1.2f}};
    wall->spanListA = {{5.0f, 5.6f}};
    wall->rectList = {Wall_prefab3D::Rect(4.0f, 2.0f, 4.6f, 1.0f)};
    // A free opening through the inner leaf, and one through the outer leaf only.
    for (const auto& [x, kind] : {std::pair{2.3f, 0x10}, std::pair{3.3f, 0x20}}) {
        SingleLine outline;
        for (const Vector3& p : {Vector3(x, 0.3f, 0), Vector3(x + 0.2f, 0.3f, 0), Vector3(x + 0.2f, 0.6f, 0),
                                 Vector3(x, 0.6f, 0)})
            outline.addPoint(p);
        outline.closed = true;
        outline.kind = kind;
        wall->openingOutlines.push_back(outline);
    }
    // A tube running along the wall on the front face, another on the back.
    wall->tubes.push_back(std::make_shared<WallBuildIn_FreeTube>(Vector2(1.0f, 0.5f), 1, Vector2(1.8f, 0.5f), 1, 0.02f));
    wall->tubes.push_back(std::make_shared<WallBuildIn_FreeTube>(Vector2(4.0f, 0.5f), 0, Vector2(4.0f, 2.0f), 0, 0.02f));
    DimProcessor main, sleeve;
    wall->addDimensionPositions(main, sleeve, true);
    const std::vector<float> xs = coordinates(innerItems(main, 0));
    // Zone edges (0.5, 1.2, 5.0, 5.6), rectangle sides (4.0, 4.6 from its upright spans and the
    // ends of its horizontal ones), the front tube's two ends.
    for (const float x : {0.5f, 1.2f, 5.0f, 5.6f, 4.0f, 4.6f, 1.0f, 1.8f, 2.3f, 2.5f})
        EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [x](float v) { return std::fabs(v - x) < 1e-5f; })) << x;
    // The outer-leaf outline shows only from the back of a wall with layers.
    EXPECT_FALSE(std::any_of(xs.begin(), xs.end(), [](float v) { return std::fabs(v - 3.3f) < 1e-5f; }));
    // The back tube gives nothing on the front.
    DimProcessor backMain, backSleeve;
    wall->addDimensionPositions(backMain, backSleeve, false);
    const std::vector<float> back = coordinates(innerItems(backMain, 1));
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [](float v) { return std::fabs(v - 2.0f) < 1e-5f; }));
    const std::vector<float> backXs = coordinates(innerItems(backMain, 0));
    EXPECT_FALSE(std::any_of(backXs.begin(), backXs.end(), [](float v) { return std::fabs(v - 1.8f) < 1e-5f; }));
    EXPECT_TRUE(std::any_of(backXs.begin(), backXs.end(), [](float v) { return std::fabs(v - 3.3f) < 1e-5f; }));
    EXPECT_FALSE(std::any_of(backXs.begin(), backXs.end(), [](float v) { return std::fabs(v - 2.3f) < 1e-5f; }));
}

TEST(WallDimensionPositions, BuiltInItemsNeedTheirCatalogueType)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    auto type = std::dynamic_pointer_cast<WallBuildInProperty>(library.getOrCreate("wall dim box"));
    ASSERT_TRUE(type);
    type->type = 1;
    type->halfSize_x = 0.05f;
    auto wall = windowWall(true);
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(1.0f, 1.0f), 1, "wall dim box"));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(4.5f, 1.0f), 1, "no such wall dim box"));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(Vector2(5.0f, 1.0f), 0, "wall dim box"));
    DimProcessor main, sleeve;
    EXPECT_EQ(wall->addDimensionPositions(main, sleeve, true), 1);
    ASSERT_EQ(main.bounds.texts.size(), 1u);
    EXPECT_EQ(main.bounds.texts.front()->text.asUTF8(), "wall dim box");
    const std::vector<float> xs = coordinates(innerItems(main, 0));
    EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [](float v) { return std::fabs(v - 1.0f) < 1e-5f; }));
    EXPECT_FALSE(std::any_of(xs.begin(), xs.end(), [](float v) { return std::fabs(v - 4.5f) < 1e-5f; }));
    EXPECT_FALSE(std::any_of(xs.begin(), xs.end(), [](float v) { return std::fabs(v - 5.0f) < 1e-5f; }));
}

class WallDimensionStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack = std::make_unique<UndoStack>();
        Wall_prefab3D::pendingDimensionTurns = 0;
    }
    void TearDown() override { stack.reset(); }
    std::unique_ptr<UndoStack> stack;
};

TEST_F(WallDimensionStep, WaitsForTheLabelsThenBuildsBothBatches)
{
    auto wall = windowWall(true);
    // Not yet in the scene: the labels wait, and so do the dimensions (flag 0 stays raised).
    wall->regenFlags[0] = 1;
    wall->regenerate();
    EXPECT_EQ(wall->labelDirty, 1);
    EXPECT_EQ(wall->regenFlags[0].load(), 1);
    EXPECT_EQ(wall->dimBatchA, nullptr);
    wall->labelDirty = 0;
    wall->regenFlags[0] = 1;
    wall->updateDimensionItems();
    ASSERT_NE(wall->dimBatchA, nullptr);
    ASSERT_NE(wall->dimBatchB, nullptr);
    EXPECT_EQ(wall->regenFlags[0].load(), 0);
    EXPECT_FALSE(wall->dimBatchA->items().empty());
    // No built-in items: every element from 4 on is hidden.
    const auto elements = wall->labelBatch->snapshot();
    ASSERT_GE(elements.size(), 4u);
    for (size_t i = 4; i < elements.size(); ++i)
        EXPECT_FALSE(elements[i]->visible);
}

TEST_F(WallDimensionStep, TypingALengthLengthensTheWallAndUndoes)
{
    auto wall = windowWall(true);
    wall->labelDirty = 0;
    wall->regenFlags[0] = 1;
    wall->updateDimensionItems();
    ASSERT_NE(wall->dimBatchA, nullptr);
    stack->clear();
    std::shared_ptr<DimItem> lengthDim;
    for (const auto& item : wall->dimBatchA->items())
        if (std::fabs(item->length() - 6.0f) < 1e-4f && item->label && item->label->enabled)
            lengthDim = item;
    if (!lengthDim)
        for (const auto& item : wall->dimBatchA->items())
            ADD_FAILURE() << item->length() << " " << (item->label ? int(item->label->enabled) : -1) << " "
                          << item->start.x << "," << item->start.z << " -> " << item->end.x << "," << item->end.z;
    ASSERT_TRUE(lengthDim) << "no editable 6000 dimension";
    lengthDim->label->setTextUtf8("6300");
    lengthDim->onValueEdited();
    EXPECT_NEAR(wall->length(), 6.3f, 1e-4f);
    EXPECT_EQ(wall->regenFlags[0].load(), 1);
    EXPECT_EQ(stack->activeRecords().size(), 1u);
    const auto covered = [&] {
        float sum = 0;
        for (const auto& segment : wall->segments)
            sum += segment->length;
        return sum;
    };
    EXPECT_NEAR(covered(), 6.3f, 1e-3f);
    stack->undo();
    EXPECT_NEAR(wall->length(), 6.0f, 1e-4f);
    EXPECT_NEAR(covered(), 6.0f, 1e-3f);
    // The next dimension step builds the chain of the restored length.
    wall->updateDimensionItems();
    bool found = false;
    for (const auto& item : wall->dimBatchA->items())
        found = found || (std::fabs(item->length() - 6.0f) < 1e-4f && item->label && item->label->enabled);
    EXPECT_TRUE(found);
}

// The length chains of a wall's face: the opening's segments along one side and, outside the
// chain of the other side (the truss bars of a truss wall), one dimension of the whole length,
// also where the body's bars end at the wall's ends (the frame of the rows on the wall's ends).
TEST_F(WallDimensionStep, EveryWallFaceHasItsOverallLengthBesideItsChains)
{
    struct Case {
        const char* name;
        int32_t prefabType;
        bool opening;
        float overhang;  // of the body's hoops past the wall's ends
    };
    const Case cases[] = {
        {"plain wall with a window", 0, true, 0.2f},
        {"truss wall with a window", 3, true, 0.2f},
        {"truss wall with a window, bars within its ends", 3, true, 0.0f},
        {"truss wall without opening, bars within its ends", 3, false, 0.0f},
        {"plain wall with a window, bars within its ends", 0, true, 0.0f},
        {"plain wall without opening", 0, false, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {6, 2.9f, 0.2f};
        wall->mainSetting->wallPrefabType = c.prefabType;
        if (c.opening)
            wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
        wall->layoutSegments(true);
        wall->regenerate();
        subwall_flatHoopSetting& bars = wall->bodyBarSettings();
        const std::pair<float, float> kept{bars.hoopOutExtend_left, bars.hoopOutExtend_right};
        bars.hoopOutExtend_left = bars.hoopOutExtend_right = c.overhang;
        wall->labelDirty = 0;
        wall->regenFlags[0] = 1;
        wall->updateDimensionItems();
        std::tie(bars.hoopOutExtend_left, bars.hoopOutExtend_right) = kept;
        ASSERT_NE(wall->dimBatchA, nullptr);
        std::vector<long> along;
        for (const auto& item : wall->dimBatchA->items())
            if (!item->alongZ)
                along.push_back(std::lround(double(item->length()) * 1000.0));
        std::string shown;
        for (const long mm : along)
            shown += " " + std::to_string(mm);
        EXPECT_EQ(std::count(along.begin(), along.end(), 6000L), 1) << shown;
        if (c.opening)
            for (const long mm : {2000L, 1000L, 3000L})
                EXPECT_TRUE(std::count(along.begin(), along.end(), mm) > 0) << mm << ":" << shown;
    }
}
