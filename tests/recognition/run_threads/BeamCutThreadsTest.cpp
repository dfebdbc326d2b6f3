// The beam pairs cut by the outlines in tasks on the workers, the pieces joined in stretch order:
// random floors give the lists, links and result numbering of the former step that cuts them on
// the stage's thread, and of the inline run, on pools of 1, 2 and 8 workers; run under
// ThreadSanitizer.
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

TEST(BeamCutThreads, RandomFloorsGiveTheResultsOfTheCutOnTheStageThread)
{
    size_t slabs = 0, keptSlabs = 0, floors = 0, cutOnWorkers = 0;
    for (unsigned seed : {20270105u, 71u, 4099u}) {
        std::mt19937 rng(seed);
        for (int floor = 0; floor < 4; ++floor, ++floors) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " floor " << floor);
            PlanDrawing d;
            // Every second floor is larger: enough beam pairs to cut them on the workers.
            if (floor % 2)
                drawRandomFloor(d, rng, 7, 8);
            else
                drawRandomFloor(d, rng);
            {
                BPCSearch lines(nullptr, &d.drawing);
                lines.prepareLineSets();
                cutOnWorkers += lines.lineSet(kBeams)->pairs.size() >= 64 ? 1 : 0;
            }
            for (bool again : {false, true}) {
                SCOPED_TRACE(again ? "with kept results" : "first search");
                BPCSearch reference(nullptr, &d.drawing);
                ASSERT_TRUE(searchFloor(reference, again, 0));
                const RunDigest expected = runDigest(reference);
                for (int workers : {1, 2, 8}) {
                    SCOPED_TRACE(testing::Message() << workers << " workers");
                    BPCSearch former(nullptr, &d.drawing), cut(nullptr, &d.drawing);
                    former.beamCutsOnWorkers = false;
                    ASSERT_TRUE(searchFloor(former, again, workers));
                    ASSERT_TRUE(searchFloor(cut, again, workers));
                    EXPECT_EQ(runDigest(former), expected);
                    EXPECT_EQ(runDigest(cut), expected);
                }
                slabs += reference.list(5).size();
                for (const auto& slab : reference.list(5))
                    keptSlabs += slab->locked ? 1 : 0;
            }
        }
    }
    // The floors make slab regions, and kept regions are among them; some floors have their
    // beam pairs cut on the workers.
    EXPECT_GT(slabs, 100u);
    EXPECT_GT(keptSlabs, 10u);
    EXPECT_GE(cutOnWorkers, 3u);
}
