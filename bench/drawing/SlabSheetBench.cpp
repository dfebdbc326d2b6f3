// Slab panel detail sheets: one whole sheet of the worked panel (frame, plan views, sections,
// axonometric and electrical views, tables) against appending the same number of entities to
// the document directly; and 1,000 sheets of seeded panels drawn into one document by eight
// threads against the same sheets on one thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "../../tests/drawing/slab/WorkedPanel.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"

using namespace zel;

namespace {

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

// The same number of lines appended to the document in blocks of 100.
void BM_SlabSheetRawAppend(benchmark::State& state)
{
    LayoutManager layouts;
    const SlabBenchLayout l;
    const size_t count = WorkedSheet().entities(l);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = l.document();
        state.ResumeTiming();
        for (size_t i = 0; i < count; i += 100) {
            DXF_IO::BlockScope block = doc->beginBlock({}, VORN::Vector3(float(i), 0, 0), "PC-板", true);
            for (size_t j = i; j < std::min(count, i + 100); ++j)
                doc->addLine(VORN::Vector3(float(j), 0, 0), VORN::Vector3(float(j), 100, 0), "PC-板", "BYLAYER", 256);
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(count);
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

void thousandSheets(benchmark::State& state, unsigned workers)
{
    LayoutManager layouts;
    const auto panels = seededPanels(50);
    const SlabBenchLayout l;
    constexpr int kSheets = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = l.document();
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
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_ThousandSheetsEightWorkers(benchmark::State& state) { thousandSheets(state, 8); }
void BM_ThousandSheetsOneWorker(benchmark::State& state) { thousandSheets(state, 1); }

}  // namespace

BENCHMARK(BM_SlabSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlabSheetRawAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandSheetsEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ThousandSheetsOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
