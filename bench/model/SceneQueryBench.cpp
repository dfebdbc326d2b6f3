// The scene query: what a rebuild leaves on the application thread (asking the owners for
// their pick meshes) against what the worker does (tree build and cull), and a ray query
// through the scene tree against asking every mesh in turn.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "model/ObjectRefresh.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The pick mesh is an open chain of 12 points joined by 11 segments, with no triangles. Clearing a
// dirty flag is left to the update method itself, so each of the two clears its own.
class BenchProbe : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override
    {
        dirtyFlags[0] = 0;
        auto p = std::make_shared<Vector3Array>();
        auto i = std::make_shared<IndexArray>();
        for (int k = 0; k < 12; ++k) {
            // x and y walk a 4 by 3 grid while z cycles through three heights. The integer
            // division picks the row: k = 7 gives column 3 and row 1, so the point is (0.75, 0.3,
            // 0.2).
            p->push_back(Vector3(float(k % 4) * 0.25f, float(k / 4) * 0.3f, float(k % 3) * 0.2f));
            // The first point has no predecessor, so the pairs start at k = 1: 0-1, 1-2, up to
            // 10-11, which makes 22 indices.
            if (k > 0) {
                i->push_back(k - 1);
                i->push_back(k);
            }
        }
        setCollisionMesh(VORN::Aabb::newFromExtents(Vector3(0, 0, 0), Vector3(0.75f, 0.9f, 0.4f)), p, i, nullptr);
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t flag = 0x1000;
};

struct Scene {
    explicit Scene(int count)
    {
        // The object lists are process-wide. Emptying them first keeps leftovers of an earlier
        // scene out of the counts that the refresh loop below waits on.
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        setModelScene(root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "bench"));
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-100.0f, 100.0f);
        for (int k = 0; k < count; ++k)
            objects.push_back(makeObject<BenchProbe>());
        // One pass need not take in all new objects, so passes repeat until both counts are zero,
        // with 100 as the upper bound. The loop below dereferences sceneNode(), so the nodes have
        // to exist by then.
        for (int k = 0; k < 100 && (objectListSizes().newObjects || objectListSizes().refreshQueue); ++k)
            runObjectRefreshPass(0.016f);
        for (auto& o : objects) {
            // The positions fill a flat slab: x and y within 100 of the origin, z only within 20.
            // The ray benchmarks rely on this, as their rays start above it at z = 50.
            o->sceneNode()->setPosition(Vector3(u(rng), u(rng), u(rng) * 0.2f));
            o->sceneNode()->_getFullTransformUpdated();
        }
        listed.assign(objects.begin(), objects.end());
        const Vector3 lo(-1000, -1000, -1000), hi(1000, 1000, 1000);
        // Each plane is a normal and a point on it, with the normal facing inwards, so the six
        // enclose a cube of 1000 to each side. An object at z = 20 lies 980 inside the first
        // plane; the whole layout is well within the cube.
        planes[0] = VORN::Plane(Vector3(0, 0, -1), Vector3(0, 0, hi.z));
        planes[1] = VORN::Plane(Vector3(0, 0, 1), Vector3(0, 0, lo.z));
        planes[2] = VORN::Plane(Vector3(1, 0, 0), Vector3(lo.x, 0, 0));
        planes[3] = VORN::Plane(Vector3(-1, 0, 0), Vector3(hi.x, 0, 0));
        planes[4] = VORN::Plane(Vector3(0, -1, 0), Vector3(0, hi.y, 0));
        planes[5] = VORN::Plane(Vector3(0, 1, 0), Vector3(0, lo.y, 0));
        std::vector<std::shared_ptr<CollisionData3>> meshes;
        std::vector<CollisionEntry> entries;
        CollisionObjectContainer3::gatherMeshes(listed, {}, meshes, entries);
        // The planes are set before the rebuild because the cull is part of it.
        for (int k = 0; k < 6; ++k)
            manager.frustumPlanes[k] = planes[k];
        manager.busy.store(1);
        manager.rebuildSceneTree(std::move(meshes), std::move(entries));
    }
    // Both vectors share ownership, so both must be emptied before the objects can go. That
    // happens while the scene manager still exists; the root is destroyed after this body, once
    // nothing refers to its scene.
    ~Scene()
    {
        listed.clear();
        objects.clear();
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // Declared first and therefore destroyed last, after the manager and the object vectors.
    std::unique_ptr<VORN::Root> root;
    std::vector<std::shared_ptr<BenchProbe>> objects;
    std::vector<std::shared_ptr<BaseObject>> listed;
    VORN::Plane planes[6];
    CollisionManager3 manager;
};

void BM_GatherOnApplicationThread(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // New vectors in each iteration, so their growth is part of the measured time. Building
        // the scene is not.
        std::vector<std::shared_ptr<CollisionData3>> meshes;
        std::vector<CollisionEntry> entries;
        CollisionObjectContainer3::gatherMeshes(scene.listed, {}, meshes, entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_GatherOnApplicationThread)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RebuildAndCullOnWorker(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<std::shared_ptr<CollisionData3>> meshes;
    std::vector<CollisionEntry> entries;
    CollisionObjectContainer3::gatherMeshes(scene.listed, {}, meshes, entries);
    for (auto _ : state) {
        scene.manager.busy.store(1);
        // Passed without std::move, unlike in the Scene constructor, because the same lists serve
        // each iteration.
        scene.manager.rebuildSceneTree(meshes, entries);
    }
}
BENCHMARK(BM_RebuildAndCullOnWorker)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: every mesh asked in turn.
void BM_RayEveryMesh(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    // The tree benchmark uses the same seed and range, so both ask the same sequence of rays.
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    for (auto _ : state) {
        const VORN::Ray ray(Vector3(u(rng), u(rng), 50), Vector3::NEGATIVE_UNIT_Z);
        size_t found = 0;
        for (const auto& o : scene.objects) {
            std::vector<PrimitiveHit> hits;
            found += o->collisionRecord->queryRay(ray, 0.1f, hits, false);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RayEveryMesh)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RayThroughSceneTree(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    for (auto _ : state) {
        const VORN::Ray ray(Vector3(u(rng), u(rng), 50), Vector3::NEGATIVE_UNIT_Z);
        CollisionHitList hits;
        // Takes the same 0.1 as the queryRay calls of the baseline.
        scene.manager.pickObjects(hits, ray, false, 0.1f, false);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayThroughSceneTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
