// Wall detail sheets: one whole sheet of a seeded sandwich wall with its bars in the views against
// the same sheet with hidden-line removal off (goal: at most 3x); 600 sheets of seeded walls drawn
// by 8 workers against 1 worker, same run (goal: at least 5x faster), each worker writing a new
// document every 10 sheets as a floor's file, with the process's peak memory as a counter.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/ObjectMakers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "model/ObjectManager.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// Times the drawing of wall detail sheets into in-memory documents, one sheet at a time or 600
// shared out among threads. The walls are built once, on first use and ahead of the timed loops,
// and both benchmarks draw from them. Workers share the walls and layout objects, but each fills
// its own document. The sheet number alone decides which wall is drawn and where, so the work is
// the same for any number of workers.
constexpr int kSheets = 600;
constexpr int kSeededWalls = 48;
constexpr int kSheetsPerDocument = 10;

struct SheetWalls {
    ObjectManager manager;
    LayoutManager layouts;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::shared_ptr<LayoutSet_WallOutFrame> layout =
        std::make_shared<LayoutSet_WallOutFrame>("W", LayoutRect(0, 0.594f, 0.841f, 0), 40.0f);
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();

    SheetWalls()
    {
        registerObjectMakers();
        auto floor = manager.currentBuilding().addFloor(1);
        floor->storeyHeight = 2.9f;
        // The fixed seed gives the same walls in each run; adding or moving a random() call
        // changes the walls that follow.
        std::mt19937 random(94);
        for (int i = 0; i < kSeededWalls; ++i) {
            auto wall = makeObject<Wall_prefab3D>();
            const float length = 6.0f + float(random() % 7) * 0.5f;
            wall->size = {length, 2.9f, 0.2f};
            subwall_mainSetting& m = *wall->mainSetting;
            m.haveOutsideComponent = m.haveWarmComponent = 1;
            m.wallPrefabType = int32_t(random() % 4);
            float x = 0.8f + float(random() % 4) * 0.1f;
            // A window is at most 1.2 m wide (0.8 + 4 * 0.1), so the test keeps 0.8 m of wall
            // beyond even the widest. On a 6 m wall, x = 1.1 with the largest width and gap moves
            // x to 4.5; 5.7 is past 5.2, so there is no second window.
            for (int w = 0; w < 2 && x + 1.2f < length - 0.8f; ++w) {
                const float width = 0.8f + float(random() % 5) * 0.1f;
                wall->addOpening(wall->clampOpening({x, 2.0f, x + width, 0.9f, 0}, -1));
                x += width + 1.4f + float(random() % 5) * 0.2f;
            }
            wall->layoutSegments(true);
            wall->regenerate();
            floor->addChild(wall);
            wall->name = std::to_string(i + 1);
            wall->collectRebarStatistics(false);
            walls.push_back(wall);
        }
    }

    std::shared_ptr<DXF_IO> document(bool hideLines) const
    {
        auto doc = std::make_shared<DXF_IO>();
        doc->newDocument("unused.dxf", false);
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->exportOptions->drawRebarAtWallMain = true;
        doc->exportOptions->hideLinesInViews = hideLines;
        doc->loadSheetTemplates({layout.get()}, *contents);
        return doc;
    }

    void draw(int i, const std::shared_ptr<DXF_IO>& doc) const
    {
        // Sheet numbers past 47 go round the walls again: sheet 130 draws the wall at index 34, at
        // x = 0.
        Wall_prefab3D& w = *walls[size_t(i % kSeededWalls)];
        w.drawDetailSheet(nullptr, doc, VORN::Vector3(float(i % kSheetsPerDocument) * 1.0f, 0, 0), layout, contents,
                          i, {&w}, "", 0, false);
    }
};

SheetWalls& sheetWalls()
{
    static SheetWalls set;
    return set;
}

size_t entityCount(const DXF_IO& doc)
{
    size_t n = doc.data->modelSpace->entities.size();
    for (const dx_ifaceBlock* b : doc.data->blocks)
        n += b->entities.size();
    return n;
}

void BM_OneWallSheet(benchmark::State& state, bool hideLines)
{
    auto& set = sheetWalls();
    size_t entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = set.document(hideLines);
        // Entities present before drawing are subtracted, so the counter shows the sheet's own.
        const size_t before = entityCount(*doc);
        state.ResumeTiming();
        set.draw(0, doc);
        state.PauseTiming();
        entities = entityCount(*doc) - before;
        // Freed while the clock is stopped, so teardown does not count as drawing.
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(entities);
}
BENCHMARK_CAPTURE(BM_OneWallSheet, hidden_lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneWallSheet, baseline_no_hiding, false)->Unit(benchmark::kMillisecond);

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This peak covers the whole life of the process and never falls, so the 8-worker figure
    // includes whatever ran before it.
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_WallSheetsOnWorkers(benchmark::State& state)
{
    auto& set = sheetWalls();
    const int workers = int(state.range(0));
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                std::shared_ptr<DXF_IO> doc;
                int inDocument = 0;
                // Each number goes to one worker, which stops at its first number of 600 or more;
                // with 8 workers the counter ends at 608.
                for (int i = next++; i < kSheets; i = next++) {
                    if (!doc || inDocument == kSheetsPerDocument) {
                        // The new document is built before the assignment releases the old one, so
                        // a worker briefly holds two. Both steps are timed here.
                        doc = set.document(true);
                        inDocument = 0;
                    }
                    set.draw(i, doc);
                    ++inDocument;
                }
            });
        for (auto& t : pool)
            t.join();
    }
    state.counters["sheets"] = kSheets;
    state.counters["peak_MB"] = peakMegabytes();
}
// Real time is used because the calling thread mostly waits in join, so its CPU time would miss
// the workers' drawing.
BENCHMARK(BM_WallSheetsOnWorkers)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
