// Mesh kernel against its baselines: a wall with 1/10/50 openings (swept through the wall as
// hole loops and triangulated) against cutting the same openings out of the face with CGAL's
// polygon set; the union merge of 100 coplanar quads against CGAL's polygon set join called
// directly; weldVertices against a grid-hash weld with identical output; sweeps against
// writing the same number of positions (the memory-bound limit).
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "runtime/AllocatorTuning.h"

namespace {

// The program's allocator settings (src/app/main.cpp): large blocks stay in the heap rather than
// being mapped and faulted in anew on every call, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

MultiLine rectangleXZ(float w, float h)
{
    SingleLine line;
    for (const Vector2& p : {Vector2(-w / 2, -h / 2), Vector2(w / 2, -h / 2), Vector2(w / 2, h / 2), Vector2(-w / 2, h / 2)})
        line.addPoint({p.x, 0, p.y});
    line.closed = true;
    MultiLine m;
    m.addLine(line);
    return m;
}

MultiLine rectangleXY(float w, float h)
{
    // Centred on the origin and running counter-clockwise from the lower left corner. The closed
    // flag supplies the last edge, so the first point is not repeated. A 10 x 3 section spans -5
    // to 5 and -1.5 to 1.5, and the path it is swept along moves it into place.
    SingleLine line;
    for (const Vector2& p : {Vector2(-w / 2, -h / 2), Vector2(w / 2, -h / 2), Vector2(w / 2, h / 2), Vector2(-w / 2, h / 2)})
        line.addPoint({p.x, p.y, 0});
    line.closed = true;
    MultiLine m;
    m.addLine(line);
    return m;
}

MultiLine pathOf(const Vector3& a, const Vector3& b)
{
    // The line stays open: it is a path with two ends, not a section.
    SingleLine line;
    line.addPoint(a);
    line.addPoint(b);
    MultiLine m;
    m.addLine(line);
    return m;
}

// Openings of 0.2 x 0.2 m on a grid of the 10 m x 3 m wall face.
std::vector<Vector2> openingCentres(int n)
{
    std::vector<Vector2> c;
    // Rows of 25, from x = 0.3 to 8.7, at y = 0.6 and 1.8; k = 30 lands at (2.05, 1.8). The 0.35
    // step leaves 0.15 between openings 0.2 wide. Keep n at 50 or less: a third row would be
    // centred on y = 3, the wall's top edge.
    for (int k = 0; k < n; ++k) c.push_back({0.3f + 0.35f * float(k % 25), 0.6f + 1.2f * float(k / 25)});
    return c;
}

// The wall: a 10 x 3 x 0.2 box swept along z, openings through it along z.
void BM_WallOpenings_Mesh(benchmark::State& state)
{
    const int n = int(state.range(0));
    MultiLine wallSection = rectangleXY(10, 3);
    MultiLine opening = rectangleXY(0.2f, 0.2f);
    const std::vector<Vector2> centres = openingCentres(n);
    for (auto _ : state) {
        // The path runs through (5, 1.5), which shifts the centred section to x from 0 to 10 and y
        // from 0 to 3, the same face the CGAL baseline builds. The wall is made anew in each pass
        // because attaching openings changes it.
        auto wall = buildExtrudedMesh(&wallSection, pathOf({5, 1.5f, 0}, {5, 1.5f, 0.2f}), 3, true, 12);
        // Each opening's path has the same z ends as the wall's, 0 and 0.2, so it goes from face
        // to face. The normals are updated once, after the last opening.
        for (const Vector2& c : centres)
            wall->attachSweepAsHoles({{0, &opening}}, pathOf({c.x, c.y, 0}, {c.x, c.y, 0.2f}));
        wall->updatePolygonNormals();
        benchmark::DoNotOptimize(wall->triangles->size());
    }
}
BENCHMARK(BM_WallOpenings_Mesh)->Arg(1)->Arg(10)->Arg(50);

void BM_WallOpenings_CgalDifference(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<Vector2> centres = openingCentres(n);
    for (auto _ : state) {
        PolygonSet set;
        // Polygon_set_2 expects outer boundaries counter-clockwise. The face is listed that way,
        // and so is each polygon subtracted from it, although it ends up as a hole.
        Polygon face;
        face.push_back({0, 0});
        face.push_back({10, 0});
        face.push_back({10, 3});
        face.push_back({0, 3});
        set.insert(face);
        // Openings are subtracted one at a time, as the mesh attaches them one at a time, so n
        // openings cost n set operations. This works on the flat face alone; no wall thickness is
        // built.
        for (const Vector2& c : centres) {
            Polygon hole;
            hole.push_back({c.x - 0.1f, c.y - 0.1f});
            hole.push_back({c.x + 0.1f, c.y - 0.1f});
            hole.push_back({c.x + 0.1f, c.y + 0.1f});
            hole.push_back({c.x - 0.1f, c.y + 0.1f});
            set.difference(hole);
        }
        std::vector<PolygonWithHoles> out;
        set.polygons_with_holes(std::back_inserter(out));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_WallOpenings_CgalDifference)->Arg(1)->Arg(10)->Arg(50);

// 10 x 10 unit quads in the ground plane sharing their edges.
void gridQuads(MoveableMesh& mesh)
{
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // The index of the quad's first corner, taken before its four are added: the third
            // quad gets b = 8 and the loop 8, 9, 10, 11.
            const int b = int(mesh.positions->size());
            for (const Vector2& p : {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)})
                mesh.positions->push_back({float(i) + p.x, 0, float(j) + p.y});
            PolygonData poly;
            poly.loops.push_back({b, b + 1, b + 2, b + 3});
            mesh.polygons->push_back(std::move(poly));
        }
    // The quads bring 400 corners, of which 11 x 11 = 121 are distinct. Welding makes neighbours
    // use the same indices along a common edge.
    mesh.weldVertices();
    mesh.removeUnusedVertices();
}

void BM_UnionOf100Quads_Mesh(benchmark::State& state)
{
    MoveableMesh source;
    gridQuads(source);
    MoveableMesh mesh;
    for (auto _ : state) {
        // Merging changes the mesh, so each pass starts from a fresh copy. That copy is part of
        // the measured time here, unlike in the weld benchmarks.
        mesh.assign(source);
        mesh.mergeCoplanarPolygons(0, uint32_t(-1));
        benchmark::DoNotOptimize(mesh.polygons->size());
    }
}
BENCHMARK(BM_UnionOf100Quads_Mesh);

void BM_UnionOf100Quads_CgalJoin(benchmark::State& state)
{
    for (auto _ : state) {
        // The 100 squares, counter-clockwise and with whole-number corners, are joined one after
        // another into a set that starts empty in each pass.
        PolygonSet set;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                Polygon q;
                q.push_back({i, j});
                q.push_back({i + 1, j});
                q.push_back({i + 1, j + 1});
                q.push_back({i, j + 1});
                set.join(q);
            }
        std::vector<PolygonWithHoles> out;
        set.polygons_with_holes(std::back_inserter(out));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_UnionOf100Quads_CgalJoin);

// Positions of which about a third repeat an earlier one within 5e-5.
void weldMesh(MoveableMesh& mesh, int n)
{
    // The fixed seed matters beyond repeatability: both weld benchmarks call this separately and
    // must get the same mesh for the same n.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0, 10);
    std::uniform_real_distribution<float> jitter(-5e-5f, 5e-5f);
    for (int i = 0; i < n; ++i) {
        // The first three positions are always new, which also keeps the remainder by i below from
        // dividing by zero.
        if (i >= 3 && rng() % 3 == 0) {
            // The chosen point may itself be a shifted repeat. One shift stays within the 1e-4
            // weld distance, but a chain can leave it: three shifts of 5e-5 the same way make
            // 1.5e-4.
            const Vector3 p = (*mesh.positions)[size_t(rng() % size_t(i))];
            mesh.positions->push_back({p.x + jitter(rng), p.y + jitter(rng), p.z + jitter(rng)});
        } else {
            mesh.positions->push_back({coord(rng), coord(rng), coord(rng)});
        }
    }
    // Consecutive triples become triangles, and one or two leftover positions belong to none: n =
    // 1000 gives 333 triangles and leaves position 999 unused.
    for (int i = 0; i + 2 < n; i += 3) {
        PolygonData poly;
        poly.loops.push_back({i, i + 1, i + 2});
        mesh.polygons->push_back(std::move(poly));
    }
}

// The same rule as weldVertices (first earlier representative within 1e-4 per coordinate),
// found through a hash of 1e-4 cells instead of a scan of all representatives.
void gridWeld(MoveableMesh& mesh)
{
    const auto& p = *mesh.positions;
    // floor, not a cast, because shifted coordinates can fall just below zero: -0.00005 belongs in
    // cell -1, while truncation would put it in cell 0 and make that cell twice as wide.
    const auto cellOf = [](float v) { return int64_t(std::floor(double(v) / 1e-4)); };
    const auto key = [](int64_t x, int64_t y, int64_t z) {
        // Different cells may share a key. That costs some extra comparisons but cannot cause a
        // wrong weld, since the coordinates themselves are compared below. Negative cell numbers
        // wrap in unsigned arithmetic, which is well defined.
        return uint64_t(x) * 73856093u ^ uint64_t(y) * 19349663u ^ uint64_t(z) * 83492791u;
    };
    std::unordered_multimap<uint64_t, int> cells;
    // -1 marks a position that keeps its own index.
    std::vector<int> target(p.size(), -1);
    bool any = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const int64_t cx = cellOf(p[i].x), cy = cellOf(p[i].y), cz = cellOf(p[i].z);
        int best = -1;
        // Points within 1e-4 of each other can lie on both sides of a cell border: 0.00019 is in
        // cell 1 and 0.00021 in cell 2. They are at most one cell apart per axis, so these 27
        // cells hold every candidate.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto range = cells.equal_range(key(cx + dx, cy + dy, cz + dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const Vector3& q = p[size_t(it->second)];
                        // The lowest index wins because neither the cell order nor the order
                        // within the multimap follows the indices. This is what reproduces the
                        // first match of a scan in index order.
                        if (std::fabs(q.x - p[i].x) <= 1e-4f && std::fabs(q.y - p[i].y) <= 1e-4f &&
                            std::fabs(q.z - p[i].z) <= 1e-4f && (best < 0 || it->second < best))
                            best = it->second;
                    }
                }
        if (best >= 0) {
            target[i] = best;
            any = true;
        } else {
            // A welded position is not entered, so later ones are compared with representatives
            // alone. For x = 0, 0.00008 and 0.00016 the second welds to the first, while the
            // third, 1.6e-4 from it, becomes a representative itself.
            cells.emplace(key(cx, cy, cz), int(i));
        }
    }
    if (!any) return;
    for (PolygonData& poly : *mesh.polygons) {
        bool changed = false;
        for (auto& loop : poly.loops)
            for (int& i : loop)
                if (target[size_t(i)] >= 0) {
                    i = target[size_t(i)];
                    changed = true;
                }
        // Once anything has welded, the stored triangles are dropped in all polygons, changed or
        // not. The centroid and normal are recomputed just where a loop got a new index. Positions
        // are never moved or removed here.
        poly.triangles.clear();
        if (changed) poly.updateCentroidAndNormal(p);
    }
}

bool sameLoops(const MoveableMesh& a, const MoveableMesh& b)
{
    // The sizes are taken from a alone, so b must have at least as many polygons, loops and
    // indices. The caller passes two welded copies of one source. Indices are compared, not
    // coordinates, so choosing another representative counts as a difference.
    for (size_t k = 0; k < a.polygons->size(); ++k)
        for (size_t l = 0; l < (*a.polygons)[k].loops.size(); ++l)
            if (!std::equal((*a.polygons)[k].loops[l].begin(), (*a.polygons)[k].loops[l].end(),
                            (*b.polygons)[k].loops[l].begin()))
                return false;
    return true;
}

void BM_Weld_Mesh(benchmark::State& state)
{
    MoveableMesh source;
    weldMesh(source, int(state.range(0)));
    {
        // The comparison runs on its own copies, in a block that frees them before timing starts.
        // If the results differ, the benchmark is reported as an error and its loop does not run.
        MoveableMesh a, b;
        a.assign(source);
        b.assign(source);
        a.weldVertices();
        gridWeld(b);
        if (!sameLoops(a, b)) state.SkipWithError("grid weld differs");
    }
    MoveableMesh mesh;
    for (auto _ : state) {
        // Welding changes the mesh, so each pass needs the unwelded source again; pausing keeps
        // that copy out of the measured time.
        state.PauseTiming();
        mesh.assign(source);
        state.ResumeTiming();
        mesh.weldVertices();
    }
}
BENCHMARK(BM_Weld_Mesh)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Weld_GridHash(benchmark::State& state)
{
    MoveableMesh source;
    weldMesh(source, int(state.range(0)));
    MoveableMesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.assign(source);
        state.ResumeTiming();
        gridWeld(mesh);
    }
}
BENCHMARK(BM_Weld_GridHash)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A 24-gon rod swept along a path of n points.
MultiLine bentPath(int n)
{
    SingleLine line;
    // A zigzag with y alternating between 0 and 0.3: (0, 0), (1, 0.3), (2, 0) and so on. The path
    // therefore turns at every inner point and has no straight run to simplify.
    for (int k = 0; k < n; ++k) line.addPoint({float(k), 0.3f * float(k % 2), 0});
    MultiLine m;
    m.addLine(line);
    return m;
}

void BM_Sweep_Mesh(benchmark::State& state)
{
    SingleLine ring;
    // The step 0.2617994 is a 24th of a full turn in radians, 15 degrees. The last point lies at
    // 345 degrees and the closed flag joins it to the first.
    for (int k = 0; k < 24; ++k)
        ring.addPoint({0.1f * std::cos(float(k) * 0.2617994f), 0.1f * std::sin(float(k) * 0.2617994f), 0});
    ring.closed = true;
    MultiLine section;
    section.addLine(ring);
    const MultiLine path = bentPath(int(state.range(0)));
    size_t positions = 0;
    for (auto _ : state) {
        auto mesh = buildExtrudedMesh(&section, path, 3, false, 12);
        positions = mesh->positions->size();
        benchmark::DoNotOptimize(positions);
    }
    // Reported so that the sweep's real number of positions can be set against the 24 per path
    // point that the baseline writes.
    state.counters["positions"] = double(positions);
}
BENCHMARK(BM_Sweep_Mesh)->Arg(10)->Arg(100)->Arg(1000);

void BM_Sweep_WritePositionsOnly(benchmark::State& state)
{
    // One ring of 24 for each path point: 1000 points give 24,000 positions. Reserving them up
    // front keeps regrowth out of the limit being measured.
    const size_t count = size_t(24 * state.range(0));
    for (auto _ : state) {
        VORN::FastArray<Vector3> out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) out.push_back({float(i), 0, 0});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Sweep_WritePositionsOnly)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
