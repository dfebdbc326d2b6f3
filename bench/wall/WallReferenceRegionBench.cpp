// The region search of a wall's reference drawing on a 2,000-segment elevation: a 6 x 3 m wall
// drawn with 500 box outlines (4 segments each) inside its margin box. The search (segments and
// box into an exact arrangement, the sample points located, the face's loops read and cleaned)
// against CGAL's aggregated insertion of the same segments and box sides into an arrangement,
// with nothing located or read back. Goal: within 1.5 times the baseline.
#include <benchmark/benchmark.h>

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <vector>

#include "recognition/SegmentProcessor.h"
#include "wall/WallReferenceRegions.h"

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;
using zel::SegmentProcessor;

const VORN::Vector2 kBoxLow(-0.1f, -0.1f), kBoxHigh(6.1f, 3.1f);

// 25 x 20 boxes of 0.12 x 0.08 on a 0.24 x 0.15 grid.
std::vector<SegmentProcessor::PlanSegment> elevation()
{
    std::vector<SegmentProcessor::PlanSegment> out;
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 20; ++j) {
            const float x = 0.05f + 0.24f * float(i), y = 0.05f + 0.15f * float(j);
            const VORN::Vector2 a(x, y), b(x + 0.12f, y), c(x + 0.12f, y + 0.08f), d(x, y + 0.08f);
            out.push_back({a, b});
            out.push_back({b, c});
            out.push_back({c, d});
            out.push_back({d, a});
        }
    return out;
}

void BM_Direct_ArrangementInsertion(benchmark::State& state)
{
    const auto segments = elevation();
    for (auto _ : state) {
        std::vector<Traits::X_monotone_curve_2> curves;
        curves.reserve(segments.size() + 4);
        for (const auto& s : segments)
            curves.emplace_back(Kernel::Point_2(double(s.a.x), double(s.a.y)),
                                Kernel::Point_2(double(s.b.x), double(s.b.y)));
        const double x0 = kBoxLow.x, y0 = kBoxLow.y, x1 = kBoxHigh.x, y1 = kBoxHigh.y;
        curves.emplace_back(Kernel::Point_2(x0, y0), Kernel::Point_2(x1, y0));
        curves.emplace_back(Kernel::Point_2(x1, y0), Kernel::Point_2(x1, y1));
        curves.emplace_back(Kernel::Point_2(x1, y1), Kernel::Point_2(x0, y1));
        curves.emplace_back(Kernel::Point_2(x0, y1), Kernel::Point_2(x0, y0));
        Arrangement arrangement;
        CGAL::insert(arrangement, curves.begin(), curves.end());
        benchmark::DoNotOptimize(arrangement.number_of_faces());
    }
    state.counters["segments"] = double(segments.size());
}

void BM_Wrapper_ReferenceRegions(benchmark::State& state)
{
    const auto segments = elevation();
    size_t loops = 0;
    for (auto _ : state) {
        const auto regions = zel::referenceRegions(segments, kBoxLow, kBoxHigh);
        loops = regions.size();
        benchmark::DoNotOptimize(regions.data());
    }
    state.counters["segments"] = double(segments.size());
    state.counters["loops"] = double(loops);
}

}  // namespace

BENCHMARK(BM_Direct_ArrangementInsertion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrapper_ReferenceRegions)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
