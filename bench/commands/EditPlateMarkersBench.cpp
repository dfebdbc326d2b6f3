// The outline editor's endpoint markers over an opened group of 65 slab panels (about 600 outline
// vertices): placing the pooled markers after an operation, against positioning and showing 600
// pooled shapes directly (goal: at most 2 ms per operation and at most 3x the direct placement).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "commands/Command_EditPlate.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;
using VORN::Vector3;

constexpr int kMarkerPanels = 65;
constexpr int kMarkerVerticesPerPanel = 9;

struct MarkerPanels {
    ObjectManager objects;
    Command_EditPlate command;
    MarkerPanels()
    {
        for (int i = 0; i < kMarkerPanels; ++i) {
            auto panel = makeObject<subPlate>();
            panel->ownSetting = std::make_shared<plateSetting>();
            panel->baseOutline.clear();
            SingleLine line;
            for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0.1f), Vector3(2, 0, 0.1f),
                                     Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(1.5f, 0, 1.3f),
                                     Vector3(0, 0, 1.2f)})
                line.vertices.emplace_back(p);
            line.closed = true;
            panel->baseOutline.lines.push_back(line);
            panel->setPositionPlain(Vector3(0, 0, 1.4f * float(i)));
            command.editedPanels.push_back(panel);
        }
        // The pool made once, as in the first run of the command.
        command.placeEndpointMarkers();
    }
    ~MarkerPanels() { command.releaseResources(); }
};

void BM_PlaceEndpointMarkers(benchmark::State& state)
{
    MarkerPanels opened;
    for (auto _ : state) {
        opened.command.placeEndpointMarkers();
        benchmark::DoNotOptimize(opened.command.markerTags.data());
    }
    state.counters["markers"] = double(opened.command.endpointMarkers.size());
}
BENCHMARK(BM_PlaceEndpointMarkers)->Unit(benchmark::kMicrosecond);

void BM_PlacePooledShapesDirectly(benchmark::State& state)
{
    ObjectManager objects;
    std::vector<std::shared_ptr<Shape3D>> pool;
    for (int i = 0; i < kMarkerPanels * kMarkerVerticesPerPanel; ++i)
        pool.push_back(makeShape3D());
    for (auto _ : state) {
        for (size_t i = 0; i < pool.size(); ++i) {
            pool[i]->setVisible(true);
            pool[i]->setPosition(Vector3(float(i % 9), 0.061f, 1.4f * float(i / 9)), false, false);
        }
        benchmark::DoNotOptimize(pool.data());
    }
}
BENCHMARK(BM_PlacePooledShapesDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
