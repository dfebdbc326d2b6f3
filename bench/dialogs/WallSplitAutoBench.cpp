// The automatic split positions of one group of 300 centre lines: 20 walls along x, 12 m long,
// 1 m apart, abutted by 280 walls along y, 14 on each, plus the corners between them. Baseline:
// the junction nodes alone, registered with the linear node search of the plain description
// (every end looked up in every node so far), which the computation itself needs beside its
// setbacks, joints and divisions. Goal: the whole computation faster than that baseline and
// within 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/WallSplitGroup.h"
#include "dialogs/WallSplitParameters.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"

namespace {

using Line = zel::PairCenterLine_DoublePrecission;

struct SplitBenchPlan {
    std::vector<std::unique_ptr<Line>> owned;
    zel::GUI_WallSplit::WallGroup group;

    Line* add(double x, double y, double dx, double dy, double length)
    {
        auto l = std::make_unique<Line>();
        l->start = {x, y};
        l->setDirection({dx, dy});
        l->length = length;
        l->width = 0.2;
        group.lines->lines.push_back(l.get());
        owned.push_back(std::move(l));
        return owned.back().get();
    }
    SplitBenchPlan()
    {
        group.lines = std::make_shared<zel::LineNetwork>();
        std::vector<Line*> through;
        for (int row = 0; row < 20; ++row)
            through.push_back(add(0, row * 1.0, 1, 0, 12.0));
        for (int row = 0; row + 1 < 20; ++row)
            for (int k = 0; k < 14 + (row < 14 ? 1 : 0) && group.lines->lines.size() < 300; ++k) {
                Line* l = add(0.4 + k * 0.8, row * 1.0 + 0.95, 0, -1, 0.85);
                l->endJoin = through[size_t(row)];
                l->startJoin = through[size_t(row + 1)];
            }
    }
};

// The node registration of the plain description: a linear search of all nodes for every end.
size_t linearNodes(const std::vector<Line*>& lines)
{
    using Entry = std::pair<Line*, int>;
    std::vector<std::vector<Entry>> nodes;
    auto find = [&nodes](const Entry& e) {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (std::find(nodes[i].begin(), nodes[i].end(), e) != nodes[i].end())
                return int(i);
        return -1;
    };
    for (Line* line : lines)
        for (int code : {1, 2}) {
            const Entry own{line, code};
            if (find(own) < 0)
                nodes.push_back({own});
        }
    return nodes.size();
}

void BM_AutoSplit300Lines(benchmark::State& state)
{
    SplitBenchPlan plan;
    const zel::WallSplitParameters parameters;
    for (auto _ : state) {
        plan.group.computeAutoSplits(parameters);
        benchmark::DoNotOptimize(plan.group.splitMap.size());
    }
    state.counters["lines"] = double(plan.group.lines->lines.size());
}
BENCHMARK(BM_AutoSplit300Lines)->Unit(benchmark::kMicrosecond);

void BM_LinearNodeLookupBaseline(benchmark::State& state)
{
    SplitBenchPlan plan;
    for (auto _ : state)
        benchmark::DoNotOptimize(linearNodes(plan.group.lines->lines));
}
BENCHMARK(BM_LinearNodeLookupBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
