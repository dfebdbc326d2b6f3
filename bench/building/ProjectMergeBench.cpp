// The drawing part of a project merge: 30 floors, each with 200,000 reference-drawing vertices
// (1,000 entities of 200) and 10,000 texts (100 groups of 100), handed from one building record
// to the other and back, against translating the same vertex and text arrays in place. The
// counter allocs_per_vertex is the number of heap allocations of one hand-over divided by the
// vertices it moved (it must stay far below one: nothing is allocated per vertex).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "building/ProjectMerge.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

namespace {

// Counts heap allocations through a replaced global operator new, and times handing 30 floors of
// drawings between two building records against shifting the same coordinates in place. Both
// benchmarks work on one shared TwoProjects, so each must leave the drawings as the next expects
// them. They do this by turning the offset round after every pass and running an even number of
// passes. The allocation counter is read immediately before and after each hand-over, so building
// the data does not enter the figure.
std::atomic<size_t> gAllocations{0};

}  // namespace

// Replaces the allocator for the whole program, on every thread; the default array form ends up
// here too. Relaxed order is enough because the counter guards no other data.
void* operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhausted memory, so a request for 0
    // bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The memory came from malloc, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace zel;
using VORN::Vector3;

constexpr int kFloors = 30;
constexpr int kEntities = 1000;
constexpr int kVerticesPerEntity = 200;
constexpr int kGroups = 100;
constexpr int kTextsPerGroup = 100;

// Keeps its own pointers to all entities and text groups, so the in-place benchmark reaches them
// whichever building holds the floors' drawings.
struct TwoProjects {
    ObjectManager manager;
    std::vector<std::shared_ptr<Shape3D>> entities;
    std::vector<std::shared_ptr<TextBatch>> groups;

    TwoProjects()
    {
        BuildingRecord& a = manager.currentBuilding();
        BuildingRecord& b = manager.building(1);
        for (int f = 0; f < kFloors; ++f) {
            // The first building gets equally many floors but no drawing, as the place the first
            // hand-over goes to.
            a.addFloor(1);
            auto floor = b.addFloor(1);
            floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
            auto& layer = floor->mainReferenceDrawing->entityLayerMap["WALL"];
            for (int e = 0; e < kEntities; ++e) {
                auto entity = makeShape3D();
                entity->outline = std::make_shared<MultiLine>();
                for (int v = 0; v < kVerticesPerEntity; ++v)
                    entity->outline->addPoint({float(e) + 0.01f * float(v), 0, float(f) + 0.02f * float(v)});
                // Each entity is registered both as a child of the floor and in the drawing's
                // layer, besides the list used for translating.
                floor->addChild(entity);
                layer.push_back(entity);
                entities.push_back(entity);
            }
            auto& texts = floor->mainReferenceDrawing->textLayerMap["TEXT"];
            for (int g = 0; g < kGroups; ++g) {
                auto group = TextBatch::create();
                for (int t = 0; t < kTextsPerGroup; ++t)
                    group->addText()->setPosition({float(g), 0, float(t)});
                texts.push_back(group);
                groups.push_back(group);
            }
        }
    }
};

TwoProjects& projects()
{
    static TwoProjects p;
    return p;
}

MergeKinds drawingOnly()
{
    MergeKinds kinds;
    kinds.referenceDrawing = true;
    kinds.referenceTexts = true;
    return kinds;
}

void BM_MergeDrawingHandOver(benchmark::State& state)
{
    TwoProjects& p = projects();
    std::vector<int> choice(kFloors);
    // Pairs every floor with the one of the same index in the other building.
    for (int f = 0; f < kFloors; ++f)
        choice[size_t(f)] = f;
    BuildingRecord* from = &p.manager.building(1);
    BuildingRecord* into = &p.manager.currentBuilding();
    Vector3 offset(12.5f, 0, -3.25f);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations.load();
        handOverMergedFloors(*from, *into, choice, drawingOnly(), offset);
        allocations = gAllocations.load() - before;
        // Swapping the ends and negating the offset makes the next pass undo this one: +12.5 in x
        // on the way out, -12.5 on the way back. After six passes the drawings are back in
        // building 1.
        std::swap(from, into);
        offset = -offset;
    }
    // The divisor is 30 x 1,000 x 200 = 6,000,000 vertices, so 60,000 allocations in the last pass
    // would show as 0.01.
    state.counters["allocs_per_vertex"] =
        double(allocations) / (double(kFloors) * kEntities * kVerticesPerEntity);
}
BENCHMARK(BM_MergeDrawingHandOver)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_TranslateInPlace(benchmark::State& state)
{
    TwoProjects& p = projects();
    Vector3 offset(12.5f, 0, -3.25f);
    for (auto _ : state) {
        for (const auto& entity : p.entities)
            for (SingleLine& line : entity->outline->lines)
                for (auto& v : line.vertices) {
                    // Only x and z are written, since the offset's y is 0.
                    v.x += offset.x;
                    v.z += offset.z;
                }
        for (const auto& group : p.groups)
            for (const auto& element : group->snapshot())
                element->position += offset;
        // Makes the compiler treat the written coordinates as read, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
        offset = -offset;
    }
}
BENCHMARK(BM_TranslateInPlace)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
