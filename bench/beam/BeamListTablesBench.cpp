// Beam lists: bar tables and part lists (snapshots) of 1,800 beams on 8 workers against grouping
// the same bars with collectRebarLineRecords alone; statistics and material-list tables with bar
// sketches against the same without; the four workbook blocks of 1,800 beams with sketch
// pictures against the same rows as text (file sizes reported).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/DXF_IO.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/AllocatorTuning.h"
#include "../support/WorkbookSheets.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"

using namespace zel;

namespace {

// The program's allocator settings (src/app/main.cpp): freed blocks stay in the heap rather than
// being returned to the kernel and faulted in anew on the next round, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kWorkers = 8;
// Gives 8 x 8 = 64 real beams. Each worker has its own eight, so no beam is used by two threads at
// once.
constexpr int kBeamsPerWorker = 8;
constexpr int kTotal = 1800;

// Fixture of 64 regenerated beams on one floor, all of section type "bench" but of differing
// lengths.
struct Beams {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Beam2>> beams;
    Beams()
    {
        registerObjectMakers();
        auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("bench"));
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
        for (int i = 0; i < kWorkers * kBeamsPerWorker; ++i) {
            auto r = floor->search->createResult(3);
            const float z = float(i) * 1.0f;
            // Lengths run from 4 m to 8 m in steps of 1 m and then repeat: beam 7 is 4 + 7 % 5 = 6
            // m long.
            const float length = 4.0f + float(i % 5);
            for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(length, 0, z),
                                    VORN::Vector3(length, 0, z + 0.3f), VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "bench";
            r->prefab = r->prefabEnabled = true;
            auto beam = floor->makeBeamFromResult(r);
            beam->regenerate();
            beams.push_back(beam);
        }
    }
};

// Built on the first call and shared by all later ones, so a job that altered a beam would change
// what the following benchmarks measure. Callers fetch it before their timed loop, which keeps the
// construction out of the times.
Beams& sharedBeams()
{
    static Beams b;
    return b;
}

// Runs job(beam) for 1,800 beams: worker w takes its own eight beams in turn.
template <class Job>
void onWorkers(Beams& b, Job job)
{
    std::vector<std::thread> threads;
    // w is captured by value because the loop goes on changing it while threads start. b and job
    // are captured by reference, which holds because all threads are joined before this function
    // returns.
    for (int w = 0; w < kWorkers; ++w)
        threads.emplace_back([&, w] {
            // Worker 3 takes i = 3, 11, 19 and so on, which map to beams 24, 25, 26; at i = 67, 67
            // / 8 = 8 wraps to 0 and it is back at beam 24. Each worker does 225 of the 1,800.
            for (int i = w; i < kTotal; i += kWorkers)
                job(*b.beams[size_t(w * kBeamsPerWorker + (i / kWorkers) % kBeamsPerWorker)]);
        });
    for (auto& t : threads)
        t.join();
}

void BM_BarTablesAndPartLists(benchmark::State& state)
{
    Beams& b = sharedBeams();
    for (auto _ : state) {
        // Atomic because all eight workers add to it; the total only keeps the results in use.
        std::atomic<size_t> rows{0};
        onWorkers(b, [&](Beam2& beam) {
            const BeamSheetSnapshot s = buildBeamSheetSnapshot(beam);
            rows += s.barRows.size() + s.parts.size();
        });
        benchmark::DoNotOptimize(rows.load());
    }
    state.counters["beams"] = kTotal;
}

// Baseline for the snapshots: the same beams are spread over the workers in the same way, but only
// the grouping of their bars is run, slot by slot.
void BM_LineRecordsAlone(benchmark::State& state)
{
    Beams& b = sharedBeams();
    for (auto _ : state) {
        std::atomic<size_t> groups{0};
        onWorkers(b, [&](Beam2& beam) {
            for (RebarBatch* g : beam.barSlots)
                if (g)
                    groups += collectRebarLineRecords(g->copyRebarList(true), nullptr, false, 0).size();
        });
        benchmark::DoNotOptimize(groups.load());
    }
    state.counters["beams"] = kTotal;
}

// Makes 1,800 snapshots from the 64 beams by going round them, each with a name of its own: i = 64
// uses beam 0 again and is called KL65.
std::vector<BeamSheetSnapshot> snapshots(bool withSketchIds)
{
    Beams& b = sharedBeams();
    std::vector<BeamSheetSnapshot> out;
    for (int i = 0; i < kTotal; ++i) {
        out.push_back(buildBeamSheetSnapshot(*b.beams[size_t(i) % b.beams.size()]));
        out.back().qualifiedName = "KL" + std::to_string(i + 1);
        int k = 0;
        // Ids cycle through 1 to 4 and start afresh for each beam, so five rows get 1, 2, 3, 4, 1.
        // Without sketches every row gets -1.
        for (auto& row : out.back().barRows)
            row.sketchId = withSketchIds ? 1 + (k++ % 4) : -1;
    }
    return out;
}

void tables(benchmark::State& state, bool sketches)
{
    // The list below holds pointers into this vector, so it must outlive the list and not grow.
    // Row sketch ids are -1 in both variants; here the drawer passed in makes the difference.
    const auto beams = snapshots(false);
    std::vector<const BeamSheetSnapshot*> list;
    std::vector<BeamStatisticsGroup> groups;
    for (const auto& s : beams) {
        list.push_back(&s);
        // One group per beam, with count 1, so the statistics tables get 1,800 groups and nothing
        // is merged beforehand.
        BeamStatisticsGroup g;
        g.names = {s.qualifiedName};
        g.count = 1;
        g.volume = s.volume;
        g.weight = s.weight;
        groups.push_back(g);
    }
    for (auto _ : state) {
        // A new document for each pass keeps sketches drawn in one pass from piling up in the
        // next.
        DXF_IO doc;
        doc.newDocument((testsupport::programTempDir() / "beamlists_bench.dxf").string(), false);
        std::vector<std::shared_ptr<DxfTable>> stats, material;
        buildBeamStatisticsTables(groups, stats, "");
        VORN::Vector3 cursor(0, 0, 0);
        // An empty BeamSketchDrawer stands for no sketches; all other arguments are the same in
        // both variants.
        buildBeamMaterialListTables(list, material, sketches ? documentSketchDrawer(doc) : BeamSketchDrawer(), cursor,
                                    "");
        benchmark::DoNotOptimize(material.size() + stats.size());
    }
}
void BM_TablesWithSketches(benchmark::State& state) { tables(state, true); }
void BM_TablesWithoutSketches(benchmark::State& state) { tables(state, false); }

void workbook(benchmark::State& state, bool pictures)
{
    // Both variants use snapshots with sketch ids, so the rows are equal and only the image set
    // passed to the writers differs.
    const auto beams = snapshots(true);
    const SketchImageSet cache = benchsupport::benchSketchImages();
    const std::string path =
        (testsupport::programTempDir() / (pictures ? "beamlists_pic.xlsx" : "beamlists_text.xlsx")).string();
    for (auto _ : state) {
        // Book and sheets are made anew in each pass, so row and serial counters start over and no
        // rows carry on from the last one.
        xl::Book book(xl::Book::Kind::Xlsx);
        benchsupport::WorkbookSheets w(book);
        const SketchImageSet* c = pictures ? &cache : nullptr;
        for (const auto& s : beams) {
            // This loop moves only the statistics row on itself; the other row and serial counters
            // are just handed to their writers.
            writeBeamStatisticsRow(s, *w.statistics, w.statisticsRow, w.statisticsRow, w.format, w.format);
            ++w.statisticsRow;
            writeBeamCuttingListRows(s, *w.cutting, w.cuttingRow, w.cuttingSerial, w.format, w.format, book, c,
                                     &w.added);
            writeBeamEmbeddedPartRows(s, *w.parts, w.partsRow, w.partsSerial, w.format, w.format);
            writeBeamRebarDetailBlock(s, *w.detail, w.detailRow, 1, "1", "P", w.format, w.format, book, c, &w.added);
        }
        // Saving is part of the timed work. Each pass writes to the same path, so the size read
        // after the loop is that of the last book saved.
        book.save(path);
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}
void BM_WorkbookWithPictures(benchmark::State& state) { workbook(state, true); }
void BM_WorkbookAsText(benchmark::State& state) { workbook(state, false); }

}  // namespace

// Wall-clock time is used for the two threaded benchmarks, because the main thread mostly waits in
// join() and its CPU time would leave out the workers.
BENCHMARK(BM_BarTablesAndPartLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineRecordsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TablesWithSketches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesWithoutSketches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookAsText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
