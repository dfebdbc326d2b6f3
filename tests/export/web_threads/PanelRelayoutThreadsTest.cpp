// Re-layout with the program's worker pool: one search per settings group runs on the workers,
// reading only; a failing group is reported once and the others still finish; the split planner
// itself searches eight groups at once, by outline and by settings. Run again under
// ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "../../model/PostLoadTestFakes.h"
#include "../../support/RecordingConsole.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;

// The search is replaced by a lambda that records its calls and returns no plans, so the test sees
// only how the regions are grouped, where the searches run and what a throwing one does to the
// rest.
TEST(PanelRelayoutThreadsTest, GroupsAreSearchedOnTheWorkers)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    auto& floor = *manager.currentBuilding().addFloor(1);
    std::vector<std::shared_ptr<Plate>> regions;
    for (int i = 0; i < 8; ++i) {  // eight different maximum widths: eight groups
        auto plate = makeObject<Plate>();
        floor.addChild(plate);
        auto result = floor.search->createResult(4);
        // Each outline is 3 wide and shifted by 5 from the one before, so neighbours stay 2 apart.
        for (auto [x, z] : {std::pair{0.f, 0.f}, {3.f, 0.f}, {3.f, 4.f}, {0.f, 4.f}})
            result->recognisedOutline.push_back({x + 5.0f * float(i), 0, z});
        plate->linkReference(result);
        plate->ownSetting = std::make_shared<plateSetting>();
        plate->ownSetting->maxPanelWidthLaterPour = 2.0f + 0.1f * float(i);
        regions.push_back(plate);
    }
    auto other = makeObject<Plate>();  // context of mode 1
    floor.addChild(other);
    other->splitData = std::make_shared<plateSplitData>();
    // This plate is not put in regions, so it is not laid out again; its three groups reach each
    // search as context instead.
    other->splitData->panelGroups.resize(3);

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::set<uint32_t> widths;
    size_t contextSize = 0;
    setSlabLayoutSearch([&](const std::vector<std::shared_ptr<SearchResult>>& outlines, const plateSetting& setting,
                            bool, const std::vector<const PanelGroup*>& context) {
        const uint32_t key = slabLayoutKey(setting)[1];
        {
            // Searches overlap on the workers and the sets are shared, so recording needs the
            // lock. It ends with the block, before either throw below.
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            widths.insert(key);
            contextSize = context.size();
        }
        if (outlines.size() != 1)
            throw std::runtime_error("one outline per group expected");
        // The upper 16 bits hold the maximum width in millimetres: region 3 has 2.0 + 0.1 * 3 =
        // 2.3, hence 2300. The key is recorded before the throw, so the failing group still counts
        // among the eight widths.
        if (key >> 16 == 2300)  // one group fails
            throw std::runtime_error("search failed");
        return std::vector<std::shared_ptr<plateSplitData>>{};
    });
    testsupport::RecordingConsole console;
    {
        // The pool is handed to no call; it only has to exist while the regeneration runs. It is
        // gone before the sets are read below without the lock.
        ThreadPool pool(4);
        EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), regions, 1), kPanelsRegenerated);
    }
    // The lambda holds references to this test's locals, so it must be removed before they go out
    // of scope.
    setSlabLayoutSearch(nullptr);
    EXPECT_EQ(widths.size(), 8u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_EQ(contextSize, 3u);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "重新切分失败!");
    // Seven groups got an empty result and one threw; neither may leave split data on a region.
    for (const auto& r : regions)
        EXPECT_EQ(r->splitData, nullptr);
}

TEST(PanelRelayoutThreadsTest, ThePlannerSearchesEightGroupsAtOnce)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    // With no replacement search set, the regeneration uses the planner itself.
    setSlabLayoutSearch(nullptr);
    auto& floor = *manager.currentBuilding().addFloor(1);
    std::vector<std::shared_ptr<Plate>> regions;
    for (int i = 0; i < 8; ++i) {  // 6 m x 3 m, a split line across at x = 2.5; eight groups
        auto plate = makeObject<Plate>();
        floor.addChild(plate);
        auto result = floor.search->createResult(4);
        const float x = 10.0f * float(i);
        for (auto [px, pz] : {std::pair{0.f, 0.f}, {6.f, 0.f}, {6.f, 3.f}, {0.f, 3.f}})
            result->recognisedOutline.push_back({x + px, 0, pz});
        result->directionSegments.push_back({x + 2.5f, 0, 0});
        result->directionSegments.push_back({x + 2.5f, 0, 3.0f});
        plate->linkReference(result);
        plate->ownSetting = std::make_shared<plateSetting>();
        plate->ownSetting->outlineInset = 0.0f;
        // The limits run from 1.6 to 2.3, a different one for each region, so no two share a
        // settings group.
        plate->ownSetting->maxPanelWidthLaterPour = 1.6f + 0.1f * float(i);
        regions.push_back(plate);
    }
    // Lists a region's panel widths in whole millimetres, repeating a group's width count times.
    // Rounding keeps a float just under 2.35 from becoming 2349; a region without split data gives
    // an empty list, which fails the checks below.
    const auto widths = [](const Plate& region) {
        std::vector<int32_t> out;
        if (region.splitData)
            for (const PanelGroup& g : region.splitData->panelGroups)
                for (int32_t n = 0; n < g.count; ++n)
                    out.push_back(int32_t(std::lround(g.width * 1000.0f)));
        return out;
    };
    testsupport::RecordingConsole console;
    ThreadPool pool(4);
    EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), regions, 3), kPanelsRegenerated);
    for (const auto& r : regions) {
        // The line at 2.5 cuts 6000 into 2500 and 3500, and each panel is 150 shorter than its
        // part. Both exceed even the largest limit, 2300, so mode 3 follows the drawn line and not
        // the maximum width.
        EXPECT_EQ(widths(*r), (std::vector<int32_t>{2350, 3350}));
        EXPECT_EQ(r->panels().size(), 2u);
    }
    // The same regions are laid out again, so the two panels of the first run must be replaced;
    // left in place, they would fail the check for at least three.
    EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), regions, 1), kPanelsRegenerated);
    for (size_t i = 0; i < regions.size(); ++i) {
        const std::vector<int32_t> w = widths(*regions[i]);
        // Two panels of at most 2300 cover no more than 4600 of the 6000, so even the widest limit
        // needs a third.
        ASSERT_GE(w.size(), 3u) << i;
        EXPECT_EQ(regions[i]->panels().size(), w.size()) << i;
        for (int32_t v : w)
            EXPECT_LE(v, 1600 + 100 * int32_t(i)) << i;
    }
    EXPECT_TRUE(console.lines.empty());
    manager.clear();
}
