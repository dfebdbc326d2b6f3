// The slab arrangement built beside the beam tasks, the walk location and the boxes in front of
// the probes' outline tests give the runs of the plain slab region search; the link pass whose
// tests fan out gives the links of the plain one.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "PlainSlabRegions.h"
#include "RandomFloors.h"
#include "RunFixtures.h"
#include "RunOnPool.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

struct PlainSlabSearch {
    PlainSlabSearch() { BPCSearch::replacedSlabRegionSearch = &plainSlabRegionSearch; }
    ~PlainSlabSearch() { BPCSearch::replacedSlabRegionSearch = nullptr; }
};

// Copies of the slab regions as the region search made them, before the contents stage.
std::vector<std::shared_ptr<zel::SearchResult>>* recordedSlabs = nullptr;

void recordingSlabRegionSearch(BPCSearch& search, zel::ThreadTaskBase* task, const std::vector<BPCSearch::PairEntry>& pairs,
                               const std::vector<zel::SearchResult*>& outlineResults)
{
    plainSlabRegionSearch(search, task, pairs, outlineResults);
    for (const auto& slab : search.list(5)) {
        auto copy = std::make_shared<zel::SearchResult>(nullptr, 0);
        copy->kind = slab->kind;
        copy->recognisedOutline = slab->recognisedOutline;
        recordedSlabs->push_back(std::move(copy));
    }
}

// Kind and outline of each result, then its hole, cable-box, water-stop and outline-item counts.
std::vector<std::vector<float>> itemDigest(const BPCSearch::ResultList& results)
{
    std::vector<std::vector<float>> out;
    for (const auto& r : results) {
        std::vector<float> v{float(r->kind)};
        for (const auto& p : r->outline())
            v.insert(v.end(), {p.x, p.z});
        v.insert(v.end(), {float(r->holes.size()), float(r->cableBoxes.size()), float(r->waterStops.size()),
                           float(r->outlineItems.size())});
        out.push_back(std::move(v));
    }
    return out;
}

// The slab contents stage in its plain form: the slabs one after the other on this thread, each
// searched with line sets of its own search, the items listed in the order of the slabs.
std::vector<std::vector<std::vector<float>>> plainSlabContents(PlanDrawing& d,
                                                               const std::vector<std::shared_ptr<zel::SearchResult>>& slabs)
{
    BPCSearch lines(nullptr, &d.drawing);
    lines.prepareLineSets();
    std::array<BPCSearch::ResultList, 5> found;
    for (const auto& slab : slabs) {
        std::array<BPCSearch::ResultList, 5> out;
        lines.searchSlabContents(nullptr, slab, *lines.lineSet(2), *lines.lineSet(3), *lines.lineSet(5),
                                 *lines.lineSet(6), *lines.lineSet(17), out[0], out[1], out[2], out[3], out[4], nullptr);
        for (size_t k = 0; k < 5; ++k)
            found[k].insert(found[k].end(), out[k].begin(), out[k].end());
    }
    std::vector<std::vector<std::vector<float>>> digests{itemDigest(slabs)};
    for (const auto& list : found)
        digests.push_back(itemDigest(list));
    return digests;
}

}  // namespace

TEST(SlabStageOrder, RandomFloorsGiveThePlainSlabsAndLinksInlineAndOnThePool)
{
    std::mt19937 rng(20270102);
    size_t slabs = 0, kept = 0;
    for (int floor = 0; floor < 12; ++floor) {
        SCOPED_TRACE(floor);
        PlanDrawing d;
        drawRandomFloor(d, rng);
        for (bool again : {false, true}) {
            SCOPED_TRACE(again ? "with kept results" : "first search");
            BPCSearch plain(nullptr, &d.drawing), early(nullptr, &d.drawing), late(nullptr, &d.drawing),
                pooled(nullptr, &d.drawing);
            late.slabArrangementBesideBeams = false;
            {
                PlainSlabSearch replaced;
                if (again) {
                    ASSERT_TRUE(plain.run(nullptr));
                    keepSome(plain);
                }
                ASSERT_TRUE(plain.run(nullptr));
            }
            if (again)
                for (BPCSearch* s : {&early, &late, &pooled}) {
                    ASSERT_TRUE(s->run(nullptr));
                    keepSome(*s);
                }
            ASSERT_TRUE(early.run(nullptr));
            ASSERT_TRUE(late.run(nullptr));
            ASSERT_TRUE(runOnPool(pooled));
            plainRebuildLinks(plain);
            const SlabDigest expected = slabDigest(plain);
            EXPECT_EQ(slabDigest(early), expected);
            EXPECT_EQ(slabDigest(late), expected);
            EXPECT_EQ(slabDigest(pooled), expected);
            slabs += plain.list(5).size();
            for (const auto& beam : plain.list(4))
                kept += beam->locked ? 1 : 0;
        }
    }
    // The floors make slab regions, and kept beams bound some of them.
    EXPECT_GT(slabs, 100u);
    EXPECT_GT(kept, 10u);
}

TEST(SlabStageOrder, RandomFloorsGiveTheSlabContentsOfThePlainStageInlineAndOnThePool)
{
    std::mt19937 rng(20270103);
    size_t holes = 0;
    for (int floor = 0; floor < 16; ++floor) {
        SCOPED_TRACE(floor);
        PlanDrawing d;
        drawRandomFloor(d, rng);
        for (bool pool : {false, true}) {
            SCOPED_TRACE(pool ? "on the pool" : "inline");
            std::vector<std::shared_ptr<zel::SearchResult>> slabs;
            recordedSlabs = &slabs;
            BPCSearch::replacedSlabRegionSearch = &recordingSlabRegionSearch;
            BPCSearch search(nullptr, &d.drawing);
            const bool ran = pool ? runOnPool(search) : search.run(nullptr);
            BPCSearch::replacedSlabRegionSearch = nullptr;
            recordedSlabs = nullptr;
            ASSERT_TRUE(ran);
            std::vector<std::vector<std::vector<float>>> got{itemDigest(search.list(5))};
            for (int number = 6; number <= 10; ++number)
                got.push_back(itemDigest(search.list(number)));
            EXPECT_EQ(got, plainSlabContents(d, slabs));
            holes += search.list(6).size();
        }
    }
    // The floors' slabs hold holes.
    EXPECT_GT(holes, 20u);
}
