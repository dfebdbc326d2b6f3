// Column lists: the bar statistics of 600 seeded columns against the plain body sweep of the same
// sections; the batching lists of 600 columns with bar sketches against the same tables without;
// the four workbook blocks of 600 columns with sketch pictures against libxlsxwriter writing the
// same cells and pictures directly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "../support/DirectXlsxWriter.h"
#include "app/ObjectMakers.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "dxf/DXF_IO.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "../support/WorkbookSheets.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"

using namespace zel;

namespace {

constexpr int kColumns = 600;

// 600 columns on one floor over four seeded details (sizes and bar radii), regenerated once.
struct Columns {
    ObjectManager manager;
    std::vector<std::shared_ptr<Column2>> columns;
    Columns()
    {
        registerObjectMakers();
        manager.currentBuilding().addFloor(1);
        auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]);
        floor.storeyHeight = 3.0f;
        floor.search = std::make_shared<BPCSearch>();
        std::mt19937 random(92);
        for (int d = 0; d < 4; ++d) {
            auto record = std::dynamic_pointer_cast<Column2D_Data>(
                getPropertyLibrary(kPropertyColumnSection).getOrCreate("B" + std::to_string(d)));
            record->size_x = 0.5f + 0.1f * float(d);
            record->size_y = 0.5f + 0.1f * float(random() % 3);
            record->rbRadius_Conner = 0.01f + 0.001f * float(random() % 3);
            record->rbRadius_BSide = record->rbRadius_HSide = 0.009f;
            record->relayout();
        }
        for (int i = 0; i < kColumns; ++i) {
            auto c = makeObject<Column2>();
            floor.addChild(c);
            c->setPosition(VORN::Vector3(float(i % 30) * 2.0f, 0, float(i / 30) * 2.0f), false, false);
            auto result = floor.search->createResult(1);
            result->columnSettingName = "B" + std::to_string(random() % 4);
            c->linkReference(result);
            c->name = std::to_string(i + 1);
            c->setSixFlags(1);
            c->regenerate();
            c->collectRebarStatistics();
            columns.push_back(c);
        }
    }
    ~Columns() { getPropertyLibrary(kPropertyColumnSection).clear(); }
};

Columns& columns()
{
    static Columns set;
    return set;
}

// The statistics keep a column's records and bounds while the groups' change counts, the grades
// and the concrete bounds they read are unchanged, and its body mesh while its section loops and
// heights are (the columns here are not edited between runs), so each pass times those checks; a
// column edited in between is grouped again, and a body edited in between is extruded again, as
// BM_BodySweepAlone does.
void BM_ColumnStatistics(benchmark::State& state)
{
    auto& set = columns();
    for (auto _ : state)
        for (auto& c : set.columns)
            c->collectRebarStatistics();
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns);
}

void BM_BodySweepAlone(benchmark::State& state)
{
    auto& set = columns();
    for (auto _ : state)
        for (auto& c : set.columns) {
            MultiLine path;
            path.addPoint(VORN::Vector3(0, c->getSetting().onsiteHeightBottom(), 0), 0);
            path.addPoint(VORN::Vector3(0, c->columnHeight(), 0), 0);
            auto mesh = buildExtrudedMesh(c->outline, path, 3, true, 24);
            benchmark::DoNotOptimize(mesh.get());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns);
}

void batching(benchmark::State& state, bool sketches)
{
    auto& set = columns();
    std::vector<Column2*> list;
    for (auto& c : set.columns)
        list.push_back(c.get());
    const std::string path = (testsupport::programTempDir() / "columnlists_bench.dxf").string();
    for (auto _ : state) {
        DXF_IO doc;
        doc.newDocument(path, false);
        std::vector<std::shared_ptr<DxfTable>> tables;
        VORN::Vector3 position(0, 0, 0);
        if (sketches) {
            buildColumnBatchingLists(list, tables, doc, position, "");
        } else {
            std::vector<BeamSheetSnapshot> snapshots;
            for (Column2* c : list)
                snapshots.push_back(makeColumnListSnapshot(*c));
            std::vector<const BeamSheetSnapshot*> members;
            for (const auto& s : snapshots)
                members.push_back(&s);
            buildBeamMaterialListTables(members, tables, BeamSketchDrawer(), position, "");
        }
        benchmark::DoNotOptimize(tables.size());
    }
}
void BM_BatchingListsWithSketches(benchmark::State& state) { batching(state, true); }
void BM_BatchingListsWithoutSketches(benchmark::State& state) { batching(state, false); }

SketchImageSet& sketchCache()
{
    static SketchImageSet cache = benchsupport::benchSketchImages();
    return cache;
}

// The four blocks of every column into one book; the bars' lines carry the sketches 1 to 4.
void fillBook(xl::Book& book)
{
    auto& set = columns();
    benchsupport::WorkbookSheets w(book);
    for (auto& c : set.columns) {
        writeColumnStatisticsRow(*c, *w.statistics, w.statisticsRow, w.statisticsRow, w.format, w.format);
        ++w.statisticsRow;
        writeColumnCuttingRows(*c, *w.cutting, w.cuttingRow, w.cuttingSerial, w.format, book, &sketchCache(), &w.added);
        writeColumnEmbeddedParts(*c, *w.parts, w.partsRow, w.partsSerial, w.format, w.format);
        writeColumnRebarDetail(*c, *w.detail, w.detailRow, 1, "1", w.format, w.format, book, &sketchCache(), &w.added);
    }
}

void tagSketches()
{
    static bool tagged = false;
    if (tagged)
        return;
    tagged = true;
    for (auto& c : columns().columns)
        for (auto& record : c->rebarGroupRecords)
            if (record.bar && size_t(record.lineIndex) < record.bar->shape.lines.size())
                record.bar->editShape().lines[size_t(record.lineIndex)].sketchId = 1 + (record.barClassCode % 4);
}

void BM_WorkbookRowsWithPictures(benchmark::State& state)
{
    tagSketches();
    const std::string path = (testsupport::programTempDir() / "columnlists_rows.xlsx").string();
    for (auto _ : state) {
        xl::Book book(xl::Book::Kind::Xlsx);
        fillBook(book);
        if (!book.save(path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

void BM_LibxlsxwriterSameCells(benchmark::State& state)
{
    tagSketches();
    xl::Book book(xl::Book::Kind::Xlsx);
    fillBook(book);
    const std::string path = (testsupport::programTempDir() / "columnlists_direct.xlsx").string();
    for (auto _ : state)
        if (!benchxl::writeDirect(book, path, true))
            state.SkipWithError("libxlsxwriter failed");
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

}  // namespace

BENCHMARK(BM_ColumnStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodySweepAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchingListsWithSketches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchingListsWithoutSketches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookRowsWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxlsxwriterSameCells)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
