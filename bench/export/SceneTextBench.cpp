// The upload's three.js scene of a building of about 5,600 member meshes (28 floors of 200 slab
// panels): written straight from the model against the jsoncpp document and its compact writer.
// Both give the same bytes (checked once). The counter peak_kb is the heap in use at the point
// where each way holds the most (document and text together for the tree).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <stdexcept>

#include "export/ThreeJsScene.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;

std::shared_ptr<MoveableMesh> slabMesh(float w, float l, float t)
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 8; ++i)
        mesh->positions->push_back({i & 1 ? w : 0.0f, i & 2 ? t : 0.0f, i & 4 ? l : 0.0f});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        PolygonData poly;
        poly.loops.push_back({f[0], f[1], f[2], f[3]});
        mesh->polygons->push_back(std::move(poly));
    }
    mesh->updatePolygonNormals();
    mesh->computeBounds();
    return mesh;
}

struct Building {
    ObjectManager manager;

    Building()
    {
        for (int f = 0; f < 28; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            floor->setPositionPlain({0, 3.0f * float(f), 0});
            auto plate = makeObject<Plate>();
            floor->addChild(plate);
            for (int i = 0; i < 200; ++i) {
                auto panel = makeObject<subPlate>();
                plate->addChild(panel);
                panel->mesh = slabMesh(2.4f + 0.01f * float(i % 7), 3.3f + 0.1f * float(i % 11), 0.06f);
                panel->setPositionPlain({2.5f * float(i % 20), 0, 3.5f * float(i / 20)});
                panel->name = "YB-" + std::to_string(i);
            }
        }
        if (writeThreeJsSceneText(manager.currentBuilding(), 0x1234) !=
            threeJsSceneText(buildThreeJsScene(manager.currentBuilding(), 0x1234)))
            throw std::runtime_error("the two scene texts differ");
    }
};

Building& building()
{
    static Building b;
    return b;
}

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_SceneDirectWriter(benchmark::State& state)
{
    Building& b = building();
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::string text = writeThreeJsSceneText(b.manager.currentBuilding(), 0x1234);
        peak = std::max(peak, heapInUse() - before);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["peak_kb"] = double(peak) / 1024.0;
}
BENCHMARK(BM_SceneDirectWriter)->Unit(benchmark::kMillisecond);

void BM_SceneJsoncppTree(benchmark::State& state)
{
    Building& b = building();
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        const Json::Value scene = buildThreeJsScene(b.manager.currentBuilding(), 0x1234);
        std::string text = threeJsSceneText(scene);
        peak = std::max(peak, heapInUse() - before);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["peak_kb"] = double(peak) / 1024.0;
}
BENCHMARK(BM_SceneJsoncppTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
