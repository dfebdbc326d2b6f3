// The IFC export on eight workers while the application thread keeps working: every frame it
// queues a beam for renumbering (a step that renames the beam) and runs the object manager's
// update, which the export's busy state holds back until the finish. The file is the one a
// serial export writes, line for line (but for the random global ids and the time stamp).
// Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../IfcFixture.h"
#include "RecordingConsole.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using namespace ifctest;

class IfcExportThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

MessageQueueSystem& ifcExportThreadSystem()
{
    // On the heap and never freed, as the application's own system lives for the whole run.
    static MessageQueueSystem* system = [] {
        auto* made = new IfcExportThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// The data lines with the global ids and the owner history's creation time blanked.
std::vector<std::string> comparableLines(const std::string& path)
{
    static const testsupport::Regex guid("'[0-9A-Za-z_$]{22}'");
    static const testsupport::Regex history("(IFCOWNERHISTORY\\(.*,)\\d+\\);$");
    std::vector<std::string> lines = dataLines(readAll(path));
    for (std::string& line : lines) {
        line = guid.replace(line, "'G'");
        line = history.replace(line, "$1T);");
    }
    return lines;
}

TEST(IfcExportThreads, EightWorkersWriteTheSerialFileWhileTheApplicationThreadDirtiesABeam)
{
    testsupport::RecordingConsole console;
    TempFolder folder("ifct");
    ObjectManager manager;
    BuildingRecord& building = manager.currentBuilding();
    const TwoFloorBuilding two(building);
    std::atomic<int> renumbered{0};
    manager.renumberObjects = [&](const std::vector<BaseObject*>& objects, uint32_t) {
        for (BaseObject* o : objects)
            o->name += "r";
        ++renumbered;
    };
    std::shared_ptr<BaseObject> dirtied;
    for (const auto& child : building.floors.front()->getChildren())
        if (child.get() == two.beams.front())
            dirtied = child;
    ASSERT_TRUE(dirtied);

    const std::string serialPath = (folder.path / "serial.ifc").string();
    {
        auto io = std::make_shared<IFC_IO>();
        io->exportBuilding(fromUtf8(serialPath), building, two.ids);
        ASSERT_EQ(io->lastResult, 0);
    }

    MessageQueueSystem& app = ifcExportThreadSystem();
    const std::string threadedPath = (folder.path / "threaded.ifc").string();
    auto io = std::make_shared<IFC_IO>();
    io->lastResult = 1;
    {
        ThreadPool pool(8);
        io->exportBuilding(fromUtf8(threadedPath), building, two.ids);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (io->lastResult == 1 && std::chrono::steady_clock::now() < deadline) {
            manager.queueObjectUpdate(dirtied);
            manager.update(0.016);
            app.processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(io->lastResult, 0) << "the export did not finish";
    }
    // Held back while the tasks ran; the first update after the finish renames the beam.
    EXPECT_EQ(renumbered.load(), 0);
    EXPECT_EQ(dirtied->name, "KL1");
    manager.update(0.016);
    EXPECT_EQ(renumbered.load(), 1);
    EXPECT_EQ(dirtied->name, "KL1r");

    const std::vector<std::string> serial = comparableLines(serialPath);
    const std::vector<std::string> threaded = comparableLines(threadedPath);
    ASSERT_GT(serial.size(), 1000u);
    ASSERT_EQ(threaded.size(), serial.size());
    for (size_t k = 0; k < serial.size(); ++k)
        ASSERT_EQ(threaded[k], serial[k]) << "line " << k + 1;
}

}  // namespace
}  // namespace zel
