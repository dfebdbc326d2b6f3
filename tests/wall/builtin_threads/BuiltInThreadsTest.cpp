// Built-in steps and item meshes of several walls side by side on worker threads, as the
// post-load wave runs them: each wall comes out as it does alone, the catalogue is only read (a
// missing record is never made), and the shared circle table is made once for all. Meant to run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <thread>

#include "../builtin/BuiltInFixtures.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using builtintest::linesOf;
using builtintest::liveBars;
using builtintest::makeWall;
using builtintest::Types;
using VORN::Vector2;

namespace {

// A wall with linked boxes (one whose box sizes are not in the catalogue, one whose type is gone
// altogether), a hand hole, strips and a tie plate, and a free tube.
std::shared_ptr<Wall_prefab3D> furnishedWall(int i)
{
    auto wall = makeWall(3.0f + 0.25f * float(i));
    auto a = std::make_shared<WallBuildIn_CableBox>(Vector2(1.0f, 1.2f), 1, "86");
    auto b = std::make_shared<WallBuildIn_CableBox>(Vector2(1.6f, 1.5f), 1, "NOBOX");
    auto c = std::make_shared<WallBuildIn_CableBox>(Vector2(2.2f, 1.2f), 1, "GONE");
    c->outletUp = 1;
    auto hole = makeWallBuildInHandHole(1);
    hole->position = {1.0f, 0.3f};
    WallBuildIn_base::linkBuildIns(*a, b);
    WallBuildIn_base::linkBuildIns(*b, c);
    WallBuildIn_base::linkBuildIns(*a, hole);
    wall->buildIns = {a, b, c, hole, std::make_shared<WallBuildIn_base>(Vector2(0.5f, 1.0f), 0, "STRIP"),
                      std::make_shared<WallBuildIn_base>(Vector2(2.6f, 1.0f), 1, "TIE")};
    wall->tubes = {std::make_shared<WallBuildIn_FreeTube>(Vector2(0.3f, 0.5f), 1, Vector2(0.3f, 2.0f), 0, 0.01f)};
    return wall;
}

// Everything the step and the meshes made, as numbers.
std::vector<float> fingerprint(Wall_prefab3D& wall)
{
    std::vector<float> out;
    for (const RebarBatch* group : {wall.barGroupG, wall.barGroupH})
        for (RebarData* bar : liveBars(group))
            for (const auto& line : linesOf(*bar))
                for (const VORN::Vector3& p : line)
                    out.insert(out.end(), {p.x, p.y, p.z});
    for (WallBuildIn_Mesh* mesh : {wall.itemMeshA, wall.itemMeshB, wall.itemMeshC, wall.itemMeshF}) {
        out.push_back(float(mesh->items.size()));
        if (mesh->mesh)
            for (const VORN::Vector3& p : *mesh->mesh->positions)
                out.insert(out.end(), {p.x, p.y, p.z});
        for (RebarData* bar : liveBars(mesh->wireGroup))
            for (const auto& line : linesOf(*bar))
                for (const VORN::Vector3& p : line)
                    out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

void regenerateAndBuild(Wall_prefab3D& wall)
{
    wall.regenFlags[6] = wall.regenFlags[7] = 1;
    wall.generateBuildIns();
    for (WallBuildIn_Mesh* mesh : {wall.itemMeshA, wall.itemMeshB, wall.itemMeshC, wall.itemMeshF})
        mesh->updateRenderData();
}

}  // namespace

TEST(BuiltInThreadsTest, WallsBuildSideBySideAsTheyDoAlone)
{
    Types types;
    types.cableBox("86", 86, 86, 100, 2);
    types.add("NOBOX", 0, 0.04f, 0.04f, 2)->type2 = 1;  // built-in record without box sizes
    types.add("STRIP", 4, 0.02f, 0.1f)->size_z = 0;
    types.add("TIE", 7, 0.04f, 0.06f);
    constexpr int kWalls = 8;
    std::vector<std::vector<float>> alone;
    for (int i = 0; i < kWalls; ++i) {
        auto wall = furnishedWall(i);
        regenerateAndBuild(*wall);
        alone.push_back(fingerprint(*wall));
    }
    const size_t boxRecords = getPropertyLibrary(kPropertyCableBox).snapshot().size();
    const size_t itemRecords = getPropertyLibrary(kPropertyWallBuildIn).snapshot().size();

    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < kWalls; ++i)
        walls.push_back(furnishedWall(i));
    std::vector<std::thread> workers;
    for (const auto& wall : walls)
        workers.emplace_back([wall] { regenerateAndBuild(*wall); });
    for (auto& t : workers)
        t.join();
    for (int i = 0; i < kWalls; ++i) {
        EXPECT_EQ(fingerprint(*walls[size_t(i)]), alone[size_t(i)]) << i;
        // Three link tubes, the outlets of the two boxes whose type has a record, the free tube.
        EXPECT_EQ(liveBars(walls[size_t(i)]->barGroupH).size(), 6u) << i;
        EXPECT_EQ(walls[size_t(i)]->regenFlags[6], 0);
        EXPECT_EQ(walls[size_t(i)]->regenFlags[7], 0);
    }
    EXPECT_EQ(getPropertyLibrary(kPropertyCableBox).snapshot().size(), boxRecords);
    EXPECT_EQ(getPropertyLibrary(kPropertyWallBuildIn).snapshot().size(), itemRecords);
    EXPECT_FALSE(getCableBoxProperty("NOBOX"));
    EXPECT_FALSE(getCableBoxProperty("GONE"));
}

TEST(BuiltInThreadsTest, CircleTableIsOneForAllCallers)
{
    constexpr int kThreads = 8;
    std::vector<const std::array<Vector2, 24>*> seen(kThreads, nullptr);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i)
        workers.emplace_back([&seen, i] { seen[size_t(i)] = &unitCircleTable(); });
    for (auto& t : workers)
        t.join();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(seen[size_t(i)], seen[0]);
    const auto& table = *seen[0];
    for (size_t k = 0; k < 24; ++k) {
        const double angle = double(k) * 2 * M_PI / 24;
        EXPECT_NEAR(table[k].x, std::cos(angle), 1e-7);
        EXPECT_NEAR(table[k].y, std::sin(angle), 1e-7);
    }
}
