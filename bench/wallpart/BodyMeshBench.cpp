// Wall-part bodies of one floor of a seeded tower: 280 parts in 40 walls with free-form openings
// and an outer layer standing 0.1 higher (layered bodies with step faces), against the simple
// extrusion path on the same parts (one plain prism each). Goal: layered bodies within 10x.
#include <benchmark/benchmark.h>

#include <random>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

constexpr int kWalls = 40, kPartsPerWall = 7;

// Segments hold raw pointers to the parts, so the shared pointers kept here must outlive any work
// done on the walls.
struct Floor {
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<std::shared_ptr<subwall_flat>> parts;
};

// Builds the walls part by part from a fixed seed. One random length is drawn per part whether or
// not layered is set, so both benchmarks get the same part lengths and differ only in openings and
// the outer layer.
Floor seededFloor(bool layered)
{
    Floor f;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> len(0.6f, 1.4f);
    for (int w = 0; w < kWalls; ++w) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting = std::make_shared<subwall_mainSetting>();
        wall->mainSetting->outSidePanelHeightDifference = layered ? 0.1f : 0.0f;
        float x = 0;
        for (int p = 0; p < kPartsPerWall; ++p) {
            auto part = makeObject<subwall_flat>();
            wall->addChild(part);
            wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
            wall->segments.back()->parts.push_back(part.get());
            const float l = len(rng);
            part->setPosition(VORN::Vector3(x, 0, 0), false, false);
            part->setSize(VORN::Vector3(l, 2.8f, 0.2f));
            // Even indices 0, 2, 4 and 6 get an opening, which makes four per wall and 160 on the
            // layered floor.
            if (layered && p % 2 == 0) {
                SingleLine hole;
                // The opening is placed in the wall's run, not from the part's own start: a part
                // at x = 2 with length 1 is cut from 2.2 to 2.6.
                const float x0 = x + 0.2f * l, x1 = x + 0.6f * l;
                hole.vertices = {SingleLine::Vertex(VORN::Vector3(x0, 0.9f, 0)), SingleLine::Vertex(VORN::Vector3(x1, 0.9f, 0)),
                                 SingleLine::Vertex(VORN::Vector3(x1, 1.5f, 0)), SingleLine::Vertex(VORN::Vector3(x0, 1.5f, 0))};
                hole.closed = true;
                hole.kind = 0x30;
                wall->openingOutlines.push_back(hole);
            }
            x += l;
            f.parts.push_back(part);
        }
        // The wall's length is known only now, when x has summed the lengths of its seven parts.
        wall->size = VORN::Vector3(x, 2.8f, 0.2f);
        f.walls.push_back(wall);
    }
    return f;
}

void BM_LayeredBodies(benchmark::State& state)
{
    Floor f = seededFloor(true);
    for (auto _ : state) {
        for (auto& part : f.parts) {
            // Marked again in every pass, so that each iteration asks for a rebuild and not just
            // the first.
            part->markRenderDataDirty();
            part->updateRenderData();
        }
        benchmark::DoNotOptimize(f.parts.back()->bodyMesh->positions->size());
    }
    state.counters["parts"] = double(f.parts.size());
}

// The simple extrusion path: one rectangle swept across the thickness per part.
void BM_SimpleExtrusion(benchmark::State& state)
{
    // This floor only supplies part sizes; its walls' own bodies are not updated here.
    Floor f = seededFloor(false);
    for (auto _ : state) {
        for (auto& part : f.parts) {
            // Profile and path are made inside the timed loop, so their allocations count towards
            // the baseline.
            auto profile = std::make_shared<MultiLine>();
            profile->addPoint(VORN::Vector3(0, 0, 0));
            profile->addPoint(VORN::Vector3(part->size.x, 0, 0));
            profile->addPoint(VORN::Vector3(part->size.x, part->size.y, 0));
            profile->addPoint(VORN::Vector3(0, part->size.y, 0));
            profile->closeCurrentLine(true);
            MultiLine path;
            // The sweep runs from -0.1 to 0.1, the 0.2 thickness given in seededFloor; a change
            // there has to be repeated here.
            path.addPoint(VORN::Vector3(0, 0, -0.1f));
            path.addPoint(VORN::Vector3(0, 0, 0.1f));
            auto mesh = buildExtrudedMesh(profile, path, 3, true, 24);
            benchmark::DoNotOptimize(mesh->positions->size());
        }
    }
    state.counters["parts"] = double(f.parts.size());
}

}  // namespace

BENCHMARK(BM_LayeredBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleExtrusion)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
