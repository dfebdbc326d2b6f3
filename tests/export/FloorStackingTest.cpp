// Floors stacked by their storeys, added and removed.
#include <gtest/gtest.h>

#include "building/FloorStacking.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"

using namespace zel;

TEST(FloorStacking, EachFloorSitsAtTheTopOfItsFirstStorey)
{
    ObjectManager manager;
    BuildingRecord& b = manager.currentBuilding();
    // The second floor stands for three storeys, so its top is 3.0 + 2.9 = 5.9, but the third
    // starts above all three: 3.0 + 3 * 2.9 + 3.2 = 14.9.
    const struct {
        float height;
        int storeys;
        float top;
    } floors[] = {{3.0f, 1, 3.0f}, {2.9f, 3, 5.9f}, {3.2f, 1, 14.9f}};
    for (const auto& f : floors)
        addFloor(b, f.storeys)->storeyHeight = f.height;
    // Heights are assigned only after addFloor returns, so the elevations need this explicit pass.
    stackFloorElevations(b);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<FloorLayer&>(*b.floors[i]).topElevation(), floors[i].top, 1e-5) << i;

    // Indices outside the list change nothing.
    for (const int index : {-1, 3}) {
        removeFloor(b, index);
        EXPECT_EQ(b.floors.size(), 3u);
    }
    // No stacking call follows, so removeFloor itself must renumber floorId from 0 and lower the
    // remaining floors.
    removeFloor(b, 0);
    ASSERT_EQ(b.floors.size(), 2u);
    auto& first = static_cast<FloorLayer&>(*b.floors[0]);
    auto& second = static_cast<FloorLayer&>(*b.floors[1]);
    EXPECT_EQ(first.floorId, 0);
    EXPECT_EQ(second.floorId, 1);
    EXPECT_NEAR(first.topElevation(), 2.9f, 1e-5);
    EXPECT_NEAR(second.topElevation(), 3 * 2.9f + 3.2f, 1e-5);
}
