// The slab-region command's search of every bay inside a rectangle ("ra") over a 30 x 18 m floor:
// 0.3 m beams on a 2 m grid between 0.5 m columns (135 bays, 1,816 member edges) and the 0.2 m
// seed grid of the rectangle (13,500 seeds). Baseline: CGAL's aggregated insertion of the same
// merged and lengthened segments into an exact arrangement, then its batched point location of
// the seeds, with no face read back. Goal: the search within 1.5 times the baseline and 300 ms.
#include <benchmark/benchmark.h>

#include <CGAL/Arr_batched_point_location.h>
#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "commands/Command_DrawPlate.h"
#include "commands/Command_SearchBoundery.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;

// Compares the command's bay search with a plain CGAL arrangement on one shared floor. The floor's
// constructor lays out column and beam outlines, makes the seeds, and derives from the recorded
// outlines the merged and lengthened segments for the baseline. The search is handed the seeds
// alone, while the baseline builds a new arrangement from the stored segments in each pass and
// locates the same seeds in it. The static floor is first reached before the timed loops, so its
// construction is not measured.
constexpr float kWidth = 30.0f, kDepth = 18.0f, kGrid = 2.0f, kBeam = 0.3f, kColumn = 0.5f;

// The corners run round the rectangle and the first is not repeated; the edge loop in Floor closes
// the outline by wrapping its index.
std::vector<VORN::Vector3> box(float x0, float z0, float x1, float z1)
{
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
}

struct Floor {
    Floor()
    {
        objects.workPhase = [] { return 1; };  // records only: the search reads their outlines
        floor = objects.currentBuilding().addFloor(1);
        floor->displayFlags |= zel::BaseObject::kVisible | zel::BaseObject::kDrawable;
        const int nx = int(kWidth / kGrid), nz = int(kDepth / kGrid);
        const float c = kColumn / 2, b = kBeam / 2;
        auto add = [&](int kind, const std::vector<VORN::Vector3>& outline) {
            zel::UndoBase* group = nullptr;
            floor->addReferenceLines(outline, kind, false, group);
        };
        // Both ends are included: nx = 15 and nz = 9 give 16 x 10 = 160 columns, 150 beams along x
        // and 144 along z, so 454 outlines of four edges, or 1,816. The two tests below stop a
        // beam from running past the last column.
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= nz; ++j) {
                const float x = i * kGrid, z = j * kGrid;
                add(1, box(x - c, z - c, x + c, z + c));
                if (i < nx)
                    add(3, box(x + c, z - b, x + kGrid - c, z + b));
                if (j < nz)
                    add(3, box(x - b, z + c, x + b, z + kGrid - c));
            }
        undo.clear();
        seeds = zel::Command_DrawPlate::rectangleSeeds(box(0, 0, kWidth, kDepth));
        // The segments the search puts into its arrangement.
        zel::SegmentProcessor processor;
        for (const auto& [kind, list] : floor->search->results)
            for (const auto& record : list) {
                const auto& outline = record->outline();
                const size_t n = outline.size();
                for (size_t i = 0; i < n; ++i) {
                    // At i = 0 the index is n - 1, so the first segment is the closing edge;
                    // adding n first keeps the unsigned value from wrapping below zero.
                    const auto& a = outline[(i + n - 1) % n];
                    const auto& p = outline[i];
                    processor.addSegment(a.x, a.z, p.x, p.z, 0);
                    ++edges;
                }
            }
        // A beam's end edge lies on the face of the column it meets, so the raw edges overlap
        // there; merging comes before the lengthening, which works on whole lines.
        processor.mergeCollinearSegments(0.008726535, 0.001);
        for (const zel::SegmentProcessor::Segment* line : processor.mergedLines) {
            // Both ends move out by 0.02 along the line's direction. A beam side that stops on a
            // column face at x = 0.25 then reaches 0.23 and crosses it, so a small rounding gap
            // cannot leave a bay open in the exact arrangement.
            const double ux = line->dirX * 0.02, uy = line->dirY * 0.02;
            segments.push_back({{line->x0 - ux, line->y0 - uy}, {line->x1 + ux, line->y1 + uy}});
        }
    }
    zel::ObjectManager objects;
    zel::UndoStack undo;
    std::shared_ptr<zel::FloorLayer> floor;
    std::vector<VORN::Vector2> seeds;
    std::vector<std::pair<std::array<double, 2>, std::array<double, 2>>> segments;
    size_t edges = 0;
};

Floor& sharedFloor()
{
    static Floor floor;
    return floor;
}

void BM_RectangleSearch(benchmark::State& state)
{
    Floor& f = sharedFloor();
    zel::Command_SearchBoundery search;
    for (auto _ : state) {
        search.searchBoundaries(f.seeds);
        benchmark::DoNotOptimize(search.boundaries.data());
    }
    state.counters["bays"] = double(search.boundaries.size());
    state.counters["seeds"] = double(f.seeds.size());
    state.counters["edges"] = double(f.edges);
}
BENCHMARK(BM_RectangleSearch)->Unit(benchmark::kMillisecond);

void BM_CgalInsertAndBatchedLocation(benchmark::State& state)
{
    Floor& f = sharedFloor();
    std::vector<Kernel::Point_2> points;
    for (const auto& s : f.seeds)
        points.emplace_back(s.x, s.y);
    size_t bounded = 0;
    for (auto _ : state) {
        std::vector<Traits::X_monotone_curve_2> curves;
        curves.reserve(f.segments.size());
        for (const auto& s : f.segments)
            curves.emplace_back(Kernel::Point_2(s.first[0], s.first[1]), Kernel::Point_2(s.second[0], s.second[1]));
        Arrangement arrangement;
        CGAL::insert(arrangement, curves.begin(), curves.end());
        using Result = CGAL::Arr_point_location_result<Arrangement>;
        std::vector<std::pair<Kernel::Point_2, Result::Type>> located;
        CGAL::locate(arrangement, points.begin(), points.end(), std::back_inserter(located));
        bounded = 0;
        // A seed on an edge or vertex yields no face handle and is not counted, nor is one in the
        // unbounded face. Seeds within a column or beam outline lie in bounded faces too and do
        // count.
        for (const auto& [point, where] : located)
            if (const auto* face = boost::get<Arrangement::Face_const_handle>(&where))
                bounded += (*face)->is_unbounded() ? 0 : 1;
        benchmark::DoNotOptimize(bounded);
    }
    state.counters["seeds in bays"] = double(bounded);
}
BENCHMARK(BM_CgalInsertAndBatchedLocation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
