// The member records of 4,500 slab panels (15 floors of 300): the building file writer over the
// model against FlatBuffers building the same records from values gathered beforehand. The
// program's worker pool runs as in the program, one worker per processor the benchmark may run on
// (taskset): the writer builds the panels' records on it.
#include <benchmark/benchmark.h>

#include <flatbuffers/flatbuffers.h>

#include "../support/ProgramPool.h"

#include "export/BuildingRecordWriter.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "runtime/AllocatorTuning.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;

// The program's allocator settings (src/app/main.cpp): without them the heap's top is handed back
// to the system when a pass frees its record set and faulted in again by the next, in both loops,
// which the program never does.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

struct Panels {
    ObjectManager manager;
    std::vector<SlabPanelValues> values;

    Panels()
    {
        auto setting = std::make_shared<plateSetting>();
        for (int f = 0; f < 15; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            auto plate = makeObject<Plate>();
            floor->addChild(plate);
            plate->ownSetting = setting;
            for (int i = 0; i < 300; ++i) {
                auto panel = makeObject<subPlate>();
                plate->addChild(panel);
                auto mesh = std::make_shared<MoveableMesh>();
                for (int k = 0; k < 4; ++k)
                    mesh->positions->push_back({float(k & 1), 0, float(k >> 1)});
                for (int c : {0, 1, 2, 1, 3, 2})
                    mesh->triangles->push_back(c);
                panel->mesh = mesh;
                const float w = 2.4f, l = 3.0f + 0.1f * float(i % 9);
                for (auto [x, z] : {std::pair{0.f, 0.f}, {w, 0.f}, {w, l}, {0.f, l}})
                    panel->baseOutline.addPoint({x, 0, z});
                panel->baseOutline.closeCurrentLine(true);
                for (auto [x, z] : {std::pair{0.5f, 0.5f}, {0.6f, 0.5f}, {0.6f, 0.6f}, {0.5f, 0.6f}})
                    panel->baseOutline.addPoint({x, 0, z});
                panel->baseOutline.closeCurrentLine(true);
                panel->baseOutline.lines.back().kind = 3;
                panel->baseOutline.lines.back().refName = "86型";
                values.push_back(slabPanelValues(*panel, *floor));
            }
        }
    }
};

Panels& panels()
{
    static Panels p;
    return p;
}

void BM_MemberRecordsFromTheModel(benchmark::State& state)
{
    Panels& p = panels();
    for (auto _ : state) {
        BuildingRecordSet set;
        std::vector<PictureEntry> pictures;
        writeBuildingRecords(p.manager.currentBuilding(), set, pictures);
        benchmark::DoNotOptimize(set.kinds[0].offsets.data());
    }
}
BENCHMARK(BM_MemberRecordsFromTheModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemberRecordsFromValues(benchmark::State& state)
{
    Panels& p = panels();
    for (auto _ : state) {
        BuildingRecordSet set;
        for (const SlabPanelValues& v : p.values)
            set.add(BuildingRecordSet::kSlabPanels, v.info.idText,
                    [&v](flatbuffers::FlatBufferBuilder& b) { return writeSlabPanelRecord(b, v); });
        benchmark::DoNotOptimize(set.kinds[0].offsets.data());
    }
}
BENCHMARK(BM_MemberRecordsFromValues)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    panels();
    const auto pool = benchsupport::startProgramPool();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
