// The Zhejiang and Ningbo calculators' ratios and the Shanghai calculator's take-off over a 30-floor building (per floor 40 columns, 40 cast walls,
// 60 beams, 40 slab areas with kitchens and bathrooms among them, and 600 2D walls of all kinds)
// against one pass that only sums the outline areas of every recognised result and the lengths
// of every 2D wall: each calculator should stay within a few such passes.
#include <benchmark/benchmark.h>

#include <random>

#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "dialogs/GUI_PlaneDesign_ZJ.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace {

using namespace zel;

struct Tower {
    ObjectManager manager;

    Tower()
    {
        std::mt19937 rng(84);
        auto box = [&](FloorLayer& floor, int32_t kind, float w, float d, int32_t subKind) {
            auto r = floor.search->createResult(kind);
            const float x = float(rng() % 100), z = float(rng() % 100);
            for (auto [dx, dz] : {std::pair{0.f, 0.f}, {w, 0.f}, {w, d}, {0.f, d}})
                r->recognisedOutline.push_back({x + dx, 0, z + dz});
            r->prefab = rng() % 2 == 0;
            r->subKind = subKind;
        };
        for (int f = 0; f < 30; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            for (int i = 0; i < 40; ++i) {
                box(*floor, 1, 0.6f, 0.6f, 0);
                box(*floor, 2, 4.0f, 0.25f, 0);
                box(*floor, 4, 6.0f, 4.0f, int32_t(i % 8));
            }
            for (int i = 0; i < 60; ++i)
                box(*floor, 3, 6.0f, 0.3f, 0);
            for (int i = 0; i < 600; ++i) {
                auto w = makeObject<Wall2D>();
                floor->addChild(w);
                w->outline = std::make_shared<MultiLine>();
                const float x = float(rng() % 1000) / 10.0f, z = float(rng() % 1000) / 10.0f;
                w->outline->addPoint({x, 0, z});
                w->outline->addPoint({x + 3, 0, z});
                w->outline->closeCurrentLine(false);
                w->thickness = 0.2f;
                w->wallKind = int32_t(rng() % 4);
                w->layerColours = rng() % 4 != 0 ? 1 : 0;
                w->enclosureFinishType() = int32_t(rng() % 4);
                w->partitionFinishType() = int32_t(rng() % 3);
            }
        }
    }
};

Tower& tower()
{
    static Tower t;
    return t;
}

// The baseline: one walk over everything the calculator reads, summing plain measures.
float outlinePass(BuildingRecord& building)
{
    float sum = 0;
    for (const auto& f : building.floors) {
        auto& floor = static_cast<FloorLayer&>(*f);
        for (auto& [kind, list] : floor.search->results)
            for (const auto& r : list)
                sum += r->outlineShape().getArea(false, false);
        for (Wall2D* w : floor.childrenOfType<Wall2D>())
            for (SingleLine& line : w->outline->lines)
                sum += line.getLength();
    }
    return sum;
}

void BM_ZhejiangRatios(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeZhejiangRatios(t.manager.currentBuilding()));
}
BENCHMARK(BM_ZhejiangRatios)->Unit(benchmark::kMillisecond);

// Every item of both Ningbo forms and every member kind ticked.
void BM_NingboRatios(benchmark::State& state)
{
    Tower& t = tower();
    NingboInputs in;
    in.coefficientA = 0.3142f;
    in.coefficientB = 0.25f;
    in.referenceArea = 30000;
    for (bool& k : in.kinds)
        k = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeNingboRatios(t.manager.currentBuilding(), in));
}
BENCHMARK(BM_NingboRatios)->Unit(benchmark::kMillisecond);

void BM_ShanghaiTakeOff(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(GUI_PlaneDesign_ShangHai::collectQuantities(t.manager.currentBuilding(), 0));
}
BENCHMARK(BM_ShanghaiTakeOff)->Unit(benchmark::kMillisecond);

void BM_OutlineAreaPass(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(outlinePass(t.manager.currentBuilding()));
}
BENCHMARK(BM_OutlineAreaPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
