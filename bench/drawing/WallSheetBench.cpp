// Wall sheet groundwork: the parts that 15 section lines of a seeded wall cut, with the bar box of
// each cut, against boxing every part's bars anew for every cut (the literal reading); and the
// embedded-part inventory of the wall against one plain pass over its parts' bars and plates.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "drawing/EmbeddedPartEntry.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"

using namespace zel;

namespace {

// A 9 m wall with three windows at seeded places, regenerated, statistics collected.
std::shared_ptr<Wall_prefab3D> seededWall()
{
    std::mt19937 random(93);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {9, 2.9f, 0.2f};
    float x = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float width = 0.8f + float(random() % 5) * 0.1f;
        wall->addOpening(wall->clampOpening({x, 2.0f, x + width, 0.9f, 0}, -1));
        x += width + 1.6f;
    }
    wall->layoutSegments(true);
    wall->regenerate();
    wall->collectRebarStatistics(false);
    return wall;
}

struct Cut {
    VORN::Vector2 start, end;
    bool horizontal;
};

std::vector<Cut> fifteenCuts()
{
    std::vector<Cut> cuts;
    for (int i = 0; i < 8; ++i) {
        const float y = 0.1f + 0.35f * float(i);
        cuts.push_back({{-1, y}, {10, y}, true});
    }
    for (int i = 0; i < 7; ++i) {
        const float x = 0.3f + 1.25f * float(i);
        cuts.push_back({{x, -1}, {x, 4}, false});
    }
    return cuts;
}

std::vector<subwall_base*> allParts(const Wall_prefab3D& wall)
{
    std::vector<subwall_base*> out;
    if (wall.beamPart)
        out.push_back(wall.beamPart);
    for (const auto& segment : wall.segments) {
        for (subwall_base* part : segment->parts)
            out.push_back(part);
        for (const auto& [a, b] : segment->sidePlates)
            for (subwall_base* p : {a, b})
                if (p)
                    out.push_back(p);
    }
    return out;
}

void BM_PartsAtCut(benchmark::State& state)
{
    auto wall = seededWall();
    const auto cuts = fifteenCuts();
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Cut& c : cuts) {
            const auto parts = wall->partsAtCut(c.start, c.end, c.horizontal);
            benchmark::DoNotOptimize(wall->partsRebarBox(parts, false));
            found += parts.size();
        }
    }
    state.counters["parts"] = double(found);
}
BENCHMARK(BM_PartsAtCut)->Unit(benchmark::kMicrosecond);

// The literal reading: every part's bars boxed anew for every cut, then the rectangle or bar-box
// test, then the box of the cut parts.
void BM_PartsAtCutLiteralBaseline(benchmark::State& state)
{
    auto wall = seededWall();
    wall->statistics.partBarBoxes.clear();  // no boxes kept from the statistics step
    const auto cuts = fifteenCuts();
    const auto parts = allParts(*wall);
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Cut& c : cuts) {
            std::vector<subwall_base*> cut;
            for (subwall_base* part : parts) {
                const Wall_prefab3D::RebarBox bars = wall->partsRebarBox({part}, false);
                const VORN::Vector3 p = part->getPosition();
                const double l = p.x, b = p.y, r = p.x + part->size.x, t = p.y + part->size.y;
                const auto crosses = [&](double L, double T, double R, double B) {
                    return c.horizontal ? R > c.start.x + 0.001 && c.end.x - 0.001 > L && B < c.start.y && c.start.y < T
                                        : T > c.start.y + 0.001 && c.end.y - 0.001 > B && L < c.start.x && c.start.x < R;
                };
                if (crosses(l, t, r, b) ||
                    (!bars.isEmpty() && crosses(bars.min.x, bars.max.y, bars.max.x, bars.min.y)))
                    cut.push_back(part);
            }
            benchmark::DoNotOptimize(wall->partsRebarBox(cut, false));
            found += cut.size();
        }
    }
    state.counters["parts"] = double(found);
}
BENCHMARK(BM_PartsAtCutLiteralBaseline)->Unit(benchmark::kMicrosecond);

void BM_EmbeddedPartList(benchmark::State& state)
{
    auto wall = seededWall();
    for (auto _ : state)
        benchmark::DoNotOptimize(wall->collectEmbeddedPartList());
}
BENCHMARK(BM_EmbeddedPartList)->Unit(benchmark::kMicrosecond);

// One plain pass: every bar of every wall group and every sleeve plate of the parts, copied once.
void BM_EmbeddedPartPlainPassBaseline(benchmark::State& state)
{
    auto wall = seededWall();
    for (auto _ : state) {
        size_t n = 0;
        for (RebarBatch* g : {wall->barGroupA, wall->barGroupPE, wall->barGroupB, wall->barGroupC, wall->barGroupD})
            if (g)
                n += g->copyRebarList(true).size();
        for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
            for (subwall_base* part : wall->subWallsOfKind(kind))
                for (int slot : {2, 5, 6})
                    if (RebarBatch* g = barGroupInSlot(*part, slot))
                        n += g->collectAnchorPlates().size();
        n += wall->buildIns.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_EmbeddedPartPlainPassBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
