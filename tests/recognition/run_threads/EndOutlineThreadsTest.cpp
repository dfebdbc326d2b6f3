// The network line ends given their outlines in stretches on the workers before the rest of
// connectEnds: random floors give the lists, links and result numbering of the former step that
// connects the whole network on the stage's thread, and of the inline run, on pools of 1, 2 and 8
// workers; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../run/RandomFloors.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

using namespace runtest;
using zel::BPCSearch;

TEST(EndOutlineThreads, RandomFloorsGiveTheResultsOfTheWholeConnectOnTheStageThread)
{
    size_t slabs = 0, keptSlabs = 0, beams = 0, largeFloors = 0, largestFloors = 0;
    for (unsigned seed : {20270105u, 313u, 8191u}) {
        std::mt19937 rng(seed);
        for (int floor = 0; floor < 4; ++floor) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " floor " << floor);
            PlanDrawing d;
            // Every second floor is larger: enough network lines to attach them on the workers;
            // the last has more lines than eight stretches of 32.
            if (floor == 3)
                drawRandomFloor(d, rng, 12, 14);
            else if (floor % 2)
                drawRandomFloor(d, rng, 7, 8);
            else
                drawRandomFloor(d, rng);
            for (bool again : {false, true}) {
                SCOPED_TRACE(again ? "with kept results" : "first search");
                BPCSearch reference(nullptr, &d.drawing);
                ASSERT_TRUE(searchFloor(reference, again, 0));
                const RunDigest expected = runDigest(reference);
                for (int workers : {1, 2, 8}) {
                    SCOPED_TRACE(testing::Message() << workers << " workers");
                    BPCSearch former(nullptr, &d.drawing), stretches(nullptr, &d.drawing);
                    former.endOutlinesOnWorkers = false;
                    ASSERT_TRUE(searchFloor(former, again, workers));
                    ASSERT_TRUE(searchFloor(stretches, again, workers));
                    EXPECT_EQ(runDigest(former), expected);
                    EXPECT_EQ(runDigest(stretches), expected);
                }
                slabs += reference.list(5).size();
                beams += reference.list(4).size();
                for (const auto& slab : reference.list(5))
                    keptSlabs += slab->locked ? 1 : 0;
                // Each beam of a first search comes from its own network line.
                largeFloors += !again && reference.list(4).size() >= 64 ? 1 : 0;
                largestFloors += !again && reference.list(4).size() > 256 ? 1 : 0;
            }
        }
    }
    // The floors make beams and slab regions, kept regions among them; some floors have enough
    // beams for their network to be attached in stretches, some more than 256.
    EXPECT_GT(beams, 100u);
    EXPECT_GT(slabs, 100u);
    EXPECT_GT(keptSlabs, 10u);
    EXPECT_GE(largeFloors, 3u);
    EXPECT_GE(largestFloors, 2u);
}
