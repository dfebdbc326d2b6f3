// Dropping the renderables of a floor from the scene: 5,000 against 500 (removal must stay
// constant-time per renderable, so ten times the renderables may cost at most about ten times
// as long), alone in the scene (closing a project) and with 20,000 renderables of other floors
// left standing. The in-run references: the same renderables deleted with no scene manager
// keeping them, and the former list (search and erase in one vector per type) on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace zel;

namespace {

struct Scene {
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD);
    Scene() { setModelScene(scene); }
    ~Scene()
    {
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // One floor: a node per member, four renderables on it (lines, highlight lines, faces,
    // see-through faces), as model objects hold them.
    std::vector<VORN::MovableObject*> makeFloor(int renderables, std::vector<VORN::SceneNode*>& nodes)
    {
        std::vector<VORN::MovableObject*> out;
        out.reserve(size_t(renderables));
        VORN::SceneNode* node = nullptr;
        for (int i = 0; i < renderables; ++i) {
            if (i % 4 == 0) {
                node = scene->getRootSceneNode(VORN::SCENE_STATIC)->createChildSceneNode(VORN::SCENE_STATIC);
                nodes.push_back(node);
            }
            VORN::MovableObject* r = scene->createMovableObject(
                DynamicRenderableFactory::FACTORY_TYPE_NAME, scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC));
            node->attachObject(r);
            out.push_back(r);
        }
        return out;
    }
};

void BM_SceneDropFloor(benchmark::State& state)
{
    Scene s;
    std::vector<VORN::SceneNode*> standingNodes;
    const std::vector<VORN::MovableObject*> standing = s.makeFloor(int(state.range(1)), standingNodes);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<VORN::SceneNode*> nodes;
        const std::vector<VORN::MovableObject*> floor = s.makeFloor(int(state.range(0)), nodes);
        s.scene->updateSceneGraph();
        state.ResumeTiming();
        // Members die in the order the floor holds them.
        for (VORN::MovableObject* r : floor)
            s.scene->destroyMovableObject(r);
        state.PauseTiming();
        for (VORN::SceneNode* n : nodes)
            s.scene->destroySceneNode(n);
        state.ResumeTiming();
    }
    if (s.scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME) != standing.size())
        state.SkipWithError("renderables left behind");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Arguments: the floor's renderables, the renderables standing in the scene.
BENCHMARK(BM_SceneDropFloor)
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({500, 20000})
    ->Args({5000, 20000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Reference: the same renderables made and deleted with no scene manager listing them.
void BM_PlainDropFloor(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<DynamicRenderable>> floor;
        for (int i = 0; i < state.range(0); ++i)
            floor.push_back(std::make_unique<DynamicRenderable>(VORN::IdType(i + 1), nullptr, nullptr));
        state.ResumeTiming();
        floor.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainDropFloor)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: the list the scene manager kept before, one vector of every movable of the type,
// each removal a search and an erase (no objects made or freed).
void BM_FormerListDropFloor(benchmark::State& state)
{
    const size_t floorSize = size_t(state.range(0)), standing = size_t(state.range(1));
    std::vector<uintptr_t> ids(standing + floorSize);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = i + 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uintptr_t> list = ids;
        state.ResumeTiming();
        for (size_t i = standing; i < ids.size(); ++i) {
            auto found = std::find(list.begin(), list.end(), ids[i]);
            if (found != list.end())
                list.erase(found);
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormerListDropFloor)
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({500, 20000})
    ->Args({5000, 20000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
