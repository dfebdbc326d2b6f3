// A project's floors read by the object manager on many workers give the same model as read on
// one; run under ThreadSanitizer with the other threaded tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>

#include "TestSupport.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectLists.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "stair/Stair.h"
#include "ui/GUI_Console.h"
#include "wall/Wall2D.h"

#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// A wall along x from (x, 0, z), of the given length and name, added to the floor.
void addStraightWall(FloorLayer& floor, float x, float z, float length, const std::string& name = {})
{
    auto wall = makeObject<Wall>();
    SingleLine line;
    line.addPoint({x, 0, z});
    line.addPoint({x + length, 0, z});
    MultiLine outline;
    outline.addLine(line);
    wall->setOutline(outline);
    if (!name.empty())
        wall->name = name;
    floor.addChild(wall);
}

void restoreSavedIds(BaseObject& object)
{
    object.runtimeId = object.fileId;
    // A wall's main settings and built-in items carry running ids of their own.
    if (auto* wall = dynamic_cast<Wall_prefab3D*>(&object)) {
        wall->mainSetting->runtimeId = wall->mainSetting->fileId;
        for (const auto* list : {&wall->buildIns, &wall->tubes})
            for (const auto& item : *list)
                item->runtimeId = item->fileId;
    }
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
            addStraightWall(*floor, float(k), float(j), 3, "W" + std::to_string(j));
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

// The display state of an object and its parts, in tree order.
void collectDisplayStates(const BaseObject& o, std::vector<std::array<uint32_t, 4>>& out)
{
    out.push_back({o.queryMask, o.stateFlags, o.displayFlags, o.getMainVisibilityFlags() | o.getOverlayVisibilityFlags()});
    for (const auto& c : o.getChildren())
        collectDisplayStates(*c, out);
}

std::vector<std::array<uint32_t, 4>> displayStates(const BaseObject& o)
{
    std::vector<std::array<uint32_t, 4>> out;
    collectDisplayStates(o, out);
    return out;
}

void collectParts(const BaseObject& o, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& c : o.getChildren()) {
        out.push_back(c);
        collectParts(*c, out);
    }
}

// What reading a floor did before the members' display state was set once per floor: each
// member and part got its query flags and visibility as it was placed, then the floor's own
// ghosting and marking pass ran. Kept here as the reference for the floor read today.
void formerPlacementUpdates(FloorLayer& floor)
{
    std::vector<std::shared_ptr<BaseObject>> parts;
    collectParts(floor, parts);
    for (const auto& p : parts) {
        p->updateQueryFlags(false);
        p->updateVisibility();
    }
    floor.setGhosted(false, true);
    floor.setMarkedAndRefresh(true);
    floor.setMarkedAndRefresh(false);
}

// One storey with members in differing display states: hidden, ghosted, rooting queries,
// always shown, removed.
std::string variedFloorContents()
{
    ObjectManager source;
    source.reset();
    auto floor = source.currentBuilding().addFloor(1);
    floor->rebuildNamePrefixes();
    for (int j = 0; j < 16; ++j) {
        std::shared_ptr<BaseObject> member;
        switch (j % 4) {
        case 0: {
            auto wall = makeObject<Wall>();
            SingleLine line;
            line.addPoint({0, 0, float(j)});
            line.addPoint({3, 0, float(j)});
            MultiLine outline;
            outline.addLine(line);
            wall->setOutline(outline);
            member = wall;
            break;
        }
        case 1: member = makeObject<Beam2>(); break;
        case 2: member = makeObject<Column2>(); break;
        default: member = makeObject<Wall2D>(); break;
        }
        member->setPositionPlain({float(j), 0, 0});
        if (j == 2 || j == 9)
            member->displayFlags &= ~BaseObject::kVisible;
        if (j == 5)
            member->stateFlags |= BaseObject::kGhosted;
        if (j == 6 || j == 11)
            member->baseQueryMask = 0x80000000u | (0x1234u << j % 5);
        if (j == 7)
            member->queryMask |= 0x20000000u;
        if (j == 13)
            member->stateFlags &= ~BaseObject::kMarked;
        floor->addChild(member);
    }
    floor->addChild(makeObject<Stair>());
    ArchiveWriter w;
    floor->saveContents(w);
    const std::string bytes = w.bytes();
    source.clear();
    return bytes;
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

// A floor read today, with its members' display state set once after they are read, has the
// state and the record that placing each member with its own updates gave. (Reading clears
// ghosting and marks, so the record read differs from the one written.)
TEST(FloorProjectLoadTest, ReadFloorsHaveTheDisplayStateOfPlacingEachMember)
{
    GUI_Console console;
    const std::string bytes = variedFloorContents();
    auto floor = makeObject<FloorLayer>();
    floor->prepareForLoad(nullptr, 1, 1);
    Loader l(bytes);
    ASSERT_EQ(floor->loadContentsTask(nullptr, l, kArchiveVersion), 0);
    restoreSavedIds(*floor);
    floor->mainReferenceDrawing->runtimeId = floor->mainReferenceDrawing->fileId;
    auto record = [&] {
        ArchiveWriter w;
        floor->saveContents(w);
        return testsupport::toHex(w.bytes());
    };
    const auto read = displayStates(*floor);
    const std::string readRecord = record();
    ASSERT_GT(read.size(), 16u);
    formerPlacementUpdates(*floor);
    EXPECT_EQ(displayStates(*floor), read);
    EXPECT_EQ(record(), readRecord);
}

namespace {

// A section whose floors carry slab regions laid out into panels (with their bars), beams and
// columns besides the walls.
std::string slabProjectSection(int floors)
{
    ObjectManager source;
    source.reset();
    BuildingRecord& b = source.currentBuilding();
    for (int k = 0; k < floors; ++k) {
        auto floor = b.addFloor(1);
        floor->rebuildNamePrefixes();
        for (int i = 0; i < 3; ++i) {
            auto column = makeObject<Column2>();
            column->thickness = 3.0f;
            column->setPositionPlain({float(i) * 6.0f, 0, 0});
            column->name = "KZ" + std::to_string(i);
            floor->addChild(column);
            auto beam = makeObject<Beam2>();
            beam->length = 5.5f;
            beam->width = 0.25f;
            beam->height = 0.6f;
            beam->setPositionPlain({float(i) * 6.0f + 3.0f, 0, 0});
            beam->name = "KL" + std::to_string(i);
            floor->addChild(beam);
        }
        for (int i = 0; i < 1 + k % 2; ++i) {
            auto region = makeObject<Plate>();
            region->setPositionPlain({float(i) * 6.0f + 0.125f, 0, 0.125f});
            floor->addChild(region);
            auto d = std::make_shared<plateSplitData>();
            const float length = 5.75f, width = 5.75f - 0.5f * float(k % 3);
            d->extentX = length;
            d->extentZ = width;
            d->localOutline = {{0, 0, 0}, {length, 0, 0}, {length, 0, width}, {0, 0, width}};
            PanelGroup g;
            g.count = 2;
            g.width = width;
            g.length = (length - 0.3f) / 2;
            g.joint = 0.3f;
            g.updateSizeKey();
            d->panelGroups = {g};
            region->layoutPanels(d, false);
        }
        floor->addChild(makeObject<Stair>());
    }
    ArchiveWriter w;
    source.save(w, 0);
    source.clear();
    return w.bytes();
}

}  // namespace

// The floor records of the model opened from the bytes on the given number of workers, and the
// section that model saves.
struct Opened {
    std::vector<std::string> records;
    std::string saved;
};

Opened openAndSave(const std::string& bytes, unsigned workers)
{
    Opened out;
    ObjectManager m;
    m.reset();
    m.floorLoadWorkers = workers;
    Loader l(bytes);
    if (!m.load(l, kArchiveVersion, false))
        return out;
    out.records = floorRecords(m.currentBuilding());
    ArchiveWriter w;
    m.save(w, 0);
    out.saved = w.bytes();
    m.clear();
    return out;
}

// A project with slab regions and their bars, opened on one worker or on many and saved, gives
// floor records byte for byte the same as the first opening, and so does the section it saves
// when that is opened again.
TEST(FloorProjectLoadTest, SavedAgainAfterOpeningGivesTheSameBytes)
{
    GUI_Console console;
    const std::string bytes = slabProjectSection(5);
    const Opened first = openAndSave(bytes, 1);
    ASSERT_EQ(first.records.size(), 5u);
    for (unsigned workers : {1u, 2u, 8u}) {
        const Opened opened = openAndSave(bytes, workers);
        EXPECT_TRUE(opened.records == first.records) << workers;
        const Opened again = openAndSave(opened.saved, workers);
        EXPECT_TRUE(again.records == first.records) << workers;
        EXPECT_EQ(again.saved.size(), first.saved.size()) << workers;
    }
}

namespace {

// A project whose floors differ in size, some with a drawing range stored and some without
// (these get their range marker when opened).
std::string projectSectionWithRanges(std::mt19937& random, int floors)
{
    ObjectManager source;
    source.reset();
    BuildingRecord& b = source.currentBuilding();
    for (int k = 0; k < floors; ++k) {
        auto floor = b.addFloor(1 + int(random() % 3));
        floor->rebuildNamePrefixes();
        const int walls = int(random() % 9);
        for (int j = 0; j < walls; ++j) {
            addStraightWall(*floor, float(k), float(j), 2);
        }
        for (int j = int(random() % 3); j > 0; --j)
            floor->addChild(random() % 2 ? std::shared_ptr<BaseObject>(makeObject<Beam2>())
                                         : std::shared_ptr<BaseObject>(makeObject<Column2>()));
        if (random() % 2)
            floor->setReferenceRange({0, 0, 0}, {float(k) + 5, 0, 4}, false);
    }
    ArchiveWriter w;
    source.save(w, 0);
    source.clear();
    return w.bytes();
}

void appendTree(BaseObject* object, std::vector<BaseObject*>& out)
{
    out.push_back(object);
    for (const auto& c : object->getChildren())
        if (c)
            appendTree(c.get(), out);
}

}  // namespace

// Opening queues every floor's whole tree for the refresh pass once the floors joined the
// building, floor by floor, parents before children, each in child order: what walking each
// floor on the application thread afterwards and queueing what is not queued yet gives.
TEST(FloorProjectLoadTest, OpeningQueuesEachFloorTreeInFloorOrder)
{
    GUI_Console console;
    std::mt19937 random(20270101);
    for (int round = 0; round < 12; ++round) {
        const int floors = 1 + int(random() % 10);
        const unsigned workers = std::array{1u, 2u, 3u, 8u}[random() % 4];
        const std::string bytes = projectSectionWithRanges(random, floors);
        ObjectManager m;
        m.reset();
        m.floorLoadWorkers = workers;
        std::vector<BaseObject*> expected = ObjectLists::get().refreshQueue;
        Loader l(bytes);
        ASSERT_TRUE(m.load(l, kArchiveVersion, false)) << round;
        std::set<BaseObject*> queued(expected.begin(), expected.end());
        for (const auto& floor : m.currentBuilding().floors) {
            std::vector<BaseObject*> tree;
            appendTree(floor.get(), tree);
            for (BaseObject* o : tree)
                if (queued.insert(o).second)
                    expected.push_back(o);
        }
        EXPECT_EQ(ObjectLists::get().refreshQueue, expected) << "round " << round << ", " << workers << " workers";
        m.clear();
    }
}
