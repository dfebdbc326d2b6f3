// Model objects: making and dropping 10k and 100k objects from 1 and 8 threads against plain
// shared allocations of the same size (the process-wide lists must keep removal constant-time,
// not linear in the object count), and one refresh pass over 1,200 dirty objects against the
// 16.7 ms budget of a 60 fps frame, beside the share of it the benchmark object's own arrays take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "model/BaseObject.h"
#include "model/ObjectRefresh.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace {

using namespace zel;

// The arrays a box delivers: its corners, its outline (12 lines) and its six faces with one
// normal, each grown one element at a time as a member's geometry code fills them.
struct BoxArrays {
    std::shared_ptr<Vector3Array> corners;
    std::shared_ptr<IndexArray> lines;
    std::shared_ptr<IndexArray> triangles;
    std::shared_ptr<Vector3Array> normals;
    std::shared_ptr<IndexArray> normalIndices;
};

BoxArrays makeBoxArrays()
{
    BoxArrays a;
    a.corners = std::make_shared<Vector3Array>();
    for (int i = 0; i < 8; ++i)
        a.corners->push_back(VORN::Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    a.lines = std::make_shared<IndexArray>();
    for (int32_t v : {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7})
        a.lines->push_back(v);
    a.triangles = std::make_shared<IndexArray>();
    for (int32_t v : {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4,
                      1, 5, 7, 1, 7, 3})
        a.triangles->push_back(v);
    a.normals = std::make_shared<Vector3Array>(1, VORN::Vector3::UNIT_Y);
    a.normalIndices = std::make_shared<IndexArray>(a.triangles->size(), 0);
    return a;
}

// A box as a small member delivers it: the arrays above, handed to the object's outline and
// faces, and its pick mesh.
class Box : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = 0x1000;
        return flag;
    }
    void updateCollisionData() override
    {
        dirtyFlags[0] = 0;
        BoxArrays a = makeBoxArrays();
        const VORN::Aabb box = VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 1));
        setCollisionMesh(box, a.corners, a.lines, nullptr);
        setCollisionMeshEx(box, std::move(a.corners), std::move(a.normals), std::move(a.triangles),
                           std::move(a.normalIndices));
        (void)getCollisionObject();
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
};

// The same footprint without registration in the object lists.
struct PlainObject {
    char bytes[sizeof(Box)];
};

template <class Make>
void createDestroy(benchmark::State& state, Make make)
{
    const size_t total = static_cast<size_t>(state.range(0));
    const size_t mine = total / static_cast<size_t>(state.threads());
    std::mt19937 rng(static_cast<unsigned>(state.thread_index()) + 1);
    for (auto _ : state) {
        std::vector<decltype(make())> objects;
        objects.reserve(mine);
        for (size_t i = 0; i < mine; ++i)
            objects.push_back(make());
        // Dropped in a scattered order, as edits and undo histories let go of objects.
        std::shuffle(objects.begin(), objects.end(), rng);
        objects.clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * mine));
}

void BM_ModelObjects_CreateDestroy(benchmark::State& state)
{
    createDestroy(state, [] { return makeObject<Box>(); });
}

void BM_PlainShared_CreateDestroy(benchmark::State& state)
{
    createDestroy(state, [] { return std::make_shared<PlainObject>(); });
}

void BM_RefreshPass_1200Dirty(benchmark::State& state)
{
    clearObjectLists();
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD);
    setModelScene(scene);
    std::vector<std::shared_ptr<Box>> edited;
    for (int i = 0; i < 600; ++i)
        edited.push_back(makeObject<Box>());
    runObjectRefreshPass(0.016f);
    // Each pass: 600 edited objects from the refresh queue and 600 new ones (their first build
    // makes nodes and renderables) - the most one frame takes.
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& o : edited) {
            o->markRenderDataDirty();
            queueObjectRefresh(o.get());
        }
        std::vector<std::shared_ptr<Box>> fresh;
        for (int i = 0; i < 600; ++i)
            fresh.push_back(makeObject<Box>());
        state.ResumeTiming();
        runObjectRefreshPass(0.016f);
        state.PauseTiming();
        fresh.clear();
        state.ResumeTiming();
    }
    edited.clear();
    releaseDeferredSceneObjects();
    clearObjectLists();
    setModelScene(nullptr);
    clearSceneNodePool();
}

// The benchmark object's own share of the pass above: the same arrays made for 600 kept and
// 600 new objects, each kept one's replacing (and freeing) the arrays it held, the new ones
// dropped between passes - with no renderable, node or pick mesh made from them.
void BM_RefreshPass_BoxArraysOnly(benchmark::State& state)
{
    std::vector<BoxArrays> edited(600);
    for (auto& a : edited)
        a = makeBoxArrays();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BoxArrays> fresh(600);
        state.ResumeTiming();
        for (auto& a : edited)
            a = makeBoxArrays();
        for (auto& a : fresh)
            a = makeBoxArrays();
        benchmark::DoNotOptimize(fresh.data());
        state.PauseTiming();
        fresh.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PlainShared_CreateDestroy)->Arg(10000)->Arg(100000)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ModelObjects_CreateDestroy)->Arg(10000)->Arg(100000)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_RefreshPass_1200Dirty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshPass_BoxArraysOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
