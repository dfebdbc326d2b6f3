// The Unitechnik floor tasks of slab panels and walls on eight workers while the application
// thread keeps processing its messages and frames: every file is the one the serial export (no
// worker pool) writes, byte for byte, and the model is as it was. Run again under
// ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <filesystem>
#include <thread>

#include "../UnitechnikGolden.h"
#include "../UnitechnikModel.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using namespace unitechniktest;
namespace fs = std::filesystem;

class UnitechnikThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

// The message system of this thread: the one another test of the program registered first, else
// one of our own (on the heap and never freed, as the application's own system lives for the
// whole run).
MessageQueueSystem& unitechnikThreadSystem()
{
    if (MessageQueueSystem* current = currentThreadMessageSystem())
        return *current;
    auto* made = new UnitechnikThreadSystem;
    registerThreadMessageSystem(made);
    return *made;
}

int finishedLines(const testsupport::RecordingConsole& console)
{
    int n = 0;
    for (const auto& line : console.lines)
        n += line.text.find("全部文件导出成功") != std::string::npos ||
             line.text.find("部分文件保存失败") != std::string::npos;
    return n;
}

std::map<std::string, std::string> folderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = testsupport::readFileBytes(e.path());
    return out;
}

TEST(UnitechnikThreads, EightWorkersWriteTheFilesOfTheSerialExport)
{
    testsupport::RecordingConsole console;
    ObjectManager manager;
    BuildingRecord& building = manager.currentBuilding();
    auto options = std::make_shared<ExportDxfParm>();
    const auto digestOf = [&building] {
        std::string out;
        for (const auto& floor : building.floors)
            for (Plate* region : floor->childrenOfType<Plate>())
                for (subPlate* panel : region->childrenOfType<subPlate>())
                    out += barDigest(panel->rxBars) + barDigest(panel->rzBars) + barDigest(panel->trusses);
        return out;
    };
    for (int floorIndex = 0; floorIndex < 6; ++floorIndex) {
        SlabFloor f(building);
        auto second = makeObject<Plate>();
        f.floor->addChild(second);
        for (int p = 0; p < 4; ++p)
            for (const auto& region : {f.region, second}) {
                auto panel = f.addPanel("F" + std::to_string(floorIndex) + (region == f.region ? "A" : "B") +
                                            std::to_string(p),
                                        2.0f + 0.1f * float(p), 1.2f, region);
                panel->ensureBarGroup(panel->rxBars);
                panel->ensureBarGroup(panel->rzBars);
                for (float z : {0.1f, 0.6f, 1.1f})
                    addBar(*panel->rxBars, {0, 0.02f, z}, {{0, 0.1f, 0}, {0, 0, 0}, {2.0f, 0, 0}, {2.0f, 0.1f, 0}});
                for (float x : {0.3f, 1.0f, 1.7f})
                    addBar(*panel->rzBars, {x, 0.028f, 0}, {{0, 0, 0}, {0, 0, 1.2f}});
                panel->ensureBarGroup(panel->trusses);
                auto truss = panel->trusses->addWalkingReinforcement();
                truss->setPathPoints({{Vector3(0.1f, 0, 0.6f), 1.8f}});
                truss->updateGeometry();
            }
        if (floorIndex < 3)
            addWall(*f.floor, "W" + std::to_string(floorIndex), floorIndex);
        options->floors.push_back(f.floor.get());
    }
    const std::string digest = digestOf();
    testsupport::TempDir serialDir, threadedDir;

    options->outputFolder = serialDir.str();
    ASSERT_EQ(exportSlabPanelProductionData(building, options), 0);
    ASSERT_EQ(exportWallProductionData(building, options), 0);
    ASSERT_EQ(finishedLines(console), 2);

    MessageQueueSystem& app = unitechnikThreadSystem();
    options->outputFolder = threadedDir.str();
    console.lines.clear();
    {
        ThreadPool pool(8);
        // One export after the other, as the export dialog starts them; the frames the
        // application thread runs meanwhile leave the model alone (the busy state).
        int expected = 0;
        for (const auto& start : {exportSlabPanelProductionData, exportWallProductionData}) {
            ASSERT_EQ(start(building, options), 0);
            ++expected;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (finishedLines(console) < expected && std::chrono::steady_clock::now() < deadline) {
                manager.update(0.016);
                app.processIncoming();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(finishedLines(console), expected) << "the export did not finish";
        }
    }
    EXPECT_EQ(console.count(2), 0);
    const auto serial = folderBytes(serialDir.path() / "pxml");
    const auto threaded = folderBytes(threadedDir.path() / "pxml");
    EXPECT_EQ(serial.size(), 6u * 8u + 3u);
    ASSERT_EQ(threaded.size(), serial.size());
    for (const auto& [name, bytes] : serial) {
        ASSERT_TRUE(threaded.count(name)) << name;
        EXPECT_EQ(threaded.at(name), bytes) << name;
    }
    EXPECT_EQ(digestOf(), digest) << "the exports only read the model";
}

}  // namespace
}  // namespace zel
