// The model-generation stage of the object manager: the recognised slab outlines of every floor
// are shrunk by the floor's outline offset, planned together and built into slab regions per
// floor.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/SlabSplitAnalysis.h"
#include "slab/plateSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The corners go round the rectangle in order at height 0. The returned record is the one the
// search holds, so a test can still mark it hidden or excluded after adding it.
std::shared_ptr<SearchResult> addSlab(BPCSearch& search, float x0, float z0, float x1, float z1)
{
    auto r = search.createResult(4);
    for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        r->recognisedOutline.push_back(p);
    return r;
}

// Removed children can still be in the list, so they are filtered out here and only live ones of
// exactly this type count.
size_t liveChildren(const BaseObject& owner, uint32_t typeFlag)
{
    size_t n = 0;
    for (const auto& c : owner.getChildren())
        n += c->getTypeFlag() == typeFlag && !c->isRemoved();
    return n;
}

// Measures the shrunk outline, not the recognised one. With no points it returns -2e9, so an
// outline that was not filled fails the width checks.
float extentX(const SearchResult& r)
{
    float lo = 1e9f, hi = -1e9f;
    for (const Vector3& p : r.displayOutline)
        lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return hi - lo;
}

}  // namespace

TEST(SlabSplitRun, RecordsArePlannedTogetherAndHandedBackPerFloor)
{
    auto own = std::make_shared<plateSetting>();
    own->productionWidthIndent = 0.02f;
    std::vector<std::shared_ptr<BaseObject>> floors;
    std::vector<std::shared_ptr<SearchResult>> usable;
    for (int i = 0; i < 2; ++i) {
        auto floor = makeObject<FloorLayer>();
        floor->search = std::make_shared<BPCSearch>();
        // Only the second floor has settings of its own; the first falls back to the project's, so
        // one call has to keep two offsets apart.
        if (i == 1)
            floor->ownSlabSettings = own;
        usable.push_back(addSlab(*floor->search, 0, 0, 6, 3.6f));
        addSlab(*floor->search, 10, 0, 16, 3.6f)->hidden = true;
        addSlab(*floor->search, 20, 0, 26, 3.6f)->excluded = true;
        floors.push_back(floor);
    }
    floors.push_back(makeObject<FloorLayer>());  // a floor without search results
    const auto perFloor = analyseSlabSplits(floors);
    // One list per floor in the order given, the floor without a search included, so index i here
    // is floor i above.
    ASSERT_EQ(perFloor.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(perFloor[i]->size(), 1u) << i;
        EXPECT_EQ(perFloor[i]->front()->source.lock(), usable[i]) << i;
        EXPECT_FALSE(perFloor[i]->front()->panelGroups.empty()) << i;
    }
    EXPECT_TRUE(perFloor[2]->empty());
    // Each outline shrinks by its floor's offset: the project default 0.01, the floor's own 0.02.
    EXPECT_FLOAT_EQ(usable[0]->displayOffset, 0.01f);
    EXPECT_FLOAT_EQ(usable[1]->displayOffset, 0.02f);
    // The offset comes off both ends: 6.0 becomes 5.98 on the first floor and 5.96 on the second.
    EXPECT_NEAR(extentX(*usable[0]), 6.0f - 2 * 0.01f, 1e-4f);
    EXPECT_NEAR(extentX(*usable[1]), 6.0f - 2 * 0.02f, 1e-4f);
    // The excluded outline takes part when asked.
    const auto withExcluded = analyseSlabSplits(floors, true);
    // The usable and the excluded outline make two; the hidden one stays out in both calls.
    EXPECT_EQ(withExcluded[0]->size(), 2u);
}

TEST(SlabSplitRun, ModelGenerationBuildsTheSlabRegions)
{
    ObjectManager m;
    m.reset();
    auto floor = m.currentBuilding().addFloor(1);
    floor->search = std::make_shared<BPCSearch>();
    addSlab(*floor->search, 0, 0, 6, 3.6f);
    addSlab(*floor->search, 10, 0, 16, 3.6f)->hidden = true;
    m.runModelGenerationStage(nullptr);
    // Two outlines were added, but the hidden one gets no region.
    EXPECT_EQ(liveChildren(*floor, Plate::kTypeFlag), 1u);
    EXPECT_FALSE(m.busy);
    m.clear();
}

TEST(SlabSplitRun, VerificationSplitKeepsExcludedOutlines)
{
    ObjectManager m;
    m.reset();
    auto floor = m.building(1).addFloor(1);
    floor->search = std::make_shared<BPCSearch>();
    addSlab(*floor->search, 0, 0, 6, 3.6f)->excluded = true;
    addSlab(*floor->search, 10, 0, 16, 3.6f)->hidden = true;
    m.verificationSplitFloor(nullptr);
    // The one region comes from the excluded outline; the hidden one is still left out.
    EXPECT_EQ(liveChildren(*floor, Plate::kTypeFlag), 1u);
    m.clear();
}
