// A four-storey GFC import on the worker pool while this (the application) thread runs its
// frames over the building: the frame refresh leaves the floors being imported alone, and the
// floors end as the inline run leaves them. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestPaths.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "gfc/GFC_IO_Import.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"

namespace {

using namespace zel;

// The recognition phase, so that every frame refreshes the dirty results of the shown floors.
class FrameServices : public ObjectManagerServices {
public:
    // Calls are kept, not run. The inline run executes them by hand, and the threaded run takes a
    // non-empty list as the sign that the import has ended.
    void queueDeferred(std::function<void()> call) override { deferred.push_back(std::move(call)); }
    void print(const std::string&, int) override {}
    void setWorkPhase(int) override {}
    int workPhase() const override { return 1; }
    void setPickingEnabled(bool) override {}
    void clearUndoLists() override {}
    std::vector<std::function<void()>> deferred;
};

class FramesSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
    static FramesSystem& instance()
    {
        // Built and registered on the first call only, and never deleted, so the registered
        // pointer stays valid until the process ends.
        static FramesSystem* system = [] {
            auto* made = new FramesSystem;
            registerThreadMessageSystem(made);
            return made;
        }();
        return *system;
    }
};

struct Model {
    ObjectManager manager;
    std::shared_ptr<FrameServices> services = std::make_shared<FrameServices>();
    Model()
    {
        manager.serviceOverride = services;
        // The property libraries are reached without the manager, so they outlive a Model.
        // Clearing them here and in the destructor keeps one run's entries out of the next.
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
        // A hook set earlier is left in place. The lambda captures nothing, so it can outlast this
        // Model, and it gives null for a null floor or one without a search.
        if (!SearchResult::createInFloor)
            SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
                return floor && floor->search ? floor->search->createResult(kind) : nullptr;
            };
    }
    ~Model()
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }
    // Per floor: the sizes of the member lists and the live slab regions.
    std::vector<std::vector<size_t>> digest()
    {
        // Each row holds six numbers: five list sizes, then the count of plates not removed. Two
        // runs thus compare by counts per floor, in floor order, and not by object identity.
        std::vector<std::vector<size_t>> out;
        for (const auto& object : manager.building(0).floors) {
            auto& floor = static_cast<FloorLayer&>(*object);
            std::vector<size_t> row;
            for (int list : {1, 2, 4, 5, 6})
                row.push_back(floor.search->list(list).size());
            size_t regions = 0;
            for (const auto& c : floor.getChildren())
                regions += c->getTypeFlag() == Plate::kTypeFlag && !c->isRemoved();
            row.push_back(regions);
            out.push_back(row);
        }
        return out;
    }
};

std::u16string fourStoreys()
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / "import_building_4.gfc").u16string();
}

}  // namespace

TEST(GfcImportThreads, FourStoreysWhileFramesRun)
{
    std::vector<std::vector<size_t>> expected;
    {
        // The inner scope destroys this model, and so clears the libraries, before the second one
        // is built. The test has made no pool yet at this point.
        Model inlineRun;
        ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(fourStoreys(), true));
        // The list is moved out first, because a call that queues another would otherwise grow the
        // vector being looped over.
        auto calls = std::move(inlineRun.services->deferred);
        for (auto& call : calls)
            call();
        expected = inlineRun.digest();
    }
    // Four rows must exist here, or two empty digests could match at the end.
    ASSERT_EQ(expected.size(), 4u);

    FramesSystem& app = FramesSystem::instance();
    auto pool = std::make_unique<ThreadPool>(4);
    Model m;
    auto importer = std::make_shared<GFC_IO_Import>();
    ASSERT_TRUE(importer->runImport(fourStoreys(), true));
    size_t frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    // The loop ends at the first queued call or after 300 seconds; the check on the list size
    // tells the two apart.
    while (m.services->deferred.empty() && std::chrono::steady_clock::now() < deadline) {
        m.manager.update(0.016);
        app.processIncoming();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m.services->deferred.size(), 1u) << "the import did not finish";
    // The pool is destroyed before the checks below read the importer and the floors.
    pool.reset();
    // More than one frame must have run between the start of the import and its queued call.
    EXPECT_GT(frames, 1u);
    EXPECT_FALSE(importer->running.load());
    for (const auto& object : m.manager.building(0).floors)
        EXPECT_FALSE(static_cast<FloorLayer&>(*object).search->isRunning());
    // The queued call is not run in this half, so the counts must already match those the inline
    // run had after running its own.
    EXPECT_EQ(m.digest(), expected);
}
