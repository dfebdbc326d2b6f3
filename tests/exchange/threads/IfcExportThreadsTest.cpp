// The IFC export on eight workers while the application thread keeps working: every frame it
// queues a beam for renumbering (a step that renames the beam) and runs the object manager's
// update, which the export's busy state holds back until the finish. The file is the one a
// serial export writes, line for line (but for the random global ids and the time stamp).
// Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <thread>

#include "../IfcFixture.h"
#include "RecordingConsole.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "exchange/IfcEntitySink.h"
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

// The members' entities of both floors, built as the storey tasks build them and contained in
// their storeys as the finish contains them, freed on one to eight threads: every one of them is
// gone once the release returns (none kept alive by the containment relation or by another
// member), while the frame the members point into lives on until the reset.
TEST(IfcExportThreads, MembersEntitiesAreFreedWholeOnOneToEightThreads)
{
    testsupport::RecordingConsole console;
    for (int threads = 1; threads <= 8; ++threads) {
        SCOPED_TRACE(threads);
        BuildingRecord building;
        const TwoFloorBuilding two(building);
        auto io = std::make_shared<IFC_IO>();
        io->stepWorkers = threads;
        io->entitiesPerReleaseThread = 1;
        io->createProjectFrame();
        for (const auto& object : building.floors) {
            auto* floor = dynamic_cast<FloorLayer*>(object.get());
            ASSERT_TRUE(floor);
            auto job = std::make_shared<IfcStoreyJob>();
            job->floor = floor;
            job->storey = std::make_shared<IfcBuildingStorey>();
            io->addEntity(job->storey);
            job->placement = io->createLocalPlacement(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0),
                                                      VORN::Vector3(0, 0, 1), io->buildingPlacement);
            job->exporter = io;
            io->jobs.push_back(job);
            io->prepareBars(*floor);
            io->exportStorey(nullptr, job);
            std::vector<std::shared_ptr<IfcProduct>> contained;
            for (const auto& elements : job->memberElements)
                contained.insert(contained.end(), elements.begin(), elements.end());
            IfcEntitySink sink{job->closing, contained};
            IfcEntitySink::Scope scope(sink);
            io->createContainment(job->storey, contained);
        }
        std::vector<std::weak_ptr<BuildingEntity>> members;
        size_t lists = 0;
        for (const auto& job : io->jobs)
            for (const IfcEntityList& list : job->memberEntities) {
                lists += list.empty() ? 0 : 1;
                members.insert(members.end(), list.begin(), list.end());
            }
        ASSERT_GE(lists, 4u);
        ASSERT_GT(members.size(), 1000u);
        std::vector<std::weak_ptr<BuildingEntity>> frame(io->entities.begin(), io->entities.end());

        io->releaseMemberEntities();
        size_t alive = 0;
        for (const auto& entity : members)
            alive += entity.expired() ? 0 : 1;
        EXPECT_EQ(alive, 0u) << "of " << members.size() << " member entities";
        for (const auto& job : io->jobs) {
            for (const auto& elements : job->memberElements)
                EXPECT_TRUE(elements.empty());
            ASSERT_EQ(job->closing.size(), 1u);
            auto* relation = dynamic_cast<IfcRelContainedInSpatialStructure*>(job->closing.front().get());
            ASSERT_TRUE(relation);
            EXPECT_EQ(relation->m_RelatingStructure, job->storey);
        }
        for (const auto& entity : frame)
            EXPECT_FALSE(entity.expired());

        io->reset();
        for (const auto& entity : frame)
            EXPECT_TRUE(entity.expired());
    }
}

}  // namespace
}  // namespace zel
