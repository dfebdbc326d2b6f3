// One floor plan: a seeded floor of 200 worked panels (holes, cable boxes, water stops), 40 walls,
// 40 beams and 40 columns drawn with every geometry section, against appending the same entities
// (copies of what the plan wrote) to the document directly; and 30 such floors drawn into one
// document by eight threads (each floor in a block of its own) against one thread, the plan alone
// and the whole floor drawing with the members' bars.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <random>
#include <vector>

#include "../../tests/drawing/plan/WorkedFloor.h"
#include "drawing/plan/FloorMemberDrawings.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "drawing/plan/FloorPlanGeometry.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "slab/Plate.h"

using namespace zel;

namespace {

constexpr uint64_t kAllSections = kPlanReferenceAndPanels | kPlanFillColumns | kPlanFillWalls | kPlanHatchPanels |
                                  kPlanAxisNet | kPlanMembers | kPlanSlabJoints | kPlanHolesAndBoxes | kPlanHandHoles;

// The worked floor, grown to a storey: panels side by side in rows, members spread over it.
struct SeededFloor {
    plantest::WorkedFloor worked;
    std::vector<std::shared_ptr<BaseObject>> keep;
    SeededFloor()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(0.0f, 60.0f);
        auto region = makeObject<Plate>();
        worked.floor->addChild(region);
        for (int i = 0; i < 200; ++i) {
            auto panel = slabtest::workedPanel(0);
            SingleLine stop = slabtest::rectangleLine(2.0f, 0.5f, 2.2f, 0.6f, 4);
            stop.refName2 = "ZS-1";
            panel->baseOutline.lines.push_back(stop);
            panel->setPositionPlain({3.1f * float(i % 20), 0, 1.3f * float(i / 20)});
            region->addChild(panel);
            keep.push_back(panel);
        }
        for (int i = 0; i < 40; ++i) {
            auto beam = makeObject<Beam2>();
            beam->mesh = plantest::boxMesh({2, 0.25f, 0.1f});
            beam->setPositionPlain({spread(random), 0, spread(random)});
            worked.floor->addChild(beam);
            auto column = makeObject<Column2>();
            column->mesh = plantest::boxMesh({0.25f, 1.5f, 0.25f});
            column->setPositionPlain({spread(random), 0, spread(random)});
            worked.floor->addChild(column);
            auto wall = makeObject<Wall_prefab3D>();
            wall->size = {4, 2.9f, 0.2f};
            wall->setPositionPlain({spread(random), 0, spread(random)});
            worked.floor->addChild(wall);
            auto merged = makeObject<subwall_allMerged>();
            merged->size = wall->size;
            wall->addChild(merged);
            wall->mergedPart = merged.get();
            keep.insert(keep.end(), {beam, column, wall, merged});
        }
    }
};

std::unique_ptr<DXF_IO> freshDocument()
{
    auto document = std::make_unique<DXF_IO>();
    document->newDocument("floor-plan-bench.dxf", false);
    return document;
}

void BM_FloorPlan(benchmark::State& state)
{
    const SeededFloor floor;
    const VORN::Matrix4 view = plantest::planView();
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = freshDocument();
        const size_t before = document->data->modelSpace->entities.size();
        state.ResumeTiming();
        drawPlanGeometry(nullptr, *document, *floor.worked.floor, view, view, kAllSections);
        state.PauseTiming();
        written = document->data->modelSpace->entities.size() - before;
        document.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(written);
}

void BM_FloorPlanRawAppend(benchmark::State& state)
{
    const SeededFloor floor;
    const VORN::Matrix4 view = plantest::planView();
    // What one plan writes, copied once; every round appends fresh copies of it.
    auto model = freshDocument();
    const size_t before = model->data->modelSpace->entities.size();
    drawPlanGeometry(nullptr, *model, *floor.worked.floor, view, view, kAllSections);
    std::vector<const DRW_Entity*> plan(model->data->modelSpace->entities.begin() + long(before),
                                        model->data->modelSpace->entities.end());
    for (auto _ : state) {
        state.PauseTiming();
        auto document = freshDocument();
        std::vector<DRW_Entity*> copies;
        copies.reserve(plan.size());
        for (const DRW_Entity* e : plan)
            copies.push_back(e->clone());
        state.ResumeTiming();
        for (DRW_Entity* e : copies)
            document->addEntity(e);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(plan.size());
}

// Thirty floors, each plan in a block of its own, drawn by the given number of threads; with
// members, the whole floor drawing with the panels' bars and truss bars (their members prepared
// once, before the rounds).
void drawFloors(benchmark::State& state, int threads, bool members = false)
{
    constexpr int kFloors = 30;
    std::vector<std::unique_ptr<SeededFloor>> floors;
    for (int i = 0; i < kFloors; ++i)
        floors.push_back(std::make_unique<SeededFloor>());
    const VORN::Matrix4 view = plantest::planView();
    constexpr uint64_t kWithMembers = kAllSections | 0x2000000 | 0x20 | 0x40;
    auto inputs = std::make_shared<FloorMemberInputs>();
    if (members)
        for (auto& floor : floors)
            prepareMemberDrawings(*floor->worked.floor, kWithMembers, *inputs);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = freshDocument();
        state.ResumeTiming();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = t; i < kFloors; i += threads) {
                    auto block = document->beginBlock("Plan-" + std::to_string(i), VORN::Vector3::ZERO, "0", false);
                    const FloorLayer& floor = *floors[size_t(i)]->worked.floor;
                    if (members)
                        exportFloorDrawing(nullptr, *document, floor, VORN::Vector3::ZERO, kWithMembers, inputs);
                    else
                        drawPlanGeometry(nullptr, *document, floor, view, view, kAllSections);
                }
            });
        for (auto& worker : workers)
            worker.join();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

void BM_ThirtyFloorsEightThreads(benchmark::State& state) { drawFloors(state, 8); }
void BM_ThirtyFloorsOneThread(benchmark::State& state) { drawFloors(state, 1); }
void BM_ThirtyFloorsWithMembersEightThreads(benchmark::State& state) { drawFloors(state, 8, true); }
void BM_ThirtyFloorsWithMembersOneThread(benchmark::State& state) { drawFloors(state, 1, true); }

}  // namespace

BENCHMARK(BM_ThirtyFloorsEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThirtyFloorsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThirtyFloorsWithMembersEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThirtyFloorsWithMembersOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FloorPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPlanRawAppend)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
