// The start page's sample project made by the program's own code: written from the sample
// building of the resource folder, opened again as a user opens it, with floors holding every
// member kind, and each member regenerated after the open.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "HeadlessProjectFixture.h"
#include "TestPaths.h"
#include "app/SampleProject.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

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

    for (const auto& floor : building.floors)
        regenerateMembers(*floor);
    std::map<uint32_t, size_t> after;
    for (const auto& floor : building.floors)
        countMembers(*floor, after);
    EXPECT_EQ(after[Column2::kTypeFlag], counts[Column2::kTypeFlag]);
    EXPECT_EQ(after[Stair::kTypeFlag], 1u);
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
