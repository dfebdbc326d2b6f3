// Column detail sheets: one whole sheet of a regenerated column against the same sheet with
// hidden-line removal off (occluding meshes without triangles); 240 sheets of seeded columns
// drawn into one document by 8 worker threads against the same sheets drawn by one.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/ObjectMakers.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

// Times the drawing of column detail sheets, singly with and without occluding triangles, and as a
// batch on one or eight threads. A fixture built once on first use makes as many seeded columns as
// the batch has sheets and supplies new documents with the sheet templates loaded. The benchmarks
// share these columns, so one that alters a column has to put it back before it returns. In the
// batch each sheet has its own column, while the threads write into one common document.
constexpr int kSheets = 240;

struct SheetColumns {
    ObjectManager manager;
    std::vector<std::shared_ptr<Column2>> columns;
    std::shared_ptr<LayoutSet_Column> layout =
        std::make_shared<LayoutSet_Column>("C", LayoutRect(0, 0.42f, 0.594f, 0), 30.0f);
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();

    SheetColumns()
    {
        registerObjectMakers();
        manager.currentBuilding().addFloor(1);
        auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]);
        floor.storeyHeight = 3.0f;
        floor.search = std::make_shared<BPCSearch>();
        // The standard fixes this engine's sequence for a given seed, and plain remainders avoid
        // the distributions, whose results may differ between libraries. Adding or reordering
        // calls to random changes the columns that follow.
        std::mt19937 random(91);
        for (int d = 0; d < 4; ++d) {
            auto record = std::dynamic_pointer_cast<Column2D_Data>(
                getPropertyLibrary(kPropertyColumnSection).getOrCreate("S" + std::to_string(d)));
            // size_x runs through 0.5, 0.6, 0.7 and 0.8 over the four records, while size_y is
            // picked from 0.5, 0.6 and 0.7.
            record->size_x = 0.5f + 0.1f * float(d);
            record->size_y = 0.5f + 0.1f * float(random() % 3);
            record->rbRadius_Conner = 0.01f + 0.001f * float(random() % 3);
            record->rbRadius_BSide = record->rbRadius_HSide = 0.009f;
            record->relayout();
        }
        for (int i = 0; i < kSheets; ++i) {
            auto c = makeObject<Column2>();
            floor.addChild(c);
            // Twenty columns to a row, 2 apart both ways: column 45 stands at x = 10, z = 4.
            c->setPosition(VORN::Vector3(float(i % 20) * 2.0f, 0, float(i / 20) * 2.0f), false, false);
            auto result = floor.search->createResult(1);
            result->columnSettingName = "S" + std::to_string(random() % 4);
            c->linkReference(result);
            c->name = std::to_string(i + 1);
            c->setSixFlags(1);
            c->regenerate();
            // The column forms a group of itself alone, matching the one-member list that the draw
            // calls pass.
            c->groupedObjects = {c.get()};
            c->collectRebarStatistics();
            columns.push_back(c);
        }
    }
    ~SheetColumns() { getPropertyLibrary(kPropertyColumnSection).clear(); }

    // A new document for each round keeps the entities of earlier rounds from piling up in later
    // ones.
    std::shared_ptr<DXF_IO> document() const
    {
        auto doc = std::make_shared<DXF_IO>();
        doc->newDocument("unused.dxf", false);
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->loadSheetTemplates({layout.get()}, *contents);
        return doc;
    }
};

SheetColumns& sheetColumns()
{
    static SheetColumns set;
    return set;
}

void BM_OneColumnSheet(benchmark::State& state)
{
    auto& set = sheetColumns();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = set.document();
        state.ResumeTiming();
        Column2& c = *set.columns.front();
        // The timer is still running when doc goes out of scope, so letting go of the document
        // counts as part of the round.
        c.drawDetailSheet(nullptr, doc, VORN::Vector3::ZERO, set.layout, set.contents, 0, {&c}, "", 0, false);
    }
}

// A mesh with the same points and edges but no triangles: nothing hides behind it.
std::shared_ptr<MoveableMesh> withoutTriangles(const std::shared_ptr<MoveableMesh>& mesh)
{
    // A missing mesh stays null, so the column is drawn in the same state as in the run it is
    // compared with.
    if (!mesh)
        return mesh;
    auto copy = std::make_shared<MoveableMesh>();
    copy->assign(*mesh);
    copy->triangles->clear();
    return copy;
}

void BM_OneColumnSheetNoHiddenLines(benchmark::State& state)
{
    auto& set = sheetColumns();
    Column2& c = *set.columns.front();
    // These pointers keep the original meshes alive while the column holds the stripped ones.
    const auto body = c.bodyMesh, concrete = c.mesh;
    c.bodyMesh = withoutTriangles(body);
    c.mesh = withoutTriangles(concrete);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = set.document();
        state.ResumeTiming();
        c.drawDetailSheet(nullptr, doc, VORN::Vector3::ZERO, set.layout, set.contents, 0, {&c}, "", 0, false);
    }
    // Without this the worker benchmark, which is registered later, would draw column 0 with
    // nothing hidden.
    c.bodyMesh = body;
    c.mesh = concrete;
}

void BM_ColumnSheetsOnWorkers(benchmark::State& state)
{
    auto& set = sheetColumns();
    const int workers = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = set.document();
        std::atomic<int> next{0};
        state.ResumeTiming();
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                // An index is claimed only once per round, so no two threads draw the same column
                // at the same time.
                for (int i = next++; i < kSheets; i = next++) {
                    Column2& c = *set.columns[size_t(i)];
                    // The index also spaces the sheets 20 apart along x, so the last one, 239,
                    // lies at 4780.
                    c.drawDetailSheet(nullptr, doc, VORN::Vector3(float(i) * 20, 0, 0), set.layout, set.contents, i,
                                      {&c}, "", 0, false);
                }
            });
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSheets);
}

}  // namespace

BENCHMARK(BM_OneColumnSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneColumnSheetNoHiddenLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnSheetsOnWorkers)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
