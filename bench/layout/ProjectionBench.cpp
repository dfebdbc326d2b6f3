// Hiding in a wall rebar view: about 1,500 silhouette segments against about 600 tube quads, 280
// cap discs and 100 body faces (seeded synthetic scene), the boxed pass against the all-pairs
// pass it must match, both in the same run; and the drawing geometry of 9,000 bar views (one bar
// group of an L-bar, a U-bar and two straight bars each) on eight workers against one; and bar
// splitting at a beam mesh (45 bars, about 1,300 edges, 200 triangles) through the mesh's triangle
// tree against the literal loop over all triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <atomic>
#include <memory>
#include <thread>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "layout/MeshEdgeHiding.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

#include "SplitAtMeshReference.h"

namespace {

using namespace zel;
using VORN::Vector3;

struct Scene {
    ViewPoints points;
    ViewPolygons faces;
    std::vector<MeshEdge> edges;
};

void addFace(Scene& s, const std::vector<Vector3>& corners)
{
    PolygonData face;
    VORN::FastArray<int> loop;
    for (const Vector3& p : corners) {
        loop.push_back(int(s.points.size()));
        s.points.push_back(p);
    }
    face.loops.push_back(loop);
    face.updateCentroidAndNormal(s.points);
    s.faces.push_back(face);
}

// A 6 m x 3 m wall face at z = 0 split into 100 panels, two layers of bars in front of it (tube
// quads with their silhouettes), cap discs at bar ends.
const Scene& wallScene()
{
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(46);
        std::uniform_real_distribution<float> jitter(-0.002f, 0.002f);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const float x = 0.6f * float(i), y = 0.3f * float(j);
                addFace(s, {{x, y, 0}, {x + 0.6f, y, 0}, {x + 0.6f, y + 0.3f, 0}, {x, y + 0.3f, 0}});
            }
        const float r = 0.006f;
        const auto bar = [&](Vector3 a, Vector3 b, int pieces) {
            const Vector3 d = (b - a) / float(pieces);
            const Vector3 side = Vector3(-d.y, d.x, 0).normalisedCopy() * r;
            for (int k = 0; k < pieces; ++k) {
                const Vector3 p = a + d * float(k), q = p + d;
                addFace(s, {p + side, q + side, q - side, p - side});
                for (const Vector3& o : {side, -side}) {
                    s.edges.push_back({int32_t(s.points.size()), int32_t(s.points.size()) + 1});
                    s.points.push_back(p + o);
                    s.points.push_back(q + o);
                }
            }
        };
        for (int k = 0; k < 15; ++k) {  // horizontal bars, front layer
            const float y = 0.1f + 0.2f * float(k) + jitter(random);
            bar({0.05f, y, 0.05f}, {5.95f, y, 0.05f}, 20);
        }
        for (int k = 0; k < 30; ++k) {  // vertical bars, back layer
            const float x = 0.1f + 0.2f * float(k) + jitter(random);
            bar({x, 0.05f, 0.03f}, {x, 2.95f, 0.03f}, 10);
        }
        for (int k = 0; k < 280; ++k) {  // cap discs of 16 points
            const Vector3 c(0.1f + 0.021f * float(k), 0.02f + 0.01f * float(k % 7), 0.06f);
            std::vector<Vector3> disc;
            for (int i = 0; i < 16; ++i) {
                const float a = float(i) * 6.2831853f / 16;
                disc.push_back(c + Vector3(std::cos(a), std::sin(a), 0) * r);
            }
            addFace(s, disc);
        }
        // Body outline edges behind the bars.
        for (int j = 0; j <= 10; ++j) {
            s.edges.push_back({int32_t(s.points.size()), int32_t(s.points.size()) + 1});
            s.points.push_back({0, 0.3f * float(j), -0.001f});
            s.points.push_back({6, 0.3f * float(j), -0.001f});
        }
        return s;
    }();
    return scene;
}

void BM_HideBoxed(benchmark::State& state)
{
    const Scene& s = wallScene();
    for (auto _ : state) {
        ViewPoints points = s.points;
        std::vector<MeshEdge> edges = s.edges;
        removeHiddenEdges(points, edges, s.faces, 0.005f);
        benchmark::DoNotOptimize(edges.data());
    }
    state.counters["segments"] = double(s.edges.size());
    state.counters["faces"] = double(s.faces.size());
}

void BM_HideAllPairs(benchmark::State& state)
{
    const Scene& s = wallScene();
    for (auto _ : state) {
        ViewPoints points = s.points;
        std::vector<MeshEdge> edges = s.edges;
        removeHiddenEdgesAllPairs(points, edges, s.faces, 0.005f);
        benchmark::DoNotOptimize(edges.data());
    }
}

std::shared_ptr<RebarBatch> barGroup()
{
    auto batch = std::make_shared<RebarBatch>();
    const auto add = [&](std::initializer_list<std::pair<Vector3, float>> vertices) {
        auto bar = batch->addRebar(RebarKind::Plain);
        SingleLine line;
        for (const auto& [p, arc] : vertices)
            line.addPoint(p, arc);
        bar->getShape().lines.push_back(line);
        bar->assignRadius(0.006f);
    };
    const float r = 0.05f;
    add({{{0, 0, -0.3f}, 0}, {{1 - r, 0, -0.3f}, 0}, {{1, r, -0.3f}, -r}, {{1, 1, -0.3f}, 0}});
    add({{{0, 1, -0.2f}, 0}, {{0, r, -0.2f}, 0}, {{r, 0, -0.2f}, r}, {{1 - r, 0, -0.2f}, 0}, {{1, r, -0.2f}, r}, {{1, 1, -0.2f}, 0}});
    add({{{0, 0.5f, -0.1f}, 0}, {{2, 0.5f, -0.1f}, 0}});
    add({{{0.5f, 0, -0.4f}, 0}, {{0.5f, 2, -0.6f}, 0}});
    return batch;
}

void projectViews(int workers, int views)
{
    std::atomic<int> next{0};
    std::atomic<size_t> total{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            // Each worker its own group and hidden-line mesh.
            const auto batch = barGroup();
            HiddenLineMesh mesh;
            size_t sum = 0;
            while (next.fetch_add(1) < views) {
                const ProjectionResult result = projectMeshView(mesh, *batch, VORN::Matrix4::IDENTITY, nullptr, nullptr, {});
                sum += result.segments->size();
            }
            total += sum;
        });
    for (std::thread& t : threads)
        t.join();
    benchmark::DoNotOptimize(total.load());
}

void BM_BarViewsOneWorker(benchmark::State& state)
{
    for (auto _ : state)
        projectViews(1, 9000);
}

void BM_BarViewsEightWorkers(benchmark::State& state)
{
    for (auto _ : state)
        projectViews(8, 9000);
}

}  // namespace

void BM_SplitBarsTree(benchmark::State& state)
{
    const splitref::Beam beam;
    HiddenLineMesh mesh;
    mesh.setMesh(&beam.points, &beam.indices);
    MultiLine bars = splitref::beamBars();
    for (auto _ : state) {
        MultiLine outside, inside;
        mesh.splitLinesAtMesh(bars, outside, inside);
        benchmark::DoNotOptimize(outside.lines.data());
        benchmark::DoNotOptimize(inside.lines.data());
    }
}

void BM_SplitBarsAllTriangles(benchmark::State& state)
{
    const splitref::Beam beam;
    HiddenLineMesh mesh;
    mesh.setMesh(&beam.points, &beam.indices);
    MultiLine bars = splitref::beamBars();
    for (auto _ : state) {
        MultiLine outside, inside;
        splitref::splitLinesAtMeshAllTriangles(mesh, bars, outside, inside);
        benchmark::DoNotOptimize(outside.lines.data());
        benchmark::DoNotOptimize(inside.lines.data());
    }
}

BENCHMARK(BM_BarViewsOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BarViewsEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_HideBoxed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideAllPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitBarsTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitBarsAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
