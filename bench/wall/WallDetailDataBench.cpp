// The detail data of 900 prefabricated walls (6 m by 2.9 m, one opening each at one of 30 places,
// windows and doors): the statistics step of every wall (boxes, class codes written into the bars,
// identical bar lines grouped into rows, bar marks, equal-part marks, height and run lines, the
// combined mesh) against grouping the same walls' bar lines alone, their bars collected before the
// clock starts. Goal: within 3 times the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"

namespace {

using zel::Wall_prefab3D;

const std::vector<std::shared_ptr<Wall_prefab3D>>& walls()
{
    static const std::vector<std::shared_ptr<Wall_prefab3D>> list = [] {
        std::vector<std::shared_ptr<Wall_prefab3D>> out;
        for (int i = 0; i < 900; ++i) {
            auto wall = zel::makeObject<Wall_prefab3D>();
            wall->size = {6, 2.9f, 0.2f};
            const float x0 = 1.2f + 0.1f * float(i % 30);
            const bool door = i % 3 == 0;
            wall->addOpening(wall->clampOpening({x0, 2.2f, x0 + 1.0f, door ? 0.02f : 0.9f, 0}, -1));
            wall->layoutSegments(true);
            wall->regenerate();
            out.push_back(std::move(wall));
        }
        return out;
    }();
    return list;
}

// The bars the statistics step groups: the classified groups of the carrier parts and the wall's own.
std::vector<std::shared_ptr<zel::RebarData>> groupedBars(const Wall_prefab3D& wall)
{
    std::vector<std::shared_ptr<zel::RebarData>> bars;
    const auto classes = wall.classifyRebarBatches(wall.barCarrierParts());
    for (const auto& [code, groups] : classes)
        for (const auto& group : groups)
            for (auto& bar : group->copyRebarList(true))
                bars.push_back(std::move(bar));
    for (zel::RebarBatch* own : {wall.barGroupCH, wall.barGroupCV, wall.barGroupCS, wall.barGroupE, wall.barGroupF})
        if (own)
            for (auto& bar : own->copyRebarList(true))
                bars.push_back(std::move(bar));
    return bars;
}

void BM_Direct_BarLineGrouping(benchmark::State& state)
{
    std::vector<std::vector<std::shared_ptr<zel::RebarData>>> bars;
    for (const auto& wall : walls())
        bars.push_back(groupedBars(*wall));
    size_t groups = 0;
    for (auto _ : state) {
        groups = 0;
        for (const auto& list : bars)
            groups += zel::collectRebarLineIndexGroups(list, nullptr, false, 0).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["walls"] = double(bars.size());
    state.counters["rows"] = double(groups);
}

void BM_Wall_CollectRebarStatistics(benchmark::State& state)
{
    const auto& list = walls();
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const auto& wall : list) {
            wall->collectRebarStatistics(false);
            rows += wall->statistics.barRows.size();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["walls"] = double(list.size());
    state.counters["rows"] = double(rows);
}

}  // namespace

BENCHMARK(BM_Direct_BarLineGrouping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wall_CollectRebarStatistics)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
