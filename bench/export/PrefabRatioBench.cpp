// The vertical prefabricated-volume share of a 30-floor building (40 cast-wall results and 600
// 2D walls a floor): the measure, whose cast-wall test first looks at a per-floor box index,
// against the literal scan of every cast-wall outline for every wall. Both give the same text.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

#include "../support/ProgramPool.h"
#include "export/BuildingStatistics.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace {

using namespace zel;

// The measure as written: every visible cast-wall outline tested for every wall.
RatioResult literalVerticalRatio(BuildingRecord& building, float f1, float f2, float f3)
{
    // The full storey height H multiplies the outline areas in results[1]; Hb, the storey height
    // less the default beam height, multiplies those in results[2] and the 2D walls. The beam
    // height comes from the manager singleton, which Tower's own manager member is there to
    // provide.
    const float hB = ObjectManager::getSingleton().defaultBeamHeight;
    float numerator = 0;
    for (const auto& f : building.floors) {
        auto& floor = static_cast<FloorLayer&>(*f);
        const float H = floor.storeyHeight, Hb = H - hB;
        auto& results = floor.search->results;
        for (const auto& r : results[1])
            if (!r->hidden && r->getModel()->layerColours)
                numerator += r->outlineShape().getArea(false, false) * H;
        for (const auto& r : results[2])
            if (!r->hidden && r->getModel()->layerColours)
                numerator += r->outlineShape().getArea(false, false) * Hb;
        for (Wall2D* w : floor.childrenOfType<Wall2D>()) {
            // Besides dropping walls with a zero layerColours, this test guards the reads of v[0]
            // and v[1] below: a wall with no outline, no line or a single point adds nothing.
            if (!w->layerColours || !w->outline || w->outline->lines.empty() ||
                w->outline->lines[0].vertices.size() < 2)
                continue;
            const auto& v = w->outline->lines[0].vertices;
            // The midpoint of the first segment stands for the whole wall. A wall from x = 10 to
            // 13 at z = 5 is tested at (11.5, 5), whatever its ends touch.
            const VORN::Vector2 mid((v[0].x + v[1].x) * 0.5f, (v[0].z + v[1].z) * 0.5f);
            bool inside = false;
            // Hidden results cannot claim a wall, but layerColours is not consulted here, unlike
            // in the area sum above. The scan stops at the first hit, since one is enough to drop
            // the wall.
            for (const auto& r : results[2])
                if (!r->hidden && pointInPolygon2D(mid, r->outline(), 1) >= 0) {
                    inside = true;
                    break;
                }
            if (inside)
                continue;
            float L = 0;
            for (SingleLine& line : w->outline->lines)
                L += line.getLength();
            numerator += L * w->thickness * Hb;
        }
    }
    // Any zero factor makes the share 0 rather than a division by zero. The factors 2, 3 and 4
    // used below give 24.000 as the middle part of the text.
    const float denominator = f1 * f2 * f3;
    RatioResult out;
    out.ratio = denominator != 0 ? numerator / denominator : 0;
    out.text = formatFixed3(numerator) + "/" + formatFixed3(denominator) + "=" + formatFixed3(out.ratio);
    return out;
}

struct Tower {
    ObjectManager manager;

    Tower()
    {
        // The fixed seed gives the same building in every run, so timings can be compared. Adding
        // or reordering a draw below changes everything generated after it.
        std::mt19937 rng(30);
        for (int f = 0; f < 30; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            for (int i = 0; i < 40; ++i) {
                auto r = floor->search->createResult(2);
                const float x = float(rng() % 100), z = float(rng() % 100);
                // A strip of 4 by 0.25 along x with its corner on whole coordinates from 0 to 99.
                // Strips may overlap.
                for (auto [dx, dz] : {std::pair{0.f, 0.f}, {4.f, 0.f}, {4.f, 0.25f}, {0.f, 0.25f}})
                    r->recognisedOutline.push_back({x + dx, 0, z + dz});
                r->prefab = rng() % 2 == 0;
            }
            for (int i = 0; i < 600; ++i) {
                auto w = makeObject<Wall2D>();
                floor->addChild(w);
                w->outline = std::make_shared<MultiLine>();
                // Walls start on a 0.1 grid and run 3 along x: x = 12.3 gives a wall to 15.3 whose
                // midpoint, 13.8, is what the measure tests.
                const float x = float(rng() % 1000) / 10.0f, z = float(rng() % 1000) / 10.0f;
                w->outline->addPoint({x, 0, z});
                w->outline->addPoint({x + 3, 0, z});
                w->outline->closeCurrentLine(false);
                w->thickness = 0.2f;
                // About a quarter of the walls get 0 and are skipped by the measure.
                w->layerColours = rng() % 4 != 0 ? 1 : 0;
            }
        }
        // Both measures run once before anything is timed. The texts are compared, not the floats,
        // so differences that vanish at three decimals are accepted.
        const std::string a = verticalPrefabVolumeRatio(manager.currentBuilding(), 2, 3, 4).text;
        const std::string b = literalVerticalRatio(manager.currentBuilding(), 2, 3, 4).text;
        if (a != b)
            throw std::runtime_error("the measures disagree: " + a + " " + b);
    }
};

Tower& tower()
{
    // Built on the first call and then shared, so the repeated calls the benchmark library makes
    // to settle its iteration count do not build it again. Callers fetch it ahead of their timing
    // loop.
    static Tower t;
    return t;
}

void BM_VerticalRatioWithBoxIndex(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(verticalPrefabVolumeRatio(t.manager.currentBuilding(), 2, 3, 4));
}
BENCHMARK(BM_VerticalRatioWithBoxIndex)->Unit(benchmark::kMillisecond);

void BM_VerticalRatioLiteralScan(benchmark::State& state)
{
    // At most 30 x 600 x 40 = 720,000 point tests a pass; skipped walls and early hits lower that.
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(literalVerticalRatio(t.manager.currentBuilding(), 2, 3, 4));
}
BENCHMARK(BM_VerticalRatioLiteralScan)->Unit(benchmark::kMillisecond);

}  // namespace

// The share's loop runs on the program's worker pool, as in the program.
int main(int argc, char** argv)
{
    return benchsupport::runBenchmarksOnProgramPool(argc, argv);
}
