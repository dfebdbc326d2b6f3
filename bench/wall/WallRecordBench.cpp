// Loading and saving the prefabricated walls of a seeded synthetic 30-storey tower (900 walls,
// laid out around their openings, each with 600 added bars), against a pass that only decodes
// the varints of the same bytes without making anything.
#include <benchmark/benchmark.h>

#include <random>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "runtime/AllocatorTuning.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// The program's allocator settings (src/app/main.cpp): records of more than 128 KiB and the bars
// they make come from the heap rather than from mappings faulted in anew on every pass.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kStoreys = 30, kWallsPerStorey = 30, kBarsPerWall = 600;

// The generator comes in by reference so that each wall goes on from where the last one stopped;
// with a copy, all 900 walls would be the same.
std::shared_ptr<Wall_prefab3D> towerWall(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f + 4.0f * unit(random), 2.9f, 0.2f};
    const int openings = int(unit(random) * 3.0f);
    for (int i = 0; i < openings; ++i) {
        const float x0 = 0.6f + float(i) * 2.2f;
        const Wall_prefab3D::Opening o = wall->clampOpening({x0, 2.1f, x0 + 0.9f, unit(random) < 0.5f ? 0.02f : 0.9f, 0}, -1);
        // The second opening asks for 2.8 m to 3.7 m, while a wall may be as short as 3 m; an
        // opening that clampOpening leaves no wider than 1 mm is not added.
        if (o.end - o.start > 0.001f)
            wall->addOpening(o);
    }
    wall->layoutSegments(true);
    RebarBatch* groups[] = {wall->prepareBarGroup(wall->barGroupCV), wall->prepareBarGroup(wall->barGroupCH),
                            wall->prepareBarGroup(wall->barGroupCS)};
    for (int b = 0; b < kBarsPerWall; ++b) {
        auto bar = groups[b % 3]->addRebar(1);
        const float x = unit(random) * wall->size.x;
        bar->editShape().addPoint({x, 0.05f, 0.05f});
        bar->editShape().addPoint({x, 2.8f, 0.05f});
        // The third point turns the bar into an L, 2.75 m up and 0.1 m along the wall, so the
        // records carry bent shapes.
        bar->editShape().addPoint({x + 0.1f, 2.8f, 0.05f});
        // b % 3 also picks the group, so the bars added to one group share a radius: 4 mm in
        // barGroupCV, 6 mm in barGroupCH and 8 mm in barGroupCS.
        bar->assignRadius(0.004f + 0.002f * float(b % 3));
        bar->assignOffset({0.0f, 0.0f, unit(random) * 0.01f});
    }
    wall->buildIns = {std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(1.0f, 1.2f), 1, "86"),
                      makeWallBuildInHandHole(1)};
    wall->spanListA = {{0.1f, 0.5f}};
    return wall;
}

// records[i] holds the saved form of walls[i], and bytes is the total length of the records, the
// base of the throughput figures below.
struct Tower {
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<std::string> records;
    size_t bytes = 0;
};

const Tower& tower()
{
    static const Tower t = [] {
        registerObjectMakers();
        Tower out;
        std::mt19937 random(2026);
        for (int i = 0; i < kStoreys * kWallsPerStorey; ++i) {
            out.walls.push_back(towerWall(random));
            ArchiveWriter w;
            out.walls.back()->save(w);
            // The size is read before takeBytes, so the sum does not depend on what the writer
            // still holds afterwards.
            out.bytes += w.size();
            out.records.push_back(w.takeBytes());
        }
        return out;
    }();
    return t;
}

void BM_WallRecordsDecodeOnly(benchmark::State& state)
{
    const Tower& t = tower();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& record : t.records) {
            Loader l(record);
            int64_t v = 0;
            // Reads the record as one run of varints, whatever its fields are, until readVarint
            // returns false. The sum means nothing in itself; it gives the decoding a result that
            // must be kept.
            while (l.readVarint(v))
                sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes));
    state.counters["MB"] = double(t.bytes) / 1e6;
}

void BM_WallRecordsLoad(benchmark::State& state)
{
    const Tower& t = tower();
    for (auto _ : state) {
        for (const std::string& record : t.records) {
            // A new wall for each record puts the making of the object into the figure, which the
            // decode-only pass leaves out.
            auto wall = makeObject<Wall_prefab3D>();
            Loader l(record);
            if (!wall->load(l, kArchiveVersion))
                state.SkipWithError("a wall did not load");
            benchmark::DoNotOptimize(wall.get());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes));
}

void BM_WallRecordsSave(benchmark::State& state)
{
    const Tower& t = tower();
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& wall : t.walls) {
            // Each wall gets its own writer, as in tower(), so setting one up is timed with the
            // saving.
            ArchiveWriter w;
            wall->save(w);
            total += w.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes));
}

}  // namespace

BENCHMARK(BM_WallRecordsDecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallRecordsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallRecordsSave)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
