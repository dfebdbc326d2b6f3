// Beam detail sheets: every view, section and table of the worked beam's sheet (notches, haunch,
// shear keys, side bars, two bottom rows, built-ins) against the same views with the bars
// projected without hidden-line removal (goal: at most 3x); 300 sheets of seeded beams drawn by 8
// workers against 1 worker, same run (goal: at least 4x faster).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "../../tests/drawing/beam/WorkedBeam.h"
#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Times the drawing of beam detail sheets, first a single sheet with and without hidden-line
// removal of the bars, then a batch shared out among threads. A fixture built once regenerates the
// beams and turns them into snapshots, and the timed loops draw from these snapshots alone. Both
// go through one helper, which makes a new context for each sheet and writes its views into the
// document it is given.
constexpr int kSheets = 300;
constexpr int kSeededBeams = 16;

struct SheetBeams {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<BeamSheetSnapshot> snapshots;
    zel::test::beam::BeamFloor workedFloor;
    std::shared_ptr<Beam2> worked;
    BeamSheetSnapshot workedSnapshot;
    SheetBeams()
    {
        registerObjectMakers();
        worked = zel::test::beam::workedSheetBeam(workedFloor);
        workedSnapshot = buildBeamSheetSnapshot(*worked, {.drawing = true});
        auto type =
            std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("sheet-bench"));
        type->width = 0.3f;
        type->height = 0.6f;
        type->rebarRadius_Bottom = 0.011f;
        type->rebarCount_Bottom = 4;
        type->rebarRadius_Hoop = 0.004f;
        type->rebarSpace_Hoop = 0.2f;
        type->rebarSpaceDensty_Hoop = 0.1f;
        type->rebarCount_HoopLimb = 2;
        type->rebarCount_Twist = 2;
        type->rebarRadius_Twist = 0.006f;
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        // Seeded lengths 4 to 8 m.
        uint32_t seed = 90;
        for (int i = 0; i < kSeededBeams; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte of the seed is 0 to 255, so the added part is at most 3.98 and the
            // length stays below 8. The first step turns 90 into 1163711473, whose top byte 69
            // gives 4 + 69 / 64 = 5.08 m.
            const float length = 4.0f + float(seed >> 24) / 64.0f;
            auto r = floor->search->createResult(3);
            const float z = float(i) * 1.0f;
            for (Vector3 p : {Vector3(0, 0, z), Vector3(length, 0, z), Vector3(length, 0, z + 0.3f),
                              Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            // The same key as the record filled in above, so the seeded beams share one section.
            r->beamSettingName = "sheet-bench";
            r->prefab = r->prefabEnabled = true;
            auto beam = floor->makeBeamFromResult(r);
            beam->regenerate();
            beams.push_back(beam);
            // Taken after regenerate, so that it describes the rebuilt beam.
            snapshots.push_back(buildBeamSheetSnapshot(*beam, {.drawing = true}));
        }
    }
};

SheetBeams& sheetBeams()
{
    // Built on the first call, which the benchmarks make before their timed loops, so the set-up
    // stays out of the measured times.
    static SheetBeams b;
    return b;
}

void drawSheetViews(const BeamSheetSnapshot& snapshot, DXF_IO& doc, bool hideBars)
{
    BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
    context.hideBars = hideBars;
    zel::test::beam::drawEveryBeamSheetView(context, doc);
}

void BM_OneSheet(benchmark::State& state, bool hideBars)
{
    const BeamSheetSnapshot& snapshot = sheetBeams().workedSnapshot;
    for (auto _ : state) {
        // Creating and freeing the document is timed in both captures, which pulls their ratio a
        // little towards 1.
        DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        drawSheetViews(snapshot, doc, hideBars);
        benchmark::DoNotOptimize(doc.data.get());
    }
}
BENCHMARK_CAPTURE(BM_OneSheet, hidden_lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneSheet, baseline_no_hiding, false)->Unit(benchmark::kMillisecond);

void BM_Sheets(benchmark::State& state)
{
    const int workers = int(state.range(0));
    const auto& snapshots = sheetBeams().snapshots;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                DXF_IO doc;
                doc.newDocument("unused.dxf", false);
                // Each index goes to one worker, whichever is free next, so a slow sheet does not
                // hold up the rest. The 16 snapshots are reused by remainder: sheet 17 draws
                // snapshot 1.
                for (int i = next++; i < kSheets; i = next++)
                    drawSheetViews(snapshots[size_t(i) % snapshots.size()], doc, true);
                doc.closeThreadBlocks();
            });
        for (auto& t : pool)
            t.join();
    }
    state.counters["sheets"] = kSheets;
}
// Real time is needed because the drawing runs on spawned threads, whose work the CPU time of the
// benchmark's own thread would leave out.
BENCHMARK(BM_Sheets)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
