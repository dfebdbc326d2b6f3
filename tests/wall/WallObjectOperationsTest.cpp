// The wall's placement between two points and resizing, its lifting capacities (a missing ring
// type and anchor sizes outside the table included), volumes and weight.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

// Checks operations that act on a wall as a whole, through their results and the state they leave
// behind. Resizing and placing change the wall's size and orientation, lifting capacities are
// looked up in ring records shared through the property library, and volumes are summed from the
// laid-out parts. Tests that need parts call resize first, because it also lays the wall out. The
// ring records are found by name and outlive a single wall, so a change to one affects the walls
// that name it later.
TEST(WallObjectOperationsTest, ResizeWidensThinWallsAndIgnoresTheSameSize)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->resize({3.0f, 2.8f, 0.1f});
    EXPECT_FLOAT_EQ(wall->size.z, 0.12f);
    EXPECT_FALSE(wall->segments.empty());
    // Resizing marks these items for regeneration; the indexes not listed here are simply not
    // checked.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14})
        EXPECT_EQ(wall->regenFlags[size_t(i)], 1) << i;
    // With the flags cleared, the second call can be seen to do nothing. The size asked for is
    // again 0.1 while the wall holds 0.12, so the comparison has to be made after widening, or
    // every repeat would count as a change.
    for (auto& flag : wall->regenFlags)
        flag = 0;
    wall->resize({3.0f, 2.8f, 0.1f});
    for (const auto& flag : wall->regenFlags)
        EXPECT_EQ(flag, 0);
    // A size with a zero component removes every part.
    wall->setSize({0.0f, 2.8f, 0.2f}, false, 0);
    EXPECT_TRUE(wall->subWallsOfKind(subwall_base::kFlat).empty());
}

// The wall's length becomes the horizontal distance between the points and its x axis points from
// the first to the second. Its y axis must stay upright in each direction, backwards included.
TEST(WallObjectOperationsTest, PlacedBetweenTwoPoints)
{
    struct Case {
        const char* name;
        Vector3 p0, p1;
        bool placed;
        Vector3 along;  // the wall's x axis in the world
    };
    // In the last case the height difference of 5 is dropped: the horizontal distance is the root
    // of 9 + 16, so 5, and the direction is 3/5 and 4/5. A distance of 0.5 is refused, one of 2 is
    // accepted.
    const Case cases[] = {
        {"too close", {0, 0, 0}, {0.5f, 0, 0}, false, {1, 0, 0}},
        {"along x", {1, 0, 2}, {4, 0, 2}, true, {1, 0, 0}},
        {"backwards", {0, 0, 0}, {-2, 0, 0}, true, {-1, 0, 0}},
        {"onto z", {0, 0, 0}, {0, 0, 3}, true, {0, 0, 1}},
        {"height ignored", {0, 0, 0}, {3, 5, 4}, true, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {1.0f, 2.9f, 0.2f};
        EXPECT_EQ(wall->placeBetween(c.p0, c.p1), c.placed) << c.name;
        if (!c.placed) {
            // A refused placement must leave the old length in place.
            EXPECT_FLOAT_EQ(wall->size.x, 1.0f) << c.name;
            continue;
        }
        const Vector3 x = wall->getOrientation() * Vector3::UNIT_X;
        EXPECT_NEAR(x.x, c.along.x, 1e-5f) << c.name;
        EXPECT_NEAR(x.z, c.along.z, 1e-5f) << c.name;
        const Vector3 y = wall->getOrientation() * Vector3::UNIT_Y;
        EXPECT_NEAR(y.y, 1.0f, 1e-5f) << c.name;
        const Vector3 d(c.p1.x - c.p0.x, 0, c.p1.z - c.p0.z);
        EXPECT_NEAR(wall->size.x, d.length(), 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(wall->size.y, 2.9f) << c.name;
    }
}

TEST(WallObjectOperationsTest, LiftingCapacitiesByRingRecord)
{
    auto anchor = getOrCreateRingRebarProperty("wall lifting anchor 2.5 t");
    anchor->type = 3;
    anchor->anchorSize = 1;
    auto loop = getOrCreateRingRebarProperty("wall lifting loop d14");
    loop->setType(1);
    loop->rebarRadius = 0.007f;
    struct Case {
        const char* name;
        std::string ring;
        int count;
        float margin;
        std::vector<float> want;
    };
    // The loop's capacity is 0.785 times the diameter squared times 13, with the diameter in
    // millimetres: radius 0.007 gives 14, and 0.785 * 196 * 13 is about 2000. For the anchor, a
    // margin of 0.03 lowers the capacity to 70 percent, from 2500 to 1750.
    const double loop14 = 0.785 * 14.0 * 14.0 * 13.0;
    const Case cases[] = {
        {"anchor", anchor->name, 2, 0.0f, {2500, 2500}},
        {"anchor off the centre plane", anchor->name, 2, 0.03f, {1750, 1750}},
        {"loop", loop->name, 3, 0.0f, std::vector<float>(3, float(loop14))},
        {"no devices", loop->name, 0, 0.0f, {}},
    };
    for (const Case& c : cases) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {3.0f, 2.9f, 0.2f};
        subwall_mainSetting& m = *wall->mainSetting;
        m.createHoisting = 1;
        m.ringTypeName = c.ring;
        m.hoistingCount = c.count;
        m.hoistingMargin = c.margin;
        const auto got = wall->getLiftingCapacities();
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-2f) << c.name;
    }

    // A size outside the table rates 0; a renamed ring type falls back to the default record
    // of the lifting type without creating one.
    anchor->anchorSize = 9;
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    wall->mainSetting->createHoisting = 1;
    wall->mainSetting->ringTypeName = anchor->name;
    for (float capacity : wall->getLiftingCapacities())
        EXPECT_EQ(capacity, 0.0f);
    // The count is taken before the unknown name is looked up, so that a record created on the way
    // would show in the last check.
    const size_t records = getPropertyLibrary(kPropertyRingRebar).size();
    wall->mainSetting->ringTypeName = "renamed lifting ring";
    wall->mainSetting->wall_Hoisting_Type = 1;
    const auto fallback = wall->getLiftingCapacities();
    // The device count is not set here, so two capacities come from the setting's default.
    EXPECT_EQ(fallback.size(), 2u);
    for (float capacity : fallback)
        EXPECT_GT(capacity, 0.0f);
    EXPECT_EQ(getPropertyLibrary(kPropertyRingRebar).size(), records);
}

// A wall that was never laid out has no volume and no weight. After resize the main volume must
// equal the sum of length, height and thickness over the parts, and the weight is that volume
// times 2500.
TEST(WallObjectOperationsTest, VolumeAndWeight)
{
    auto empty = makeObject<Wall_prefab3D>();
    EXPECT_EQ(empty->getVolume(), 0.0f);
    EXPECT_EQ(empty->getWeight(), 0.0f);

    auto wall = makeObject<Wall_prefab3D>();
    wall->resize({3.0f, 2.9f, 0.2f});
    const auto [main, outer, insulation] = wall->volumes();
    float parts = 0;
    for (const auto& segment : wall->segments)
        for (const subwall_base* part : segment->parts)
            parts += part->size.x * part->size.y * part->size.z;
    // The beam is held by the wall and not by a segment, so the loop above does not reach it. It
    // may be null, as in a wall without openings.
    if (wall->beamPart)
        parts += wall->beamPart->size.x * wall->beamPart->size.y * wall->beamPart->size.z;
    EXPECT_NEAR(main, parts, 1e-5f);
    EXPECT_GT(main, 0.0f);
    EXPECT_EQ(outer, 0.0f);
    EXPECT_EQ(insulation, 0.0f);
    EXPECT_NEAR(wall->getVolume(), main, 1e-6f);
    EXPECT_NEAR(wall->getWeight(), main * 2500.0f, 1e-2f);
}
