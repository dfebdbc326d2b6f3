// Regenerating every wall of a seeded 30-storey tower (900 walls, every generation step raised
// and every device on) through the post-load wall wave on the worker pool, against the same
// walls regenerated one after the other on one thread. Both runs must generate the same devices,
// holes and key holes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "app/ObjectMakers.h"
#include "model/ObjectManagerServices.h"
#include "model/PostLoad.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

constexpr int kStoreys = 30, kWallsPerStorey = 30;

// Seeds its own generator with a fixed number, so every call draws the same numbers in the same
// order and returns separate but equal walls. The comparison in BM_TowerWallsOnWorkers rests on
// this: a draw that depended on anything outside the function could make its two sets differ.
std::vector<std::shared_ptr<Wall_prefab3D>> tower()
{
    // The comma expression in a static's initialiser registers the makers on the first call only,
    // although the benchmarks call tower() several times.
    static const bool registered = (registerObjectMakers(), true);
    (void)registered;
    std::mt19937 random(35);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < kStoreys * kWallsPerStorey; ++i) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {3.0f + 4.0f * unit(random), 2.9f, 0.2f};
        subwall_mainSetting& m = *wall->mainSetting;
        m.createLinkBolt_left = m.createLinkBolt_right = 1;
        m.createKeyHole_left = m.createKeyHole_right = m.createKeyHole_Top = 1;
        m.createSideKeyHole_OnlyInBeamHeight = 0;
        // The product is cut to 0 or 1, so a draw of 0.3 gives a count of 2 and a draw of 0.7
        // gives 3.
        m.hoistingCount = 2 + int(unit(random) * 2.0f);
        const int openings = int(unit(random) * 3.0f);
        for (int k = 0; k < openings; ++k) {
            const float x0 = 0.6f + float(k) * 2.2f;
            // The opening at k = 1 runs from 2.8 m to 3.8 m, so it is added only to walls longer
            // than 4.4 m; shorter walls keep the first one at most.
            if (x0 + 1.0f < wall->size.x - 0.6f)
                wall->addOpening(wall->clampOpening({x0, 2.1f, x0 + 1.0f, k == 0 ? 0.02f : 0.9f, 0}, -1));
        }
        wall->layoutSegments(true);
        wall->rectList = {Wall_prefab3D::Rect(0.2f, 2.0f, 0.8f, 0.4f)};
        walls.push_back(wall);
    }
    return walls;
}

// Called before every regeneration, inside the timed loops too, so that each round asks both ways
// of working for the same steps.
void raiseAll(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
{
    for (const auto& wall : walls)
        for (auto& flag : wall->regenFlags)
            flag = 1;
}

// What the generation steps made, by wall: every live bar of the step groups (offset, radius,
// vertices) and every key hole (position and size), as text.
std::string generated(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
{
    std::string out;
    char buffer[96];
    // %a writes a float exactly, in hexadecimal, so walls that differ in the last bit of one
    // coordinate give different text; a rounded decimal could hide that.
    const auto put = [&](float a, float b, float c) {
        std::snprintf(buffer, sizeof buffer, "%a %a %a;", double(a), double(b), double(c));
        out += buffer;
    };
    for (const auto& wall : walls) {
        for (RebarBatch* group : {wall->barGroupA, wall->barGroupPE, wall->barGroupB, wall->barGroupC,
                                  wall->barGroupD, wall->barGroupE})
            if (group)
                for (const auto& bar : group->copyRebarList(true)) {
                    put(bar->offset.x, bar->offset.y, bar->offset.z);
                    put(bar->radius, float(bar->shape.lines.size()), 0);
                    for (const auto& line : bar->shape.lines)
                        for (const auto& v : line.vertices)
                            put(v.x, v.y, v.z);
                }
        if (wall->itemMeshD)
            for (const auto& item : wall->itemMeshD->items)
                if (auto* hole = dynamic_cast<WallBuildIn_KeyHole*>(item.get())) {
                    put(hole->position.x, hole->position.y, float(hole->orientation));
                    put(hole->size.x, hole->size.y, hole->size.z);
                }
        // The mark closes a wall even if it made nothing, so a bar that ends up in the
        // neighbouring wall still changes the text.
        out += "|";
    }
    return out;
}

ThreadPool& pool()
{
    static ThreadPool workers(8);
    return workers;
}

void BM_TowerWallsOnWorkers(benchmark::State& state)
{
    // Called for its effect alone: the pool of eight is built before the clock starts and, being
    // static, serves later calls as well.
    pool();
    ObjectManagerServices services;
    const auto walls = tower();
    const auto alone = tower();
    raiseAll(alone);
    for (const auto& wall : alone)
        wall->regenerate();
    RegenerationLists lists;
    lists.walls.assign(walls.begin(), walls.end());
    raiseAll(walls);
    // This untimed run is the one checked against the single thread, and it also means the walls
    // have been generated once when the timing starts.
    runRegenerationWaves(lists, services);
    if (generated(walls) != generated(alone)) {
        state.SkipWithError("walls regenerated on the workers differ from those regenerated on one thread");
        return;
    }
    for (auto _ : state) {
        raiseAll(walls);
        runRegenerationWaves(lists, services);
    }
    state.counters["walls"] = double(walls.size());
}

void BM_TowerWallsOneThread(benchmark::State& state)
{
    const auto walls = tower();
    for (auto _ : state) {
        raiseAll(walls);
        for (const auto& wall : walls)
            wall->regenerate();
    }
    state.counters["walls"] = double(walls.size());
}

}  // namespace

// Real time is what counts here: by default the library goes by the CPU time of the main thread,
// which leaves out work done on the pool's threads.
BENCHMARK(BM_TowerWallsOnWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TowerWallsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
