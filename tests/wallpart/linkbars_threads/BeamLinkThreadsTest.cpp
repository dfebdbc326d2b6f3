// Coupling beams and link runs of several walls laying their bars side by side on worker
// threads, as the regeneration wave runs them: each wall writes only its own parts, so every wall
// comes out as it does alone.
#include <gtest/gtest.h>

#include <thread>

#include "../linkbars/LinkWalls.h"
#include "geometry/MoveableMesh.h"

using namespace zel;
using namespace linkfixture;

namespace {

std::shared_ptr<Wall_prefab3D> wallNumber(int i)
{
    WallSpec s;
    s.type = i % 4;
    s.length = 6.0f + 0.3f * float(i);
    s.holes = {{1.6f, 2.5f, 0.9f, 1.8f}, {3.4f, 4.2f, i % 2 ? 0.0f : 0.95f, 1.8f}};
    return laidOutWall(s);
}

// Live bar counts of the beam and of every link part, in wall order.
std::vector<size_t> counts(const Wall_prefab3D& wall)
{
    std::vector<size_t> out;
    std::vector<subwall_base*> parts{wall.beamPart};
    for (subwall_base* p : segmentParts(wall))
        if (isLinkKind(p->kind))
            parts.push_back(p);
    for (subwall_base* p : parts) {
        if (!p)
            continue;
        std::vector<RebarBatch*> groups;
        p->collectRebarBatches(groups);
        for (RebarBatch* g : groups)
            out.push_back(live(g).size());
        out.push_back(p->bodyMesh->positions->size());
    }
    return out;
}

void regenerateParts(Wall_prefab3D& wall)
{
    generateAll(wall);
    for (subwall_base* p : segmentParts(wall))
        if (isLinkKind(p->kind))
            p->updateRenderData();
}

}  // namespace

TEST(BeamLinkThreadsTest, WallsLayTheirBeamPartsSideBySide)
{
    constexpr int kWalls = 8;
    std::vector<std::vector<size_t>> alone;
    for (int i = 0; i < kWalls; ++i) {
        auto wall = wallNumber(i);
        regenerateParts(*wall);
        alone.push_back(counts(*wall));
    }
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < kWalls; ++i)
        walls.push_back(wallNumber(i));
    std::vector<std::thread> workers;
    for (const auto& wall : walls)
        workers.emplace_back([wall] { regenerateParts(*wall); });
    for (auto& t : workers)
        t.join();
    for (int i = 0; i < kWalls; ++i)
        EXPECT_EQ(counts(*walls[size_t(i)]), alone[size_t(i)]) << i;
}
