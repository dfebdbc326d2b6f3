// The identity records of the walls of a seeded synthetic 30-storey tower (900 walls of 600
// bars each), against copying the bars' offsets and lengths once.
#include <benchmark/benchmark.h>

#include <random>

#include "app/ObjectMakers.h"
#include "catalogue/ComponentNumbering.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

constexpr int kWalls = 900, kBarsPerWall = 600;

// Built on the first call and shared by both benchmarks, which fetch it ahead of their loops so
// that making the 540,000 bars is not timed.
const std::vector<std::shared_ptr<Wall_prefab3D>>& tower()
{
    static const std::vector<std::shared_ptr<Wall_prefab3D>> walls = [] {
        registerObjectMakers();
        std::vector<std::shared_ptr<Wall_prefab3D>> out;
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kWalls; ++i) {
            auto wall = makeObject<Wall_prefab3D>();
            wall->size = {3.0f + 4.0f * unit(random), 2.9f, 0.2f};
            wall->layoutSegments(true);
            RebarBatch* groups[] = {wall->prepareBarGroup(wall->barGroupCV), wall->prepareBarGroup(wall->barGroupCH),
                                    wall->prepareBarGroup(wall->barGroupCS)};
            for (int b = 0; b < kBarsPerWall; ++b) {
                // The bars go round the three groups in turn, 200 to each.
                auto bar = groups[b % 3]->addRebar(1);
                const float x = unit(random) * wall->size.x;
                bar->editShape().addPoint({x, 0.05f, 0.05f});
                // With the point before it this makes a straight upright bar 2.75 m long, standing
                // at a random place along the wall.
                bar->editShape().addPoint({x, 2.8f, 0.05f});
                bar->assignRadius(0.004f);
                bar->assignOffset({0.0f, 0.0f, unit(random) * 0.01f});
            }
            out.push_back(wall);
        }
        return out;
    }();
    return walls;
}

void BM_CopyBarOffsetsAndLengths(benchmark::State& state)
{
    const auto& walls = tower();
    for (auto _ : state) {
        // Starts empty in each round, so the baseline includes the growth of the vector as well as
        // the copying of four floats a bar.
        std::vector<float> values;
        for (const auto& wall : walls)
            for (const RebarBatch* group : {wall->barGroupCV, wall->barGroupCH, wall->barGroupCS})
                for (const auto& bar : group->copyRebarList(false)) {
                    // front() and back() need a bar with at least one line and one vertex, which
                    // the two points given to each bar in tower() provide. The distance between
                    // the ends equals the bar's length only because these bars are straight.
                    const auto& v = bar->shape.lines.front().vertices;
                    values.push_back(bar->offset.x);
                    values.push_back(bar->offset.y);
                    values.push_back(bar->offset.z);
                    values.push_back((v.back().position() - v.front().position()).length());
                }
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_WallIdentityRecords(benchmark::State& state)
{
    const auto& walls = tower();
    // makeIdData runs once per wall, 900 times a round, and no record is kept for the next round.
    for (auto _ : state)
        for (const auto& wall : walls)
            benchmark::DoNotOptimize(wall->makeIdData());
}

}  // namespace

BENCHMARK(BM_CopyBarOffsetsAndLengths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallIdentityRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
