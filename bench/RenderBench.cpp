// Pick-mesh trees against brute force: building a mesh's trees, and ray queries through the
// tree against testing every primitive.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "geometry/SpatialTests.h"
#include "render/CollisionData3.h"
#include "vorn/core/Math.h"

using namespace zel;
using VORN::Ray;
using VORN::Vector3;

namespace {

// Lines and triangles index the same positions array.
struct Scene {
    Vector3Array positions;
    IndexArray lines, triangles;
    std::vector<Ray> rays;
};

// Scenes are cached by size, so the tree and brute-force benchmarks get the same geometry and
// rays. A std::map keeps its elements in place when more are added, so returned references stay
// valid.
const Scene& scene(int count)
{
    static std::map<int, Scene> cache;
    auto it = cache.find(count);
    if (it != cache.end())
        return it->second;
    Scene& s = cache[count];
    // The fixed seed makes runs of the same build repeat the same scene.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-50, 50), small(-0.8f, 0.8f);
    for (int i = 0; i < count; ++i) {
        const Vector3 c(u(rng), u(rng), u(rng));
        // Taken before the three points are added. For i = 2 it is 6: the line joins points 6 and
        // 7, and the triangle uses 6, 7 and 8.
        const auto base = static_cast<int32_t>(s.positions.size());
        for (int k = 0; k < 3; ++k)
            s.positions.push_back(c + Vector3(small(rng), small(rng), small(rng)));
        s.lines.push_back(base);
        s.lines.push_back(base + 1);
        for (int k = 0; k < 3; ++k)
            s.triangles.push_back(base + k);
    }
    for (int i = 0; i < 256; ++i) {
        // Rays start at z = 100, above the geometry, and aim at a point with z of at most 50, so
        // the direction never has zero length.
        const Vector3 o(u(rng), u(rng), 100), t(u(rng), u(rng), u(rng));
        s.rays.emplace_back(o, (t - o).normalisedCopy());
    }
    return s;
}

void BM_BuildTrees(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildPickMesh(&s.positions, &s.lines, &s.triangles));
    // One item is a line and a triangle together, so the primitive rate is twice the item rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTrees)->Arg(1000)->Arg(20000)->Arg(200000);

void BM_RayQueryTree(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    const auto mesh = buildPickMesh(&s.positions, &s.lines, &s.triangles);
    std::vector<PrimitiveHit> hits;
    size_t r = 0;
    for (auto _ : state) {
        hits.clear();
        // The line query below takes the ray after this one, as r has moved on: with r = 255,
        // triangles get ray 255 and lines ray 0. The brute-force loop pairs them the same way and
        // uses the same 0.2, which keeps the two comparable.
        mesh->triangleTree.queryRay(s.rays[r++ % s.rays.size()], 0, hits, nullptr, 0);
        mesh->lineTree.queryRay(s.rays[r % s.rays.size()], 0.2f, hits, nullptr, 0);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayQueryTree)->Arg(1000)->Arg(20000)->Arg(200000);

void BM_RayQueryBruteForce(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    const auto mesh = buildPickMesh(&s.positions, &s.lines, &s.triangles);
    std::vector<PrimitiveHit> hits;
    size_t r = 0;
    for (auto _ : state) {
        hits.clear();
        const Ray& ray = s.rays[r++ % s.rays.size()];
        Vector3 v[3];
        // An id is the offset of a primitive's first index, hence the step of 3 here and 2 for
        // lines. Adding to id rather than subtracting from the unsigned size keeps an empty array
        // from wrapping round.
        for (uint32_t id = 0; id + 3 <= mesh->triangleIndices.size(); id += 3) {
            fetchTriangle(*mesh, id, v);
            const auto h = VORN::Math::intersects(ray, v[0], v[1], v[2], true, true);
            if (h.first)
                hits.push_back({h.second, id});
        }
        const Ray& ray2 = s.rays[r % s.rays.size()];
        for (uint32_t id = 0; id + 2 <= mesh->lineIndices.size(); id += 2) {
            fetchSegment(*mesh, id, v);
            float e = 0;
            const RayNearResult h = rayNearSegment3D(ray2, 0.2f, v[0], v[1], &e);
            if (h.hit)
                hits.push_back({h.value + e, id});
        }
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayQueryBruteForce)->Arg(1000)->Arg(20000)->Arg(200000);

}  // namespace

BENCHMARK_MAIN();
