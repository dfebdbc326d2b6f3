// Slab panel detail sheets: one whole sheet of the worked panel (frame, plan views, sections,
// axonometric and electrical views, tables) against appending the same entities (copies of what
// the sheet wrote, block by block) to the document directly (goal: at most 5x); and 1,000 sheets of seeded panels drawn into one document by eight
// threads against the same sheets on one thread, and the same drawn and saved (the save's blocks
// formatted on as many threads).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/drawing/slab/WorkedPanel.h"
#include "../../tests/support/TempDir.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "runtime/AllocatorTuning.h"

using namespace zel;

namespace {

// The program's allocator settings (its worker pool sets them), so that the drawing threads grow
// their heaps as they do in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

struct SlabBenchLayout {
    std::shared_ptr<LayoutSet_SubPlate> layout =
        std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0.0f, 0.42f, 0.594f, 0.0f), 25.0f);
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();
    LayoutExportCopy copy;
    SlabBenchLayout()
    {
        layout->frameName = "default";
        contents->templatePath = "default";
        contents->templateBlock = "tz_template";
        copy.switches = SheetSwitchSet::current();
    }
    std::shared_ptr<DXF_IO> document() const
    {
        auto doc = std::make_shared<DXF_IO>();
        doc->newDocument("slab-bench.dxf", false);
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->loadSheetTemplates({layout.get()}, *contents);
        return doc;
    }
    void draw(const subPlate& panel, const std::shared_ptr<DXF_IO>& doc, int sheet) const
    {
        panel.drawDetailSheet(nullptr, doc, VORN::Vector3(20.0f * float(sheet % 50), -15.0f * float(sheet / 50), 0),
                              layout, contents, sheet, {}, "", 0, false, 1, 1, &copy);
    }
};

size_t entityCount(const DXF_IO& doc)
{
    size_t n = doc.data->modelSpace ? doc.data->modelSpace->entities.size() : 0;
    for (const dx_ifaceBlock* block : doc.data->blocks)
        n += block->entities.size();
    return n;
}

// The worked panel on its floor, and the number of entities its sheet writes.
struct WorkedSheet {
    std::shared_ptr<subPlate> panel = slabtest::meshedWorkedPanel(0);
    std::shared_ptr<FloorLayer> floor = slabtest::onFloor(panel, "YB1");
    size_t entities(const SlabBenchLayout& l) const
    {
        auto doc = l.document();
        const size_t before = entityCount(*doc);
        l.draw(*panel, doc, 0);
        return entityCount(*doc) - before;
    }
};

void BM_SlabSheet(benchmark::State& state)
{
    LayoutManager layouts;
    const WorkedSheet worked;
    const SlabBenchLayout l;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = l.document();
        state.ResumeTiming();
        l.draw(*worked.panel, doc, 0);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(worked.entities(l));
}

// What one sheet of the worked panel wrote, copied into fresh records and appended to a fresh
// document directly, each block's entities into a block of the same name opened on the thread
// (the sheet's own inserts, texts, dimensions and hatches among them), the model space's into the
// model space.
struct WrittenSheet {
    struct Block {
        std::string name;
        VORN::Vector3 base;
        std::vector<const DRW_Entity*> entities;
    };
    std::shared_ptr<DXF_IO> model;
    std::vector<Block> blocks;
    std::vector<const DRW_Entity*> modelSpace;
    size_t count = 0;
    explicit WrittenSheet(const SlabBenchLayout& l)
    {
        const WorkedSheet worked;
        model = l.document();
        std::vector<size_t> before;
        for (const dx_ifaceBlock* block : model->data->blocks)
            before.push_back(block->entities.size());
        const size_t modelBefore = model->data->modelSpace->entities.size();
        l.draw(*worked.panel, model, 0);
        size_t i = 0;
        for (const dx_ifaceBlock* block : model->data->blocks) {
            const size_t from = i < before.size() ? before[i] : 0;
            ++i;
            if (block->entities.size() <= from)
                continue;
            blocks.push_back({block->name, VORN::Vector3(float(block->basePoint.x), float(block->basePoint.y),
                                                         float(block->basePoint.z)),
                              {block->entities.begin() + long(from), block->entities.end()}});
            count += blocks.back().entities.size();
        }
        modelSpace.assign(model->data->modelSpace->entities.begin() + long(modelBefore),
                          model->data->modelSpace->entities.end());
        count += modelSpace.size();
    }
    void append(DXF_IO& doc) const
    {
        for (const Block& b : blocks) {
            DXF_IO::BlockScope scope = doc.beginBlock(b.name, b.base, "0", false);
            for (const DRW_Entity* e : b.entities)
                doc.addEntity(e->clone());
        }
        for (const DRW_Entity* e : modelSpace)
            doc.addEntity(e->clone());
    }
};

// The sheet's entities (copies of what it wrote, kinds and contents alike) appended directly.
// A former form appended as many LINEs instead, which measured a far cheaper kind of entity than
// the sheet holds.
void BM_SlabSheetRawAppend(benchmark::State& state)
{
    LayoutManager layouts;
    const SlabBenchLayout l;
    const WrittenSheet written(l);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = l.document();
        state.ResumeTiming();
        written.append(*doc);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(written.count);
    state.counters["blocks"] = double(written.blocks.size());
}

// Panels of seeded sizes, some with an opening.
std::vector<std::shared_ptr<subPlate>> seededPanels(size_t n)
{
    std::mt19937 random(89);
    std::uniform_real_distribution<float> length(2.0f, 4.5f), width(0.9f, 2.4f);
    std::vector<std::shared_ptr<subPlate>> out;
    for (size_t i = 0; i < n; ++i) {
        plateSetting s;
        auto panel = pipeline::rectangle(length(random), width(random), s);
        panel->thickness = 0.06f;
        panel->baseOutline.lines.front().updateOrientation();
        if (i % 3 == 0)
            panel->baseOutline.lines.push_back(slabtest::rectangleLine(0.8f, 0.3f, 1.1f, 0.6f, 1));
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        auto& rx = pipeline::group(*panel, panel->rxBars);
        for (float z = 0.1f; z < 0.8f; z += 0.2f)
            pipeline::xBar(rx, z, 0.02f, 1.9f);
        out.push_back(panel);
    }
    return out;
}

// 1,000 sheets of the seeded panels drawn into one document on workers (the calling thread one of
// them); with save, the document then saved with its blocks formatted on as many threads, as the
// export does.
void thousandSheets(benchmark::State& state, unsigned workers, bool save)
{
    LayoutManager layouts;
    const auto panels = seededPanels(50);
    const SlabBenchLayout l;
    constexpr int kSheets = 1000;
    const std::string file = (testsupport::programTempDir() / "thousand-sheets.dxf").string();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = l.document();
        if (save)
            doc->fileName = file;
        state.ResumeTiming();
        std::atomic<int> next{0};
        auto run = [&] {
            for (int i = next++; i < kSheets; i = next++)
                l.draw(*panels[size_t(i) % panels.size()], doc, i);
        };
        std::vector<std::thread> threads;
        for (unsigned w = 1; w < workers; ++w)
            threads.emplace_back(run);
        run();
        for (auto& t : threads)
            t.join();
        if (save) {
            doc->closeThreadBlocks();
            doc->saveWorkers = int(workers);
            if (!doc->save())
                state.SkipWithError("the save failed");
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_ThousandSheetsEightWorkers(benchmark::State& state) { thousandSheets(state, 8, false); }
void BM_ThousandSheetsOneWorker(benchmark::State& state) { thousandSheets(state, 1, false); }

// The same sheets drawn and saved (goal: 1 / 8 workers at least 4x).
void thousandSheetsSaved(benchmark::State& state, unsigned workers) { thousandSheets(state, workers, true); }

void BM_ThousandSheetsSavedEightWorkers(benchmark::State& state) { thousandSheetsSaved(state, 8); }
void BM_ThousandSheetsSavedOneWorker(benchmark::State& state) { thousandSheetsSaved(state, 1); }

}  // namespace

BENCHMARK(BM_SlabSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlabSheetRawAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandSheetsEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ThousandSheetsOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ThousandSheetsSavedEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ThousandSheetsSavedOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
