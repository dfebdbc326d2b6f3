// The drawing export on a pool of 8 workers: the sheet stages of one floor share one document, the
// save runs once after the last stage, and a failed save reaches the group's finish as a failure.
// Built for ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../../drawing/slab/WorkedPanel.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "export/DrawingExport.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Incoming messages mean nothing to these tests, so the handler drops them; the object is here to
// be registered and for the processIncoming() it inherits.
class TestThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

// Built and registered once, on the first call, by the static's initialiser. It is never deleted,
// so the pointer handed to the registration stays valid through both tests and until the process
// ends.
MessageQueueSystem& testThreadSystem()
{
    static MessageQueueSystem* system = [] {
        auto* made = new TestThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// One floor of 12 distinct panels (12 sheets, 12 stages).
struct PanelFloor {
    BuildingRecord building;
    std::vector<std::shared_ptr<subPlate>> panels;
    PanelFloor()
    {
        auto floor = building.addFloor(1);
        floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
        auto marker = makeObject<Plate>();
        marker->localBounds = VORN::Aabb(VORN::Vector3(6, 0, 4), VORN::Vector3(6, 0.1f, 4));
        floor->mainReferenceDrawing->entityCategory(0).push_back(marker);
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        floor->addChild(region);
        for (int i = 0; i < 12; ++i) {
            auto panel = slabtest::meshedWorkedPanel(0);
            panel->name = "YB" + std::to_string(i + 1);
            panel->verbatimName = 1;
            region->addChild(panel);
            // The same panel is held by the region and by this list, so a test can digest panel i
            // after the export without searching the tree.
            panels.push_back(panel);
        }
    }
    // The pointer is owned by the building record and is good only while this PanelFloor lives.
    // The cast is unchecked and relies on the front entry being the floor added in the
    // constructor.
    FloorLayer* floor() { return static_cast<FloorLayer*>(building.floors.front().get()); }
};

// Handles messages on the calling thread between 2 ms naps until the condition holds or 300
// seconds have passed. The condition is evaluated once more for the result, so one that came true
// in the last round still counts.
bool runUntil(MessageQueueSystem& app, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        app.processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST(DrawingStagesThreads, EightWorkersShareTheFloorDocument)
{
    MessageQueueSystem& app = testThreadSystem();
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    PanelFloor building;
    std::vector<std::string> before;
    // Digests taken before the export are compared by index at the end: drawing must leave the
    // model's panels unchanged.
    for (const auto& panel : building.panels)
        before.push_back(slabtest::panelDigest(*panel));
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {building.floor()};

    // The export call takes no pool argument; the pool is set up before it and taken down only
    // after the closing console line.
    auto pool = std::make_unique<ThreadPool>(8);
    const auto finished = [&] {
        return !console.lines.empty() && console.lines.back().text.rfind("全部文件导出成功", 0) == 0;
    };
    ASSERT_EQ(exportSubPlateDrawings(building.building, parm), 0);
    // Waits for either outcome, so a failed save ends the wait at once instead of running into the
    // deadline. The stricter prefix test in finished() then tells the two apart.
    ASSERT_TRUE(runUntil(app, [&] {
        return !console.lines.empty() && (console.lines.back().text.find("导出成功") != std::string::npos ||
                                          console.lines.back().text.find("保存失败") != std::string::npos);
    }));
    pool.reset();
    EXPECT_TRUE(finished()) << console.lines.back().text;
    const fs::path file = dir.path() / "VAZozoruz-板_1F.dxf";
    // The signature is 18 letters and spaces plus CR, LF, 0x1A and a zero byte, 22 in all. The
    // length is passed because a plain C string would end before the zero.
    ASSERT_TRUE(fs::exists(file));
    // Every sheet's location plan is in the file: the stages all wrote into the one document. The
    // export writes binary DXF (the building's switch); our own reader counts the plan's inserts
    // (in process: no child program under the thread checker).
    EXPECT_EQ(testsupport::readFileBytes(file).rfind(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 0), 0u);
    DXF_IO reader;
    StrReferenceGraph drawing;
    const std::string path = file.string();
    ASSERT_TRUE(reader.importDrawing(false, drawing, &path));
    ASSERT_TRUE(reader.importData);
    size_t inserts = 0;
    const auto countIn = [&inserts](const dx_ifaceBlock& block) {
        for (const DRW_Entity* e : block.entities)
            if (const auto* insert = dynamic_cast<const DRW_Insert*>(e); insert && insert->name == "FloorPlan-0")
                ++inserts;
    };
    countIn(*reader.importData->modelSpace);
    for (const dx_ifaceBlock* block : reader.importData->blocks)
        countIn(*block);
    // A lower bound, one insert for each of the 12 panels, summed over model space and the blocks.
    EXPECT_GE(inserts, 12u);
    for (size_t i = 0; i < building.panels.size(); ++i)
        EXPECT_EQ(slabtest::panelDigest(*building.panels[i]), before[i]);
}

TEST(DrawingStagesThreads, FailedSaveAfterTheStagesFailsTheGroup)
{
    MessageQueueSystem& app = testThreadSystem();
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    PanelFloor building;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {building.floor()};
    DrawingExportPreparation prepared;
    ASSERT_EQ(prepareDrawingExport(building.building, parm, kExportSlabPanels, prepared, false), kPrepareOk);
    // The task input is filled by hand from the preparation so that the test can choose the target
    // path; perFloor[0] belongs to the single floor in parm.
    auto input = std::make_shared<DrawingTaskInput>();
    input->file = (dir.path() / "gone" / "a_1F.dxf").string();  // the folder does not exist
    input->sets = prepared.perFloor[0];
    input->floor = building.floor();
    input->layouts = prepared.layouts;
    input->turnedLayouts = prepared.turnedLayouts;
    input->contents = prepared.contents;
    input->parm = parm;
    input->layoutCopy = std::make_shared<LayoutExportCopy>(layouts.exportCopy());

    auto pool = std::make_unique<ThreadPool>(8);
    // -2 stands for "not reported yet" and is what the wait below polls. It is atomic because the
    // finish callback may run on another thread than the poll.
    std::atomic<int> result{-2};
    ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](ThreadTaskBase*, int, int r) { result = r; });
    // The lambda holds the shared pointer by value, so the input lives as long as the task does.
    group->addChildTask([input](ThreadTaskBase* task) { return drawSubPlateSheets(task, input); });
    group->submitChildren(true);
    ASSERT_TRUE(runUntil(app, [&] { return result.load() != -2; }));
    pool.reset();
    // Any nonzero result counts as the failure; the exact code is not pinned.
    EXPECT_NE(result.load(), 0);
    EXPECT_FALSE(fs::exists(input->file));
}

}  // namespace
}  // namespace zel
