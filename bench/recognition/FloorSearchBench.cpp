// The component search of one reference floor (about 5,000 segments, 300 results):
// - stages 1-5 on a pool of 8 workers against the inline run on one thread, and against one
//   arrangement of all the floor's segments built once with landmark location;
// - point location in an arrangement with landmarks and with the walk against the naive scan
//   (the faces found are checked to be identical before timing);
// - the duplicate-free merge through the box grid against the literal scan of every earlier result.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include "../support/BenchAppThread.h"
#include "geometry/MultiLine.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

namespace {

using zel::BPCSearch;
using zel::cgal::PointD;
using zel::cgal::SegmentArrangement;

// Adds one polyline as a shape of its own to the given category. The points are plan coordinates:
// the second number goes into z, and y stays 0.
void addPolyline(zel::StrReferenceGraph& d, int32_t category, std::initializer_list<std::pair<double, double>> pts,
                 bool closed)
{
    auto shape = zel::makeShape3D();
    zel::SingleLine line;
    for (const auto& [x, y] : pts)
        line.addPoint(VORN::Vector3(float(x), 0.0f, float(y)), 0.0f);
    // A closed line does not repeat its first point, so a rectangle is passed as four points and
    // still counts four segments.
    line.closed = closed;
    shape->outline->addLine(line);
    d.entityCategory(category).push_back(shape);
}

// 10 x 8 bays of 6 x 5 m: columns, double-line beams, and in every bay a hole and eleven
// cable-box symbols.
std::unique_ptr<zel::StrReferenceGraph> referenceFloor()
{
    auto d = std::make_unique<zel::StrReferenceGraph>();
    const int nx = 10, nz = 8;
    const double bx = 6, bz = 5;
    // Both loops include the last grid line, giving 11 x 9 = 99 columns; the tests on i and j
    // below keep beams and bay contents from running past the edge. In all this draws 396 column,
    // 356 beam, 320 hole and 3,520 symbol segments, 4,592 together.
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j) {
            const double x = i * bx, y = j * bz;
            addPolyline(*d, 0, {{x - 0.25, y - 0.25}, {x + 0.25, y - 0.25}, {x + 0.25, y + 0.25}, {x - 0.25, y + 0.25}}, true);
            if (i < nx) {
                // The two edges of a beam lie 0.3 apart and run from column face to column face,
                // so they touch the column outlines without entering them.
                addPolyline(*d, 1, {{x + 0.25, y - 0.15}, {x + bx - 0.25, y - 0.15}}, false);
                addPolyline(*d, 1, {{x + 0.25, y + 0.15}, {x + bx - 0.25, y + 0.15}}, false);
            }
            if (j < nz) {
                addPolyline(*d, 1, {{x - 0.15, y + 0.25}, {x - 0.15, y + bz - 0.25}}, false);
                addPolyline(*d, 1, {{x + 0.15, y + 0.25}, {x + 0.15, y + bz - 0.25}}, false);
            }
            if (i < nx && j < nz) {
                addPolyline(*d, 2, {{x + 1, y + 1}, {x + 1.6, y + 1}, {x + 1.6, y + 1.5}, {x + 1, y + 1.5}}, true);
                for (int k = 0; k < 11; ++k) {
                    // Symbols are 0.2 wide at a pitch of 0.3, so neighbours stay 0.1 apart. The
                    // last one spans 5.2 to 5.4 from the bay's grid line, short of the next beam's
                    // edge at 5.85.
                    const double cx = x + 2.2 + 0.3 * k, cy = y + 3;
                    addPolyline(*d, 5, {{cx, cy}, {cx + 0.2, cy}, {cx + 0.2, cy + 0.1}, {cx, cy + 0.1}}, true);
                }
            }
        }
    return d;
}

// Built on first use and shared by all the searches. The callers cast the const away to hand it to
// BPCSearch; the graph itself was not created const, so the cast is allowed.
const zel::StrReferenceGraph& floorDrawing()
{
    static const auto drawing = referenceFloor();
    return *drawing;
}

size_t resultCount(const BPCSearch& s)
{
    // Adds up the result lists numbered 1 to 11.
    size_t n = 0;
    for (int k = 1; k <= 11; ++k)
        n += s.list(k).size();
    return n;
}

void BM_SearchInline(benchmark::State& state)
{
    auto& drawing = const_cast<zel::StrReferenceGraph&>(floorDrawing());
    size_t results = 0;
    for (auto _ : state) {
        // A new search for each pass, so no results carry over; making and destroying it is part
        // of the time.
        BPCSearch search(nullptr, &drawing);
        // Without a task the stages run on the calling thread.
        search.run(nullptr);
        results = resultCount(search);
    }
    state.counters["results"] = double(results);
}

void BM_SearchOnPool(benchmark::State& state)
{
    auto& drawing = const_cast<zel::StrReferenceGraph&>(floorDrawing());
    zel::MessageQueueSystem& app = benchsupport::appThread();
    // The pool is created once, outside the timing, so starting its threads is not counted.
    auto pool = std::make_unique<zel::ThreadPool>(int(state.range(0)));
    size_t results = 0;
    for (auto _ : state) {
        BPCSearch search(nullptr, &drawing);
        // Set by the group's completion callback, perhaps on another thread, hence atomic. The
        // callback and the child task hold references to this flag and to search, so the pass must
        // not end before the flag is set.
        std::atomic<bool> finished{false};
        zel::ThreadTaskBase* group =
            pool->createGroupTaskNoPercent([&](zel::ThreadTaskBase*, int, int) { finished = true; });
        // Turns the success of run into a task result: 0 for true, 1 for false.
        group->addChildTask([&](zel::ThreadTaskBase* task) { return search.run(task) ? 0 : 1; });
        group->submitChildren(true);
        while (!finished) {
            // This thread keeps handling the application's messages while it waits, and yields
            // between rounds to leave the processor to the workers.
            app.processIncoming();
            std::this_thread::yield();
        }
        results = resultCount(search);
    }
    state.counters["results"] = double(results);
}

// Every segment of the floor (merged per layer as the search does) in one arrangement.
std::vector<std::pair<PointD, PointD>> floorSegments()
{
    auto& drawing = const_cast<zel::StrReferenceGraph&>(floorDrawing());
    BPCSearch search(nullptr, &drawing);
    // Only the preparation of the line sets is run, not the search stages. The end points are
    // copied out as numbers because the search is gone when the function returns.
    search.prepareLineSets();
    std::vector<std::pair<PointD, PointD>> out;
    for (const auto& set : search.lineSets)
        for (const auto* s : set->mergedLines)
            out.push_back({{s->x0, s->y0}, {s->x1, s->y1}});
    return out;
}

void BM_OneArrangementOfTheFloor(benchmark::State& state)
{
    const auto segments = floorSegments();
    for (auto _ : state) {
        // Starts empty on each pass, so the time covers inserting all the segments and not just
        // the face count.
        SegmentArrangement a;
        for (const auto& [p, q] : segments)
            a.insertSegment(p, q);
        benchmark::DoNotOptimize(a.faceCount());
    }
    state.counters["segments"] = double(segments.size());
}

std::vector<PointD> probePoints(size_t n)
{
    std::mt19937 rng(11);
    // The floor spans 60 x 40, so the probes reach about one metre beyond it on each side and some
    // fall outside the building.
    std::uniform_real_distribution<double> x(-1, 61), y(-1, 41);
    std::vector<PointD> out(n);
    for (auto& p : out)
        p = {x(rng), y(rng)};
    return out;
}

void BM_PointLocation(benchmark::State& state)
{
    // The argument is the enum value cast to int at registration, turned back here.
    const auto strategy = SegmentArrangement::Location(state.range(0));
    const auto segments = floorSegments();
    const auto points = probePoints(500);
    // Both arrangements receive the same segments in the same order, so a difference in the loops
    // can only come from how the point is located.
    SegmentArrangement a(strategy), reference(SegmentArrangement::Location::Naive);
    for (const auto& [p, q] : segments) {
        a.insertSegment(p, q);
        reference.insertSegment(p, q);
    }
    // Checks every probe before the timing; the first difference ends the whole program, so no
    // times are reported for a strategy that finds other faces.
    for (const PointD& p : points)
        if (a.faceLoopsAt(p) != reference.faceLoopsAt(p)) {
            std::fprintf(stderr, "point location: faces differ at (%g, %g)\n", p.x, p.y);
            std::abort();
        }
    size_t loops = 0;
    for (auto _ : state)
        for (const PointD& p : points)
            loops += a.faceLoopsAt(p).size();
    // The sum depends on every lookup, so keeping it alive once after the loop is enough to stop
    // the calls being dropped.
    benchmark::DoNotOptimize(loops);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

// Makes n upright rectangles with corners spread over 200 x 200 and sides from 0.2 to 2.5. The
// seed fixes the list, so different seeds give different boxes.
BPCSearch::ResultList boxes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0, 200), size(0.2, 2.5);
    BPCSearch::ResultList out;
    for (size_t i = 0; i < n; ++i) {
        auto r = std::make_shared<zel::SearchResult>(1);
        const float x = float(pos(rng)), y = float(pos(rng)), w = float(size(rng)), h = float(size(rng));
        r->recognisedOutline = {VORN::Vector3(x, 0, y), VORN::Vector3(x + w, 0, y), VORN::Vector3(x + w, 0, y + h),
                                VORN::Vector3(x, 0, y + h)};
        out.push_back(std::move(r));
    }
    return out;
}

void BM_AppendDistinct(benchmark::State& state)
{
    const bool grid = state.range(0) == 1;
    const auto base = boxes(3000, 3), incoming = boxes(300, 4);
    {
        // Both copies share the result objects of base, and the comparison below is by pointer:
        // the two ways must append the same objects in the same order, not merely equal outlines.
        BPCSearch::ResultList a = base, b = base;
        BPCSearch::appendDistinctResults(incoming, a, base.size());
        BPCSearch::appendDistinctResultsLinear(incoming, b, base.size());
        if (a != b) {
            std::fprintf(stderr, "append: grid and scan differ\n");
            std::abort();
        }
    }
    for (auto _ : state) {
        // Appending changes the target, so each pass starts from a fresh copy; otherwise the
        // second pass would meet the boxes added by the first. The copy is timed for grid and scan
        // alike.
        BPCSearch::ResultList target = base;
        if (grid)
            BPCSearch::appendDistinctResults(incoming, target, base.size());
        else
            BPCSearch::appendDistinctResultsLinear(incoming, target, base.size());
        benchmark::DoNotOptimize(target.size());
    }
}

}  // namespace

BENCHMARK(BM_SearchInline)->Unit(benchmark::kMillisecond);
// Wall-clock time, since the work done on the workers does not show in the CPU time of the main
// thread.
BENCHMARK(BM_SearchOnPool)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneArrangementOfTheFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointLocation)->Arg(int(SegmentArrangement::Location::Landmarks))->Arg(int(SegmentArrangement::Location::Walk))->Arg(int(SegmentArrangement::Location::Naive))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendDistinct)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
