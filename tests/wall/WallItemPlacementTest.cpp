// Placing catalogue items and free tubes on a wall: refusals at the merged part's edges, at
// openings and at other items, and the boxes items are tested by.
#include <gtest/gtest.h>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector2;

namespace {

// Puts a built-in type with the given half sizes into the shared property library. The tests go on
// with the record insertIfAbsent returns, and place items by that record's name.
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

// A wall whose merged part starts at x = 0.
std::shared_ptr<Wall_prefab3D> plainWall()
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {4.0f, 2.9f, 0.2f};
    wall->layoutSegments(true);
    return wall;
}

}  // namespace

// The cases share one wall and run in order, so each sees the items placed before it.
TEST(WallItemPlacementTest, HolesFitTheMergedPart)
{
    const auto hole = builtInType("wall test hole 0.1x0.05", 3, 0.1f, 0.05f);
    const auto bottom = builtInType("wall test bottom recess", 5, 0.05f, 0.05f);
    auto wall = plainWall();
    ASSERT_TRUE(wall->mergedPart);
    // The x values in the cases below are measured from a merged part that starts at 0.
    ASSERT_FLOAT_EQ(wall->mergedPart->getPosition().x, 0.0f);
    const float ym = wall->mergedPart->getPosition().y;
    struct Case {
        const char* name;
        std::string type;
        Vector2 at;
        bool placed;
    };
    // The hole is 0.1 to each side. At x 0.105 its edge is 0.005 from the start and it is refused;
    // at 0.11 the gap is 0.01 and it fits. That one reaches to 0.21, so a hole at 0.3, starting at
    // 0.2, overlaps it. At ym + 0.05 the lower edge lies exactly on the bottom, which is refused
    // for a hole though the recess may sit there.
    const Case cases[] = {
        {"too near the start", hole->name, {0.105f, 1.0f}, false},
        {"just clear of the start", hole->name, {0.11f, 1.0f}, true},
        {"overlapping the first", hole->name, {0.3f, 1.0f}, false},
        {"bottom-edge recess on the bottom", bottom->name, {1.0f, 0.0f}, true},
        {"hole touching the bottom", hole->name, {2.0f, ym + 0.05f}, false},
        {"unknown type", "no such built-in type", {3.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a refusal must also leave the list as it was.
        const size_t before = wall->buildIns.size();
        EXPECT_EQ(wall->addBuiltIn(c.at, 1, c.type), c.placed) << c.name;
        EXPECT_EQ(wall->buildIns.size(), before + (c.placed ? 1 : 0)) << c.name;
    }
    EXPECT_EQ(wall->buildInsByName(hole->name).size(), 1u);
    // The bottom recess sits on the merged part's bottom whatever y it was given.
    const auto recess = wall->buildInsByName(bottom->name);
    ASSERT_EQ(recess.size(), 1u);
    const auto box = wall->buildInBox(*recess[0]);
    EXPECT_FLOAT_EQ(box.min.y, ym);
    // The height is twice the half size of 0.05, and the depth below reaches z 0.1, half the
    // wall's thickness of 0.2.
    EXPECT_FLOAT_EQ(box.max.y, ym + 0.1f);
    EXPECT_FLOAT_EQ(box.max.z, 0.1f);
    // On the other face the box is mirrored across the thickness.
    recess[0]->onFrontFace = 0;
    EXPECT_FLOAT_EQ(wall->buildInBox(*recess[0]).min.z, -0.1f);
}

TEST(WallItemPlacementTest, OnlyTheFirstOpeningOfASegmentBlocks)
{
    const auto hole = builtInType("wall test hole small", 2, 0.05f, 0.05f);
    auto wall = plainWall();
    wall->addOpening(wall->clampOpening({1.5f, 2.0f, 2.5f, 0.9f, 0}, -1));
    // The segments are laid out again so that one of them carries the new opening, and only then
    // is it looked up.
    wall->layoutSegments(true);
    const SegmentOpening* o = nullptr;
    for (const auto& s : wall->segments)
        if (s->firstOpening())
            o = s->firstOpening();
    ASSERT_TRUE(o);
    // Grown rectangle touching the opening's left edge exactly: refused.
    EXPECT_FALSE(wall->addBuiltIn({o->x0 - 0.05f - 0.0099f, 1.2f}, 1, hole->name));
    // The hole's half width is 0.05, so this centre leaves a gap of 0.0599 to the opening, against
    // 0.0099 in the refused case.
    EXPECT_TRUE(wall->addBuiltIn({o->x0 - 0.1f - 0.0099f, 1.2f}, 1, hole->name));
    EXPECT_FALSE(wall->addBuiltIn({2.0f, 1.5f}, 1, hole->name));
}

// Both tubes are given end first and stored turned round. The first goes from (1, 0) to (0, 0) and
// is kept as x 0 to 1. The second is kept from (0.1, 0) to (0, 1): it runs up in y even though its
// x falls, so the larger extent decides here.
TEST(WallItemPlacementTest, FreeTubesRunTowardsPlusXOrPlusY)
{
    auto wall = plainWall();
    // Cleared after the layout, so the flags found set at the end come from adding the tubes.
    for (auto& flag : wall->regenFlags)
        flag = 0;
    EXPECT_TRUE(wall->addFreeTube({1, 0}, 1, {0, 0}, 0, 0.02f));
    EXPECT_TRUE(wall->addFreeTube({0, 1}, 1, {0.1f, 0}, 0, 0.02f));
    ASSERT_EQ(wall->tubes.size(), 2u);
    auto* a = static_cast<WallBuildIn_FreeTube*>(wall->tubes[0].get());
    auto* b = static_cast<WallBuildIn_FreeTube*>(wall->tubes[1].get());
    EXPECT_FLOAT_EQ(a->position.x, 0.0f);
    EXPECT_FLOAT_EQ(a->end.x, 1.0f);
    EXPECT_FLOAT_EQ(b->position.x, 0.1f);
    EXPECT_FLOAT_EQ(b->end.y, 1.0f);
    // The face bytes keep their argument order.
    EXPECT_EQ(a->onFrontFace, 1);
    // The point (0, 0) was passed with face 0 but is now the start, which holds 1: the points were
    // swapped and the faces were not.
    EXPECT_EQ(a->endOnFrontFace, 0);
    EXPECT_EQ(wall->regenFlags[7], 1);
    EXPECT_EQ(wall->regenFlags[0], 1);
}

TEST(WallItemPlacementTest, AutomaticLimitersEmptiedOnWallsThatAreNotCavityWalls)
{
    auto wall = plainWall();
    // One limiter is put in by hand, so an empty list afterwards shows that the call dropped an
    // old record, not merely that it added none.
    wall->derivedRecords = {makeWallBuildInPositionLimter()};
    wall->regenFlags[9] = 1;
    wall->generateAutoPositionLimiters();
    EXPECT_TRUE(wall->derivedRecords.empty());
    EXPECT_EQ(wall->regenFlags[10], 1);
}
