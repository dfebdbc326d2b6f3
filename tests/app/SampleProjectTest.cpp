// The start page's sample project made by the program's own code: written from the sample
// building of the resource folder, opened again as a user opens it, with floors holding every
// member kind, and each member regenerated after the open.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "HeadlessProjectFixture.h"
#include "TestPaths.h"
#include "app/SampleProject.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "lifting/LiftCheckRun.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "ui/GUI_Console.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class SampleProject : public testsupport::HeadlessProjectTest {};

// Live members of every kind below the building, children included, by type flag.
void countMembers(const BaseObject& object, std::map<uint32_t, size_t>& counts)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        ++counts[child->getTypeFlag()];
        countMembers(*child, counts);
    }
}

void regenerateMembers(BaseObject& object)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        child->regenerate();
        regenerateMembers(*child);
    }
}

TEST_F(SampleProject, IsWrittenFromTheSampleBuildingAndOpensWithEveryMemberKind)
{
    const fs::path gfc = fs::path(KVTA_SOURCE_DIR) / "resource" / "sample" / "KVTASample.gfc";
    const fs::path out = workDir / "KVTASample.kvtx";
    std::string problem;
    ASSERT_TRUE(makeSampleProject(*system, gfc.string(), out.string(), problem)) << problem;
    ASSERT_TRUE(fs::is_regular_file(out));

    system->startNewProject();
    ASSERT_TRUE(system->loadProject(out.string(), kProjectOpen));
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    ASSERT_EQ(building.floors.size(), 2u);
    std::map<uint32_t, size_t> counts;
    for (const auto& floor : building.floors)
        countMembers(*floor, counts);
    std::string kinds;
    for (auto [flag, n] : counts)
        kinds += std::to_string(flag) + ":" + std::to_string(n) + " ";
    EXPECT_GT(counts[Column2::kTypeFlag], 0u) << kinds;
    EXPECT_GT(counts[Beam2::kTypeFlag], 0u) << kinds;
    EXPECT_GT(counts[Plate::kTypeFlag], 0u) << kinds;
    EXPECT_GT(counts[subPlate::kTypeFlag], 0u) << kinds;
    EXPECT_GT(counts[Wall::kTypeFlag] + counts[Wall_prefab3D::kTypeFlag], 0u) << kinds;
    EXPECT_EQ(counts[Stair::kTypeFlag], 1u) << kinds;
    // Every member kind precast, so that every sheet, workbook and exchange file can be made.
    EXPECT_GT(counts[Wall_prefab3D::kTypeFlag], 0u) << kinds;
    size_t precastBeams = 0, precastColumns = 0;
    for (const auto& floor : building.floors)
        for (const auto& child : floor->getChildren()) {
            if (!child || child->isRemoved())
                continue;
            if (auto* beam = dynamic_cast<Beam2*>(child.get()); beam && beam->isPrecast())
                ++precastBeams;
            if (auto* column = dynamic_cast<Column2*>(child.get()); column && column->layerColours != 0) {
                ++precastColumns;
                EXPECT_NE(column->findDrawingSetting(), nullptr) << column->getName();
            }
        }
    EXPECT_EQ(precastBeams, counts[Beam2::kTypeFlag]) << kinds;
    EXPECT_EQ(precastColumns, counts[Column2::kTypeFlag]) << kinds;

    // The precast walls of each storey: a door and a window among their openings, and parts of
    // several kinds (plain panels, end parts beside openings and zones, a sill under the window).
    for (const auto& floor : building.floors) {
        size_t doors = 0, windows = 0;
        std::set<int32_t> partKinds;
        for (const auto& child : floor->getChildren()) {
            auto* wall = dynamic_cast<Wall_prefab3D*>(child.get());
            if (!wall || wall->isRemoved())
                continue;
            for (const auto& segment : wall->segments) {
                if (segment->hasOpening())
                    ++(segment->isDoor() ? doors : windows);
                for (const subwall_base* part : segment->parts)
                    if (part)
                        partKinds.insert(part->kind);
            }
        }
        std::string kindList;
        for (int32_t k : partKinds)
            kindList += std::to_string(k) + " ";
        EXPECT_EQ(doors, 1u) << floor->getName();
        EXPECT_EQ(windows, 1u) << floor->getName();
        for (int32_t k : {subwall_base::kFlat, subwall_base::kEndpoint, subwall_base::kLinkBottom})
            EXPECT_EQ(partKinds.count(k), 1u) << "part kind " << k << " missing on a storey: " << kindList;
    }

    for (const auto& floor : building.floors)
        regenerateMembers(*floor);
    std::map<uint32_t, size_t> after;
    for (const auto& floor : building.floors)
        countMembers(*floor, after);
    EXPECT_EQ(after[Column2::kTypeFlag], counts[Column2::kTypeFlag]);
    EXPECT_EQ(after[Stair::kTypeFlag], 1u);
}

// Makes the sample as the build does, opens it and lets the open's regeneration finish.
void openSample(GraphicsSystem& system, const fs::path& workDir)
{
    const fs::path gfc = fs::path(KVTA_SOURCE_DIR) / "resource" / "sample" / "KVTASample.gfc";
    const fs::path out = workDir / "KVTASample.kvtx";
    std::string problem;
    ASSERT_TRUE(makeSampleProject(system, gfc.string(), out.string(), problem)) << problem;
    system.startNewProject();
    ASSERT_TRUE(system.loadProject(out.string(), kProjectOpen));
    for (int quiet = 0, i = 0; quiet < 5 && i < 20000; ++i) {
        system.processIncoming();
        system.update(0.016f);
        system.lock().lock();
        system.flushOutgoing();
        system.lock().unlock();
        quiet = system.busy ? 0 : quiet + 1;
    }
}

// A design office ships the sample as an example of sound members: every precast member passes
// the program's own lifting checks with the lifting parts the generation gave it (walls of some
// 6 t and the 600 mm corner columns on anchors sized for their weight, no 6 m slab panel).
TEST_F(SampleProject, EveryPrecastMemberPassesItsLiftingCheck)
{
    ASSERT_NO_FATAL_FAILURE(openSample(*system, workDir));
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    std::vector<std::shared_ptr<BaseObject>> members;
    for (const auto& floor : building.floors)
        for (const auto& child : floor->getChildren())
            if (child && !child->isRemoved())
                members.push_back(child);
    LiftCheckRun run;
    ASSERT_GT(run.run(members, LiftCheckSettings::current()), 0);
    std::set<size_t> checkedKinds;
    std::string failures;
    for (const LiftCheckRow& row : run.rows) {
        if (const auto record = row.record.lock())
            checkedKinds.insert(record->index());
        const LiftRowTexts texts = liftCheckRowTexts(row);
        if (!row.passed)
            failures += row.name + " " + texts.capacity + "/" + texts.required + " " + texts.result + "\n";
    }
    EXPECT_TRUE(failures.empty()) << failures;
    // Beams, columns, walls, stair flights and slab panels were all checked.
    EXPECT_EQ(checkedKinds.size(), 5u);
}

// The stair stands in a bay the slab leaves open: no slab panel of its floor lies over it.
TEST_F(SampleProject, StairStandsInABayWithoutSlabPanels)
{
    ASSERT_NO_FATAL_FAILURE(openSample(*system, workDir));
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    size_t stairs = 0, panels = 0;
    for (const auto& floor : building.floors)
        for (const auto& child : floor->getChildren()) {
            auto* stair = dynamic_cast<Stair*>(child.get());
            if (!stair || stair->isRemoved())
                continue;
            ++stairs;
            const VORN::Aabb stairBox = stair->getWorldBounds(false, 0xffffffffu);
            for (const auto& sibling : floor->getChildren())
                if (auto* plate = dynamic_cast<Plate*>(sibling.get()))
                    for (subPlate* panel : plate->childrenOfType<subPlate>()) {
                        ++panels;
                        EXPECT_FALSE(panel->getWorldBounds(false, 0xffffffffu).intersects(stairBox))
                            << panel->getName() << " lies over the stair";
                    }
        }
    EXPECT_EQ(stairs, 1u);
    EXPECT_GT(panels, 0u);
}

// Frames until the console's newest overlap report, after `before` entries, has come in.
std::string nextOverlapReport(GraphicsSystem& system, const GUI_Console& console, size_t before)
{
    for (int i = 0; i < 20000; ++i) {
        const auto& entries = console.entries();
        for (size_t k = std::min(before, entries.size()); k < entries.size(); ++k)
            if (entries[k].text.find("重叠") != std::string::npos)
                return entries[k].text;
        system.processIncoming();
        system.update(0.016f);
        system.lock().lock();
        system.flushOutgoing();
        system.lock().unlock();
    }
    return {};
}

// The overlap check finds a stair that slab panels cover: the panels over its flights and the
// stair itself carry the overlap mark, and the report counts the panels. The sample as shipped
// has none.
TEST_F(SampleProject, OverlapCheckReportsSlabPanelsOverAStair)
{
    ASSERT_NO_FATAL_FAILURE(openSample(*system, workDir));
    ObjectManager& objects = ObjectManager::getSingleton();
    size_t before = console.entries().size();
    objects.checkPanelOverlaps();
    EXPECT_EQ(nextOverlapReport(*system, console, before), " 完成重叠检测，没有重叠的板");

    std::shared_ptr<Stair> stair;
    for (const auto& floor : objects.currentBuilding().floors)
        for (const auto& child : floor->getChildren())
            if (auto found = std::dynamic_pointer_cast<Stair>(child))
                stair = found;
    ASSERT_TRUE(stair);
    // Into the bay of slab panels next to its own.
    const VORN::Vector3 p = stair->getPosition();
    stair->setPosition(VORN::Vector3(p.x + 6.2f, p.y, p.z), false, false);
    stair->regenerate();
    before = console.entries().size();
    objects.checkPanelOverlaps();
    const std::string report = nextOverlapReport(*system, console, before);
    EXPECT_NE(report.find("共检测到 "), std::string::npos) << report;
    EXPECT_NE(report.find(" 个重叠的板，请注意查看板面颜色（紫色）"), std::string::npos) << report;
    EXPECT_TRUE(stair->checkMarks.count(1));
    // Only panels over the stair are marked, and the report counts them.
    const VORN::Aabb stairBox = stair->getWorldBounds(false, Stair::kPartTypeFlag);
    size_t marked = 0;
    for (const auto& child : stair->getOwner().lock()->getChildren())
        if (auto* plate = dynamic_cast<Plate*>(child.get()))
            for (subPlate* panel : plate->childrenOfType<subPlate>())
                if (panel->checkMarks.count(1)) {
                    ++marked;
                    EXPECT_TRUE(panel->getWorldBounds(false, subPlate::kTypeFlag).intersects(stairBox))
                        << panel->getName();
                }
    EXPECT_GT(marked, 0u);
    EXPECT_NE(report.find(" " + std::to_string(marked) + " "), std::string::npos) << report;
}

TEST_F(SampleProject, AnUnreadableBuildingWritesNothing)
{
    const fs::path out = workDir / "KVTASample.kvtx";
    std::string problem;
    EXPECT_FALSE(makeSampleProject(*system, (workDir / "missing.gfc").string(), out.string(), problem));
    EXPECT_NE(problem.find("missing.gfc"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace zel
