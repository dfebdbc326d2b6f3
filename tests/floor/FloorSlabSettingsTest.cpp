// The floor's own slab settings and the test for regions of slab type 2.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"

using namespace zel;

TEST(FloorSlabSettingsTest, MadeOnFirstRequestAndKept)
{
    FloorLayer floor;
    // This has to be checked before the first request, because slabSettings() creates the object
    // when there is none.
    EXPECT_FALSE(floor.ownSlabSettings);
    const auto first = floor.slabSettings();
    ASSERT_TRUE(first);
    // Pointers are compared, not values: a change made through one returned pointer must be seen
    // by later requests, which the next test relies on.
    EXPECT_EQ(floor.slabSettings(), first);
}

// Walks through the order of precedence: a region's own settings, then the floor's, then the
// project default. One live region of type 2 is enough for a positive answer.
TEST(FloorSlabSettingsTest, SlabTypeTwoBySettingsInForce)
{
    auto floor = makeObject<FloorLayer>();
    EXPECT_FALSE(floor->hasSlabTypeTwoRegion());  // no regions at all

    auto region = makeObject<Plate>();
    floor->addChild(region);
    EXPECT_FALSE(floor->hasSlabTypeTwoRegion());  // project default

    floor->slabSettings()->slabType = 2;  // the floor's settings stand in for the region's
    EXPECT_TRUE(floor->hasSlabTypeTwoRegion());

    auto own = std::make_shared<plateSetting>();
    own->slabType = 1;
    region->setOwnSetting(own);  // the region's own settings come first
    EXPECT_FALSE(floor->hasSlabTypeTwoRegion());

    auto removed = makeObject<Plate>();
    auto typeTwo = std::make_shared<plateSetting>();
    typeTwo->slabType = 2;
    removed->setOwnSetting(typeTwo);
    // The first region still answers 1 through its own settings, so the change to true comes from
    // this second region alone.
    floor->addChild(removed);
    EXPECT_TRUE(floor->hasSlabTypeTwoRegion());
    removed->setRemoved(true, false, false);
    EXPECT_FALSE(floor->hasSlabTypeTwoRegion());
}


// Only parts of kind 1 count, and only in stairs that are not removed. Stairs 0 and 2 give two
// each, so four pointers are expected, in the order of creation.
TEST(FloorStairFlightsTest, FlightsOfLiveStairsInChildOrder)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<BaseObject*> expected;
    for (int s = 0; s < 3; ++s) {
        auto stair = makeObject<Stair>();
        floor->addChild(stair);
        for (int kind : {1, 0, 1}) {
            auto part = stair->createPart(kind);
            if (kind == 1 && s != 1)
                expected.push_back(part.get());
        }
        // The stair is removed after its parts were made, so its flights exist and have to be
        // skipped because of the stair's mark.
        if (s == 1)
            stair->setRemoved(true, false, false);
    }
    EXPECT_EQ(floor->collectStairFlights(), expected);
}
