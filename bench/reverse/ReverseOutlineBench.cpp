// The outline step of the drawing views (merge, lengthen, arrangement, probes, polygons) against
// the construction of the segment arrangement of the same merged lines alone, at about 40 and
// about 1,000 merged lines: a slab outline with rows of rectangular openings.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace {

// Draws a rectangular slab with a square grid of openings and lists its lines in a view. Both
// benchmarks start from such a drawing: one runs the whole outline step on a copy of the view, the
// other merges and lengthens the lines beforehand and times only their insertion into an
// arrangement. The view keeps plain pointers to the lines, so the drawing must outlive each view
// copied from it.
struct OutlineDrawing {
    std::vector<std::unique_ptr<zel::SingleLine>> lines;
    zel::SheetView view;

    explicit OutlineDrawing(int openingsPerSide)
    {
        const float W = 3.6f, H = 2.0f;
        add({{0, 0}, {W, 0}, {W, H}, {0, H}});
        // With 3 openings per side the spacing is 0.9 x 0.5 and an opening measures 0.36 x 0.2.
        // The first spans x from 0.72 to 1.08, clear of the slab edge and of its neighbours.
        const float cw = W / float(openingsPerSide + 1), ch = H / float(openingsPerSide + 1);
        for (int i = 1; i <= openingsPerSide; ++i)
            for (int j = 1; j <= openingsPerSide; ++j) {
                const float x = cw * float(i), z = ch * float(j), a = cw * 0.2f, b = ch * 0.2f;
                add({{x - a, z - b}, {x + a, z - b}, {x + a, z + b}, {x - a, z + b}});
            }
        view.rect = {0, H, W, 0};
        for (const auto& l : lines)
            view.outlineLines.push_back(l.get());
    }
    void add(std::vector<std::array<float, 2>> points)
    {
        auto l = std::make_unique<zel::SingleLine>();
        for (const auto& p : points)
            l->addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
        // Closing the line supplies the fourth side, so callers give four corners and do not
        // repeat the first.
        l->closed = true;
        lines.push_back(std::move(l));
    }
    // Computed, not measured: it counts four sides per line and so holds only while add() is given
    // rectangles.
    size_t mergedLines() const { return lines.size() * 4; }
};

// 1 x 4 + 3 x 3 x 4 = 40 lines; 1 x 4 + 16 x 16 x 4 = 1,028 lines (under the limit of 1,000
// merged lines the step allows: 15 x 15 openings give 904).
int openingsFor(int64_t arg) { return arg == 40 ? 3 : 15; }

void BM_OutlineStep(benchmark::State& state)
{
    OutlineDrawing d(openingsFor(state.range(0)));
    for (auto _ : state) {
        // A fresh copy per iteration, so that the outline found in one run is not already there in
        // the next.
        zel::SheetView v = d.view;
        zel::findViewOutline(zel::OutlineTolerances{}, v);
        if (!v.outline)
            state.SkipWithError("no outline");
        benchmark::DoNotOptimize(v.outline);
    }
    state.counters["lines"] = double(d.mergedLines());
}

void BM_ArrangementOnly(benchmark::State& state)
{
    OutlineDrawing d(openingsFor(state.range(0)));
    zel::SegmentProcessor processor;
    for (const zel::SingleLine* l : d.view.outlineLines)
        processor.addSingleLine(*l);
    processor.mergeCollinearSegments(0.008726535, 0.001);
    std::vector<zel::SegmentProcessor::PlanSegment> segments;
    for (const zel::SegmentProcessor::Segment* s : processor.mergedLines) {
        const VORN::Vector2 dir(float(s->dirX), float(s->dirY));
        // Lengthens both ends by 0.005 so that sides meeting at a corner cross instead of just
        // touching. A side from (0, 0) to (3.6, 0) with direction (1, 0) runs from -0.005 to
        // 3.605.
        segments.push_back({VORN::Vector2(float(s->x0), float(s->y0)) - dir * 0.005f,
                            VORN::Vector2(float(s->x1), float(s->y1)) + dir * 0.005f});
    }
    for (auto _ : state) {
        zel::cgal::SegmentArrangement arrangement;
        for (const auto& s : segments)
            arrangement.insertSegment({s.a.x, s.a.y}, {s.b.x, s.b.y});
        benchmark::DoNotOptimize(arrangement.faceCount());
    }
    // The number of lines that merging really left, unlike the computed count in BM_OutlineStep.
    state.counters["lines"] = double(segments.size());
}

BENCHMARK(BM_OutlineStep)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangementOnly)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
