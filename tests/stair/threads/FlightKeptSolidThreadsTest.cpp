// Flights regenerated on two threads at once, as the stairs of floors loading in parallel are:
// each thread keeps solids of its own, and every flight comes out as one made alone from the
// start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

// The positions and loops of every flight's solid and grooved solid, as bytes.
std::string flightBytes(const std::vector<std::shared_ptr<Stair>>& stairs)
{
    std::string out;
    auto putMesh = [&](const MoveableMesh* m) {
        if (!m)
            return;
        out.append(reinterpret_cast<const char*>(m->positions->data()), m->positions->size() * sizeof(VORN::Vector3));
        for (const PolygonData& p : *m->polygons)
            for (const auto& loop : p.loops)
                out.append(reinterpret_cast<const char*>(loop.data()), loop.size() * sizeof(int));
        out.append(reinterpret_cast<const char*>(m->triangles->data()), m->triangles->size() * sizeof(int));
    };
    for (const auto& stair : stairs)
        for (subStairStair* f : stair->collectFlights(false)) {
            putMesh(f->meshData.get());
            putMesh(f->detailMesh.get());
            out.append(reinterpret_cast<const char*>(&f->concreteVolume), sizeof f->concreteVolume);
        }
    return out;
}

// Stairs of two storey heights, each regenerated twice (the second time from kept solids).
std::string regenerateStairs(bool kept)
{
    subStairStair::keepFlightSolids(kept);
    std::vector<std::shared_ptr<Stair>> stairs;
    for (int k = 0; k < 4; ++k) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        EXPECT_TRUE(s.setTotalHeight(k % 2 ? 3.0f : 2.9f));
        stair->applySetting(s);
        stairs.push_back(stair);
    }
    for (int round = 0; round < 2; ++round)
        for (const auto& stair : stairs)
            for (subStairStair* f : stair->collectFlights(false)) {
                f->markRenderDataDirty();
                f->regenerate();
            }
    subStairStair::keepFlightSolids(true);
    return flightBytes(stairs);
}

}  // namespace

TEST(FlightKeptSolidThreads, TwoThreadsRegenerateFlightsAtOnce)
{
    const std::string alone = regenerateStairs(false);
    std::string first, second;
    std::thread a([&] { first = regenerateStairs(true); });
    std::thread b([&] { second = regenerateStairs(true); });
    a.join();
    b.join();
    EXPECT_TRUE(first == alone);
    EXPECT_TRUE(second == alone);
}
