// A project's floors read by the object manager on many workers give the same model as read on
// one; run under ThreadSanitizer with the other threaded tests.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "frame/ThreadPool.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "geometry/Wall.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Console.h"

using namespace zel;

namespace {

void restoreSavedIds(BaseObject& object)
{
    object.runtimeId = object.fileId;
    for (const auto& c : object.getChildren())
        restoreSavedIds(*c);
}

// Every floor's record, with the running ids the objects were saved with.
std::vector<std::string> floorRecords(const BuildingRecord& b)
{
    std::vector<std::string> out;
    for (const auto& f : b.floors) {
        auto& floor = static_cast<FloorLayer&>(*f);
        restoreSavedIds(floor);
        for (const auto& list : floor.numberingAreas)
            for (const auto& a : list)
                restoreSavedIds(*a);
        floor.mainReferenceDrawing->runtimeId = floor.mainReferenceDrawing->fileId;
        ArchiveWriter w;
        floor.saveContents(w);
        out.push_back(std::to_string(floor.floorId) + "/" + std::to_string(floor.storeyCount) + ":" +
                      testsupport::toHex(w.bytes()));
    }
    return out;
}

std::string projectSection(int floors)
{
    ObjectManager source;
    source.reset();
    BuildingRecord& b = source.currentBuilding();
    for (int k = 0; k < floors; ++k) {
        auto floor = b.addFloor(1 + k % 3);
        floor->storeyHeight = 2.8f + 0.1f * float(k % 4);
        floor->rebuildNamePrefixes();
        for (int j = 0; j < 6 + k % 5; ++j) {
            auto wall = makeObject<Wall>();
            SingleLine line;
            line.addPoint({float(k), 0, float(j)});
            line.addPoint({float(k) + 3, 0, float(j)});
            MultiLine outline;
            outline.addLine(line);
            wall->setOutline(outline);
            wall->name = "W" + std::to_string(j);
            floor->addChild(wall);
        }
        for (int a = 0; a < k % 3; ++a)
            floor->numberingAreas[a].push_back(makeShape3D());
    }
    ArchiveWriter w;
    source.save(w, 0);
    source.clear();
    return w.bytes();
}

// The floor records of the section loaded by one worker, the reference the others must give.
void loadWithOneWorker(const std::string& bytes, std::vector<std::string>& records)
{
    ObjectManager m;
    m.reset();
    m.floorLoadWorkers = 1;
    Loader l(bytes);
    ASSERT_TRUE(m.load(l, kArchiveVersion, false));
    records = floorRecords(m.currentBuilding());
    m.clear();
}

}  // namespace

TEST(FloorProjectLoadTest, ManyWorkersGiveTheModelOfOne)
{
    GUI_Console console;
    const std::string bytes = projectSection(24);
    std::vector<std::string> serial;
    ASSERT_NO_FATAL_FAILURE(loadWithOneWorker(bytes, serial));
    ASSERT_EQ(serial.size(), 24u);
    for (unsigned workers : {2u, 8u}) {
        ObjectManager m;
        m.reset();
        m.floorLoadWorkers = workers;
        Loader l(bytes);
        ASSERT_TRUE(m.load(l, kArchiveVersion, false)) << workers;
        EXPECT_EQ(floorRecords(m.currentBuilding()), serial) << workers;
        m.clear();
    }
    EXPECT_TRUE(console.entries().empty());
}

TEST(FloorProjectLoadTest, PoolTasksGiveTheModelOfOneWorker)
{
    GUI_Console console;
    const std::string bytes = projectSection(12);
    std::vector<std::string> serial;
    ASSERT_NO_FATAL_FAILURE(loadWithOneWorker(bytes, serial));
    ThreadPool pool(4);
    ObjectManager m;
    m.reset();
    m.floorLoadWorkers = 0;  // one task per floor on the program's pool
    Loader l(bytes);
    ASSERT_TRUE(m.load(l, kArchiveVersion, false));
    EXPECT_EQ(floorRecords(m.currentBuilding()), serial);
    m.clear();
}

TEST(FloorProjectLoadTest, OneDamagedFloorFailsTheWholeLoad)
{
    GUI_Console console;
    std::string bytes = projectSection(6);
    // Cut the fourth floor's block short inside its record, keeping the block's length right.
    const std::string tag = "[Wall_prefab3Ds]";
    size_t at = 0;
    for (int k = 0; k < 4; ++k)
        at = bytes.find(tag, at + 1);
    ASSERT_NE(at, std::string::npos);
    bytes[at + tag.size()] = 0x3f;  // a prefabricated-wall count far beyond the block
    for (bool merge : {false, true}) {
        ObjectManager m;
        m.reset();
        m.floorLoadWorkers = 4;
        if (merge)
            m.currentBuilding().addFloor(1);
        Loader l(bytes);
        EXPECT_FALSE(m.load(l, kArchiveVersion, merge)) << merge;
        // Nothing of the file is kept: no half-read floor can be saved over the original.
        if (merge) {
            ASSERT_EQ(m.buildings.size(), 1u);
            EXPECT_EQ(m.currentBuilding().floors.size(), 1u);
        } else {
            EXPECT_TRUE(m.buildings.empty() || m.currentBuilding().floors.empty());
        }
        m.clear();
    }
    EXPECT_FALSE(console.entries().empty());
}
