/*
 * Checks the storey numbers, range texts and heights that a FloorLayer derives from its place in a
 * BuildingRecord. The helper Building fills a record with floors that point back to it, and each
 * test then compares the derived values with sums worked out by hand. Results depend on the floors
 * listed below the one asked, so the order in the list matters. Floors missing from the list and
 * ids that do not fit it are covered as well.
 */
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"

using namespace zel;

namespace {

// Every floor keeps a pointer to the record member, so a Building must not be copied or moved
// while its floors are in use, and it has to outlive the calls made on them.
struct Building {
    BuildingRecord record;
    std::vector<std::shared_ptr<FloorLayer>> floors;

    Building(int32_t start, std::vector<int32_t> counts, float height = 3.0f, float base = 0.0f)
    {
        record.firstStorey = start;
        record.baseLevel = base;
        for (size_t i = 0; i < counts.size(); ++i) {
            auto floor = makeObject<FloorLayer>();
            floor->building = &record;
            floor->storeyCount = counts[i];
            floor->storeyHeight = height;
            // The id equals the floor's index in the list, which placementHeight relies on; the
            // tests for it change the id afterwards.
            floor->setFloorId(int32_t(i));
            record.floors.push_back(floor);
            floors.push_back(floor);
        }
    }
};

}  // namespace

TEST(StoreyTest, StartNumbersAndTextsFollowTheFloorList)
{
    struct Case {
        int32_t start;
        std::vector<int32_t> counts;
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
    };
    // In the row starting at -3 with counts 2 and 2, the first floor covers -3 and -2, and the
    // second covers -1 and 1, written "-1-1". In the last row a floor of zero storeys takes up no
    // number, so both floors start at 5.
    const Case cases[] = {
        {1, {1, 2, 1}, {1, 2, 4}, {"1", "2-3", "4"}},
        // Below ground there is no storey 0.
        {-2, {1, 1, 1, 1}, {-2, -1, 1, 2}, {"-2", "-1", "1", "2"}},
        // A run crossing ground level has no storey 0 either: -1, 1, 2.
        {-1, {3}, {-1}, {"-1-2"}},
        {-3, {2, 2}, {-3, -1}, {"-3--2", "-1-1"}},
        {-2, {1, 2}, {-2, -1}, {"-2", "-1-1"}},
        {5, {0, 1}, {5, 5}, {"5", "5"}},
    };
    for (const Case& c : cases) {
        Building b(c.start, c.counts);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "start " << c.start << " floor " << i);
            EXPECT_EQ(b.floors[i]->startFloorNumber(), c.numbers[i]);
            EXPECT_EQ(b.floors[i]->floorRangeText(), c.texts[i]);
        }
    }
}

TEST(StoreyTest, FloorOutsideTheListCountsAboveAllListedFloors)
{
    Building b(-2, {1, 1});
    FloorLayer stray;
    stray.building = &b.record;
    EXPECT_EQ(stray.startFloorNumber(), 2);  // sum 0, plus 2
    Building up(1, {1, 2});
    stray.building = &up.record;
    EXPECT_EQ(stray.startFloorNumber(), 4);
    FloorLayer alone;  // no building: the default start storey
    EXPECT_EQ(alone.startFloorNumber(), 1);
    EXPECT_EQ(alone.floorRangeText(), "1");
}

TEST(StoreyTest, TopElevationsStackStoreysAndAddTheBaseLevel)
{
    Building b(1, {1, 2, 1});
    EXPECT_FLOAT_EQ(b.floors[0]->topElevation(), 3.0f);
    // A floor's own storeys count once, however many it has: the middle floor gives 3 + 3 = 6, not
    // 9. The floor above it stands on all three storeys below, 9 + 3 = 12.
    EXPECT_FLOAT_EQ(b.floors[1]->topElevation(), 6.0f);
    EXPECT_FLOAT_EQ(b.floors[2]->topElevation(), 12.0f);

    Building raised(1, {2, 1}, 2.9f, -1.5f);
    EXPECT_FLOAT_EQ(raised.floors[0]->topElevation(), 2.9f - 1.5f);
    // Two storeys below and one of its own make 8.7, and the base level of -1.5 lowers that to
    // 7.2.
    EXPECT_FLOAT_EQ(raised.floors[1]->topElevation(), 2 * 2.9f + 2.9f - 1.5f);

    FloorLayer stray;
    stray.building = &b.record;
    EXPECT_FLOAT_EQ(stray.topElevation(), 12.0f);  // every listed storey, nothing of its own
}

TEST(StoreyTest, PlacementHeightIgnoresTheBaseLevel)
{
    // The base level of 10 would show at once in any height that included it.
    Building b(1, {1, 2, 1}, 3.0f, 10.0f);
    EXPECT_FLOAT_EQ(b.floors[0]->placementHeight(), 3.0f);
    EXPECT_FLOAT_EQ(b.floors[1]->placementHeight(), 6.0f);
    EXPECT_FLOAT_EQ(b.floors[2]->placementHeight(), 12.0f);
    // An id beyond the list places the floor at one storey.
    b.floors[2]->floorId = 4;
    EXPECT_FLOAT_EQ(b.floors[2]->placementHeight(), 3.0f);
    b.floors[2]->floorId = -1;
    EXPECT_FLOAT_EQ(b.floors[2]->placementHeight(), 3.0f);
    // An id equal to the list's length still counts every floor.
    b.floors[2]->floorId = 3;
    // Four listed storeys of 3 make 12, and the floor's own storey brings it to 15.
    EXPECT_FLOAT_EQ(b.floors[2]->placementHeight(), 15.0f);
}

TEST(StoreyTest, FloorIdSetsTheIdText)
{
    FloorLayer floor;
    floor.setFloorId(-1);
    // The first dash is the separator and the second is the minus sign of the id.
    EXPECT_EQ(floor.floorName, "FloorLayer--1");
    EXPECT_EQ(floor.floorId, -1);
    floor.setFloorId(7);
    EXPECT_EQ(floor.floorName, "FloorLayer-7");
}
