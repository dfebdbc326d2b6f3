// Re-layout with the program's worker pool: one search per settings group runs on the workers,
// reading only; a failing group is reported once and the others still finish. Run again under
// ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "../model/PostLoadTestFakes.h"
#include "../support/RecordingConsole.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

using namespace zel;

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
    other->splitData->panelGroups.resize(3);

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::set<uint32_t> widths;
    size_t contextSize = 0;
    setSlabLayoutSearch([&](const std::vector<std::shared_ptr<SearchResult>>& outlines, const plateSetting& setting,
                            bool, const std::vector<const PanelGroup*>& context) {
        const uint32_t key = slabLayoutKey(setting)[1];
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            widths.insert(key);
            contextSize = context.size();
        }
        if (outlines.size() != 1)
            throw std::runtime_error("one outline per group expected");
        if (key >> 16 == 2300)  // one group fails
            throw std::runtime_error("search failed");
        return std::vector<std::shared_ptr<plateSplitData>>{};
    });
    testsupport::RecordingConsole console;
    {
        ThreadPool pool(4);
        EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), regions, 1), kPanelsRegenerated);
    }
    setSlabLayoutSearch(nullptr);
    EXPECT_EQ(widths.size(), 8u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_EQ(contextSize, 3u);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "重新切分失败!");
    for (const auto& r : regions)
        EXPECT_EQ(r->splitData, nullptr);
}
