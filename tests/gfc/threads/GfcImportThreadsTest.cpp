// A four-storey GFC import on the worker pool while this (the application) thread runs its
// frames over the building: the frame refresh leaves the floors being imported alone, and the
// floors end as the inline run leaves them. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../GfcImportModel.h"
#include "TestPaths.h"
#include "floor/FloorLayer.h"
#include "gfc/GFC_IO_Import.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"

namespace {

using namespace zel;
using gfcimporttest::ImportModel;

class FramesSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
    static FramesSystem& instance()
    {
        static FramesSystem* system = [] {
            auto* made = new FramesSystem;
            registerThreadMessageSystem(made);
            return made;
        }();
        return *system;
    }
};

// Per floor: the sizes of the member lists and the live slab regions.
std::vector<std::vector<size_t>> digest(ImportModel& m)
{
    std::vector<std::vector<size_t>> out;
    for (size_t i = 0; i < m.building().floors.size(); ++i) {
        FloorLayer& floor = m.floor(i);
        std::vector<size_t> row;
        for (int list : {1, 2, 4, 5, 6})
            row.push_back(floor.search->list(list).size());
        row.push_back(m.membersOf(floor, Plate::kTypeFlag));
        out.push_back(row);
    }
    return out;
}

std::u16string fourStoreys()
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / "import_building_4.gfc").u16string();
}

}  // namespace

TEST(GfcImportThreads, FourStoreysWhileFramesRun)
{
    std::vector<std::vector<size_t>> expected;
    {
        ImportModel inlineRun;
        ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(fourStoreys(), true));
        inlineRun.runDeferred();
        expected = digest(inlineRun);
    }
    ASSERT_EQ(expected.size(), 4u);

    FramesSystem& app = FramesSystem::instance();
    auto pool = std::make_unique<ThreadPool>(4);
    ImportModel m;
    // The recognition phase: every frame refreshes the dirty results of the shown floors.
    m.services->phase = 1;
    auto importer = std::make_shared<GFC_IO_Import>();
    ASSERT_TRUE(importer->runImport(fourStoreys(), true));
    size_t frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (m.services->deferred.empty() && std::chrono::steady_clock::now() < deadline) {
        m.manager.update(0.016);
        app.processIncoming();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m.services->deferred.size(), 1u) << "the import did not finish";
    pool.reset();
    EXPECT_GT(frames, 1u);
    EXPECT_FALSE(importer->running.load());
    for (const auto& object : m.manager.building(0).floors)
        EXPECT_FALSE(static_cast<FloorLayer&>(*object).search->isRunning());
    EXPECT_EQ(digest(m), expected);
}
