// The arrangements of a column region, a beam pair and a slab's item lines located by walking:
// random floors with holes, cable boxes, water stops and slab-outline items give the lists,
// outlines (from their first point on), links and result numbering of the landmark location,
// inline and on pools of 1, 2 and 8 workers; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../run/RandomFloors.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

// Small closed items in some bays: cable boxes, water stops, holes keeping the bars and
// slab-outline rectangles, placed at random, some across a beam or a slab's edge.
void drawSlabItems(PlanDrawing& d, std::mt19937& rng, double width, double depth)
{
    std::uniform_real_distribution<double> x(0.0, width), y(0.0, depth), size(0.1, 0.8);
    for (int32_t category : {kCableBoxes, kWaterStops, kKeptBarHoles, kSlabOutlines})
        for (int k = 0; k < 6; ++k) {
            const double x0 = x(rng), y0 = y(rng);
            d.rect(category, x0, y0, x0 + size(rng), y0 + size(rng));
        }
}

bool searchLocated(BPCSearch& search, bool again, int workers, bool walk)
{
    search.fewProbesByWalk = walk;
    return searchFloor(search, again, workers);
}

}  // namespace

TEST(FewProbeLocationThreads, RandomFloorsGiveTheResultsOfTheLandmarkLocation)
{
    size_t floors = 0, items = 0, beams = 0, columns = 0;
    for (unsigned seed : {20270105u, 8191u, 3u}) {
        std::mt19937 rng(seed);
        for (int floor = 0; floor < 4; ++floor, ++floors) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " floor " << floor);
            PlanDrawing d;
            if (floor % 2)
                drawRandomFloor(d, rng, 5, 7);
            else
                drawRandomFloor(d, rng);
            drawSlabItems(d, rng, 15.0, 15.0);
            for (bool again : {false, true}) {
                SCOPED_TRACE(again ? "with kept results" : "first search");
                BPCSearch landmarks(nullptr, &d.drawing);
                ASSERT_TRUE(searchLocated(landmarks, again, 0, false));
                const RunDigest expected = runDigest(landmarks);
                for (int workers : {0, 1, 2, 8}) {
                    SCOPED_TRACE(testing::Message() << workers << " workers");
                    BPCSearch former(nullptr, &d.drawing), walked(nullptr, &d.drawing);
                    ASSERT_TRUE(searchLocated(walked, again, workers, true));
                    EXPECT_EQ(runDigest(walked), expected);
                    if (workers == 8) {
                        ASSERT_TRUE(searchLocated(former, again, workers, false));
                        EXPECT_EQ(runDigest(former), expected);
                    }
                }
                columns += landmarks.list(1).size();
                beams += landmarks.list(4).size();
                for (int number = 6; number <= 10; ++number)
                    items += landmarks.list(number).size();
            }
        }
    }
    // The floors make columns, beams and slab items of every kind the walk serves.
    EXPECT_GT(columns, 100u);
    EXPECT_GT(beams, 100u);
    EXPECT_GT(items, 50u);
}
