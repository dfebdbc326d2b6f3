// The Shanghai take-off's test of 2D walls against the recognised walls and columns of their
// floor, on 3,000 2D walls and 300 recognised members a floor: the grid of outline boxes against
// the literal double loop over every outline. Both count the same walls inside and sum the same
// lengths (checked before the runs).
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace {

using namespace zel;

// The defaulted comparison is exact, with no tolerance on length. It holds because both tests
// visit the walls in the same order and add the same terms, 0.0 for a wall outside, so rounding is
// the same too. Summing in another order could break it.
struct Sums {
    int inside = 0;
    double length = 0;
    bool operator==(const Sums&) const = default;
};

// Works in plan, so z becomes the second coordinate: a line from (10, 0, 5) to (13, 0, 5) gives
// (11.5, 5). The outline must hold a first line with at least two vertices, since neither is
// checked.
VORN::Vector2 firstMidpoint(Wall2D& w)
{
    const auto& v = w.outline->lines[0].vertices;
    return VORN::Vector2((v[0].x + v[1].x) * 0.5f, (v[0].z + v[1].z) * 0.5f);
}

Sums literalTest(FloorLayer& floor)
{
    Sums s;
    for (Wall2D* w : floor.childrenOfType<Wall2D>()) {
        const VORN::Vector2 mid = firstMidpoint(*w);
        bool inside = false;
        // One hit in one kind is enough, so the order of the kinds doesn't change the result.
        // After a hit the loops still run to the end, but !inside skips the polygon test.
        for (int32_t kind : {2, 8, 1})
            for (const auto& r : floor.search->results[kind])
                if (!inside && !r->hidden && pointInPolygon2D(mid, r->outline(), 1) >= 0)
                    inside = true;
        s.inside += inside;
        s.length += inside ? w->outline->lines[0].getLength() : 0.0;
    }
    return s;
}

Sums indexedTest(FloorLayer& floor)
{
    Sums s;
    // Built anew on each call, so the benchmark's time covers building the index as well as the
    // 3,000 lookups.
    const RecognisedMemberIndex index(floor);
    for (Wall2D* w : floor.childrenOfType<Wall2D>()) {
        const VORN::Vector2 mid = firstMidpoint(*w);
        const bool inside = index.contains(mid.x, mid.y);
        s.inside += inside;
        s.length += inside ? w->outline->lines[0].getLength() : 0.0;
    }
    return s;
}

struct Floor {
    ObjectManager manager;
    FloorLayer* floor = nullptr;

    Floor()
    {
        // The fixed seed gives the same floor on every run. Coordinates are drawn in steps of 0.1
        // from 0 to 199.9.
        std::mt19937 rng(3000);
        floor = manager.currentBuilding().addFloor(1).get();
        for (int i = 0; i < 300; ++i) {
            // i = 0, 3, 6 and so on give 100 members of kind 1, 0.6 square; the other 200 are of
            // kind 2, 4.0 by 0.25.
            auto r = floor->search->createResult(i % 3 == 0 ? 1 : 2);
            const float x = float(rng() % 2000) / 10.0f, z = float(rng() % 2000) / 10.0f;
            const float w = i % 3 == 0 ? 0.6f : 4.0f, d = i % 3 == 0 ? 0.6f : 0.25f;
            for (auto [dx, dz] : {std::pair{0.f, 0.f}, {w, 0.f}, {w, d}, {0.f, d}})
                r->recognisedOutline.push_back({x + dx, 0, z + dz});
        }
        for (int i = 0; i < 3000; ++i) {
            auto w = makeObject<Wall2D>();
            floor->addChild(w);
            w->outline = std::make_shared<MultiLine>();
            const float x = float(rng() % 2000) / 10.0f, z = float(rng() % 2000) / 10.0f;
            w->outline->addPoint({x, 0, z});
            w->outline->addPoint({x + 3, 0, z});
            w->outline->closeCurrentLine(false);
        }
        if (!(literalTest(*floor) == indexedTest(*floor)))
            throw std::runtime_error("the wall tests disagree");
    }
};

Floor& fixture()
{
    static Floor f;
    return f;
}

void BM_WallTestWithBoxGrid(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(indexedTest(*fixture().floor));
}
BENCHMARK(BM_WallTestWithBoxGrid)->Unit(benchmark::kMillisecond);

void BM_WallTestLiteralLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(literalTest(*fixture().floor));
}
BENCHMARK(BM_WallTestLiteralLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
