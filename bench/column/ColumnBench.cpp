// Column bar steps: regenerating the bars of 600 columns against writing their final bar arrays
// once; the link pass over 30 floors of 20 columns on 8 workers (by column stacks, and floor by
// floor) against the same tasks on one thread; the bar volume outside the bodies of 600 columns against CGAL's AABB tree.
#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <memory>
#include <vector>

#include "building/ColumnLinkPass.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"

using namespace zel;

namespace {

// Builds 600 columns on 30 floors and times their bar steps, each beside a reference: regeneration
// against writing the finished arrays back, the link pass on eight workers against one thread, and
// the bar volume outside the bodies against a general triangle tree. Every benchmark makes its own
// Building, whose constructor already generates the bars once, so the loops work on columns that
// have them. The volume benchmarks also need giveBodies first, because they read each column's
// mesh. Rates are reported in columns, 600 for each pass.
constexpr int kFloors = 30;
constexpr int kPerFloor = 20;

// Returns one closed square centred on the origin: half = 0.3 gives sides of 0.6. The first corner
// is not repeated, the closed flag joins the last one to it.
MultiLine squareOutline(float half)
{
    MultiLine m;
    SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

// 30 floors of 20 columns; odd floors have a smaller section, so every link cranks.
struct Building {
    // Declared before the columns, so it is destroyed after the pointers to them are released.
    ObjectManager manager;
    std::vector<std::shared_ptr<Column2>> columns;

    Building()
    {
        // The section library is reached through a global accessor and outlives this object, which
        // is why the destructor clears it: the next Building then creates its sections anew.
        auto& library = getPropertyLibrary(kPropertyColumnSection);
        for (auto [name, size] : {std::pair{"B600", 0.6f}, {"B400", 0.4f}}) {
            auto d = std::dynamic_pointer_cast<Column2D_Data>(library.getOrCreate(name));
            // The size is written before relayout, which has to work from the new size.
            d->size_x = d->size_y = size;
            d->relayout();
        }
        for (int f = 0; f < kFloors; ++f) manager.currentBuilding().addFloor(1);
        for (int f = 0; f < kFloors; ++f) {
            auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(f)]);
            floor.storeyHeight = 3.0f;
            floor.search = std::make_shared<BPCSearch>();
            for (int i = 0; i < kPerFloor; ++i) {
                auto c = makeObject<Column2>();
                floor.addChild(c);
                // Five columns in a row, 1.5 apart: i = 7 stands at x = 3.0, z = 1.5. The places
                // repeat on every floor, so columns with the same i form a stack.
                c->setPosition(VORN::Vector3(float(i % 5) * 1.5f, 0, float(i / 5) * 1.5f), false, false);
                c->setOutline(squareOutline(0.3f));
                auto result = floor.search->createResult(1);
                // Floors 0, 2, 4 and so on use the 0.6 section and the others the 0.4 one. The
                // outline set above stays 0.6 on all floors; only the named section changes.
                result->columnSettingName = f % 2 ? "B400" : "B600";
                c->linkReference(result);
                // The body is 2.4 high in a storey of 3.0, leaving 0.6 between it and the next
                // floor.
                c->thickness = 2.4f;
                c->setSixFlags(0);
                c->barLinkDirty = 0;
                columns.push_back(c);
            }
        }
        // Runs the steps once here, so later code finds the bar groups filled and the timed
        // regeneration reworks existing bars.
        regenerate();
    }
    ~Building() { getPropertyLibrary(kPropertyColumnSection).clear(); }

    void regenerate()
    {
        // Columns were added floor by floor from the bottom, so walking backwards handles the top
        // floor first and each column after the one above it.
        for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
            Column2& c = **it;
            c.setSixFlags(1);
            c.generateVerticalBars();
            c.routeGroutPipes();
            c.generateHoops();
            c.placeLiftingRings();
            c.placeAirOutletAndInserts();
        }
    }
};

void BM_RegenerateColumnBars(benchmark::State& state)
{
    Building b;
    for (auto _ : state) b.regenerate();
    state.SetItemsProcessed(state.iterations() * kFloors * kPerFloor);
}

// The floor of the regeneration: every bar's final offset, radius and lines written once.
void BM_WriteFinalBarArrays(benchmark::State& state)
{
    Building b;
    // A snapshot of one bar: the shared pointer keeps the bar alive, while offset, radius and
    // lines are copies independent of it.
    struct Final {
        std::shared_ptr<RebarData> bar;
        VORN::Vector3 offset;
        float radius;
        SingleLineList lines;
    };
    std::vector<Final> finals;
    // Collected before the timing starts. The values written back are the ones the bars already
    // hold, so every pass does the same work and leaves the bars unchanged.
    for (const auto& c : b.columns)
        for (RebarBatch* g : c->barSlots)
            if (g)
                for (const auto& bar : g->copyRebarList(true)) finals.push_back({bar, bar->offset, bar->radius, bar->shape.lines});
    for (auto _ : state)
        for (Final& f : finals) {
            // One lock covers all the writes to a bar, so code taking the same mutex cannot see a
            // new offset with old lines.
            std::lock_guard lock(f.bar->mutex);
            f.bar->assignOffset(f.offset);
            f.bar->assignRadius(f.radius);
            // Copied and not moved, because the next pass writes the same lines again.
            f.bar->editShape().lines = f.lines;
            f.bar->markOwnerDirty();
        }
    state.SetItemsProcessed(state.iterations() * kFloors * kPerFloor);
}

using LinkPass = int (*)(const std::vector<std::shared_ptr<BaseObject>>&, ThreadPool*);

// Shared by the three link benchmarks, which differ only in the pool and the pass function.
void linkPass(benchmark::State& state, ThreadPool* pool, LinkPass pass = runColumnLinkPass)
{
    Building b;
    for (auto _ : state) {
        // Every column is marked again before each pass, so that no pass starts from flags left by
        // the previous one. These 600 stores are part of the measured time.
        for (const auto& c : b.columns) c->barLinkDirty = 1;
        benchmark::DoNotOptimize(pass(b.manager.currentBuilding().floors, pool));
    }
    state.SetItemsProcessed(state.iterations() * kFloors * kPerFloor);
}

void BM_LinkPassEightWorkers(benchmark::State& state)
{
    // The workers are started before the loop, so thread creation is not timed, and the pool
    // outlives the Building that linkPass makes.
    ThreadPool pool(8);
    linkPass(state, &pool);
}

// A null pool asks the pass to run its tasks without workers.
void BM_LinkPassOneThread(benchmark::State& state) { linkPass(state, nullptr); }

// The floor-by-floor form: each floor's 20 links waited for before the next floor.
void BM_LinkPassByFloorsEightWorkers(benchmark::State& state)
{
    ThreadPool pool(8);
    linkPass(state, &pool, runColumnLinkPassByFloors);
}

// Bodies of the 600 columns: boxes of the section by the body height.
void giveBodies(Building& b)
{
    for (const auto& c : b.columns) {
        // Taken from the named section and not from the outline, so the bodies on odd floors are
        // 0.4 wide.
        const float half = c->findDrawingSetting()->size_x / 2;
        MultiLine section = squareOutline(half);
        MultiLine path;
        // The body starts 0.02 above the column's origin and ends at its thickness, 2.4, which
        // makes it 2.38 high.
        path.addPoint(VORN::Vector3(0, 0.02f, 0));
        path.addPoint(VORN::Vector3(0, c->thickness, 0));
        // The shared pointer takes ownership of the mesh returned by the builder.
        c->mesh = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&section, path, 3, true, 24));
    }
}

void BM_BarVolumeOutsideBody(benchmark::State& state)
{
    // Bars and bodies are both ready before the loop, so only the volume computation is timed.
    Building b;
    giveBodies(b);
    for (auto _ : state)
        for (const auto& c : b.columns) benchmark::DoNotOptimize(c->barVolumeOutsideBody());
    state.SetItemsProcessed(state.iterations() * kFloors * kPerFloor);
}

// The same volumes through CGAL's AABB tree over the same triangles: each bar segment split at
// its crossings with the body's faces, the pieces outside (midpoint outside the box) counted.
void BM_BarVolumeAabbTree(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using TriPrimitive = CGAL::AABB_triangle_primitive<K, std::vector<K::Triangle_3>::const_iterator>;
    using TriTree = CGAL::AABB_tree<CGAL::AABB_traits<K, TriPrimitive>>;
    Building b;
    giveBodies(b);
    for (auto _ : state) {
        for (const auto& c : b.columns) {
            const MoveableMesh& m = *c->mesh;
            // Points keep the order of the mesh positions, so the triangle indices can be used on
            // them directly.
            std::vector<K::Point_3> points;
            for (const VORN::Vector3& p : *m.positions) points.emplace_back(p.x, p.y, p.z);
            std::vector<K::Triangle_3> triangles;
            const auto& t = *m.triangles;
            // Written as k + 2 < size because the size is unsigned: size - 2 would wrap for an
            // empty list. Leftover indices that make no full triangle are ignored.
            for (size_t k = 0; k + 2 < t.size(); k += 3)
                triangles.emplace_back(points[size_t(t[k])], points[size_t(t[k + 1])], points[size_t(t[k + 2])]);
            // The tree refers to the triangles in the vector, which must therefore stay alive and
            // unchanged while it is queried. It is rebuilt for every column inside the timed loop.
            TriTree tree(triangles.begin(), triangles.end());
            tree.accelerate_distance_queries();
            // The bodies are upright, axis-parallel boxes, so the mesh's bounds can stand for the
            // body in the inside test.
            const VORN::Aabb& box = m.getBounds();
            double volume = 0;
            std::vector<double> cuts;
            for (RebarBatch* g : c->barSlots) {
                if (!g) continue;
                for (const auto& bar : g->copyRebarList(true))
                    for (const SingleLine& line : bar->shape.lines) {
                        // A line's own radius counts only from 0.0001 upwards; below that the
                        // bar's radius is used.
                        const double r = line.sweepRadius < 1e-4f ? bar->radius : line.sweepRadius;
                        const auto& v = line.vertices;
                        // A line with no vertex or just one yields no segment.
                        for (size_t k = 0; k + 1 < v.size(); ++k) {
                            // Vertices are stored relative to the bar's offset, so it is added to
                            // bring them into the frame of the mesh.
                            const VORN::Vector3 p0 = v[k].position() + bar->offset, p1 = v[k + 1].position() + bar->offset;
                            const K::Point_3 a(p0.x, p0.y, p0.z), e(p1.x, p1.y, p1.z);
                            // A segment of zero length has no direction, and its length is a
                            // divisor further down.
                            if (a == e) continue;
                            const K::Segment_3 seg(a, e);
                            std::vector<TriTree::Intersection_and_primitive_id<K::Segment_3>::Type> hits;
                            tree.all_intersections(seg, std::back_inserter(hits));
                            // Cuts are fractions of the segment. Starting with both ends means a
                            // segment that hits nothing is still judged, as one piece from 0 to 1.
                            cuts.assign({0.0, 1.0});
                            const double len = std::sqrt(seg.squared_length());
                            // Only hits that are points add a cut; a segment lying within a face's
                            // plane gives a hit of another type, which is passed over.
                            for (const auto& hit : hits)
                                if (const K::Point_3* p = boost::get<K::Point_3>(&hit.first))
                                    cuts.push_back(std::sqrt(CGAL::squared_distance(a, *p)) / len);
                            // Hits come in tree order, while the pieces need neighbouring cuts. A
                            // crossing reported by two triangles gives a piece of zero length,
                            // which adds nothing.
                            std::sort(cuts.begin(), cuts.end());
                            for (size_t j = 0; j + 1 < cuts.size(); ++j) {
                                // No face is crossed inside a piece, so its midpoint decides for
                                // all of it. With length 2 and a crossing at 1.5 the cuts are 0,
                                // 0.75 and 1; the last piece has its midpoint at 0.875, and if
                                // that is outside it adds 0.25 x 2 = 0.5 of length times the bar's
                                // cross-section.
                                const double mid = (cuts[j] + cuts[j + 1]) / 2;
                                const VORN::Vector3 q = p0 + (p1 - p0) * float(mid);
                                if (!box.contains(q)) volume += (cuts[j + 1] - cuts[j]) * len * M_PI * r * r;
                            }
                        }
                    }
            }
            benchmark::DoNotOptimize(volume);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFloors * kPerFloor);
}

}  // namespace

BENCHMARK(BM_RegenerateColumnBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFinalBarArrays)->Unit(benchmark::kMillisecond);
// The work runs on pool threads, so wall time is what counts here, and CPU time is taken for the
// whole process because the calling thread's alone would miss the workers. The one-thread run is
// measured alike to stay comparable.
BENCHMARK(BM_LinkPassEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LinkPassOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LinkPassByFloorsEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BarVolumeOutsideBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarVolumeAabbTree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
