// The recognition run of the reverse-modelling processor over a seeded drawing of 120 detail
// sheets (300,000 lines, 42,000 texts):
// - the whole run on 8 workers against the same run without a task, on one thread;
// - the sheet steps taking their entries from per-sheet index lists against the plain scan of
//   every shared list per sheet: entries visited, and identical contents (checked, else abort).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "../support/BenchAppThread.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetGathering.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace {

using zel::ParmTabSearchProssor;
using zel::StrReferenceGraph;

// Sets the size of a generated drawing that all benchmarks here share and only read through its
// graph. Drawing fills the layers and categories of that graph, and runOnce() sends a new
// processor over it, serving the application thread's queue until the run reports its end. The run
// hooks are shared by all processors, so runOnce() sets them before the start and clears them
// afterwards. contents() turns the sheets of a run into text, by which two runs are compared.
constexpr int kSheets = 120;
constexpr int kLinesPerSheet = 2500;
constexpr int kTextsPerSheet = 350;

struct Drawing {
    std::shared_ptr<StrReferenceGraph> graph = std::make_shared<StrReferenceGraph>();
    uint32_t state = 12345;

    float next()
    {
        // The unsigned product wraps at 32 bits by design. Dropping the low 8 bits leaves 24,
        // which a float holds exactly, so the result is at least 0 and stays below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    zel::SingleLine line(std::initializer_list<std::pair<float, float>> points, bool closed = false)
    {
        zel::SingleLine l;
        for (auto [x, z] : points)
            l.addPoint(VORN::Vector3(x, 0, z), 0);
        l.closed = closed;
        return l;
    }
    std::shared_ptr<zel::Shape3D> entity(const std::string& layer, int category)
    {
        auto shape = zel::makeShape3D();
        shape->outline = std::make_shared<zel::MultiLine>();
        graph->entityLayerMap[layer].push_back(shape);
        // Layer and category list the same shape, so lines added later show in both. A negative
        // category keeps the shape in its layer only.
        if (category >= 0)
            graph->entityCategory(category).push_back(shape);
        return shape;
    }
    void text(const std::string& layer, float x, float z, const std::string& s, bool leader = false)
    {
        auto& batches = graph->textLayerMap[layer];
        // All texts of a layer share one batch, made by the first call for that layer. Only that
        // call looks at leader, so a layer has to be used with the same value throughout.
        if (batches.empty()) {
            batches.push_back(zel::TextBatch::create());
            if (leader)
                graph->textCategories[5].push_back(batches.back());
        }
        auto e = batches.back()->addText();
        e->setTextUtf8(s.c_str());
        e->position = VORN::Vector3(x, 0, z);
        e->bounds = {-0.05f, -0.025f, 0.05f, 0.025f};
        e->fontSize = 0.05f;
    }

    Drawing()
    {
        for (int s = 0; s < kSheets; ++s) {
            const float ox = float(s % 12) * 9.0f, oz = float(s / 12) * 7.0f;
            entity("图框", 19)->outline->lines.push_back(line({{ox, oz}, {ox + 8.4f, oz}, {ox + 8.4f, oz + 5.94f}, {ox, oz + 5.94f}}, true));
            // A table of 10 rows and 4 columns.
            auto table = entity("表格", 20);
            table->outline->lines.push_back(line({{ox + 5, oz + 0.5f}, {ox + 8, oz + 0.5f}, {ox + 8, oz + 3.5f}, {ox + 5, oz + 3.5f}}, true));
            // The table is 3 x 3, so 10 rows are 0.3 high and 4 columns 0.75 wide. Nine row lines,
            // three column lines and the border make 13 lines.
            for (int r = 1; r < 10; ++r)
                table->outline->lines.push_back(line({{ox + 5, oz + 0.5f + 0.3f * float(r)}, {ox + 8, oz + 0.5f + 0.3f * float(r)}}));
            for (int c = 1; c < 4; ++c)
                table->outline->lines.push_back(line({{ox + 5 + 0.75f * float(c), oz + 0.5f}, {ox + 5 + 0.75f * float(c), oz + 3.5f}}));
            // Each text sits at mid-height of its row: row 0 spans 0.5 to 0.8 and its texts lie at
            // 0.65.
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 4; ++c)
                    text("文字", ox + 5.2f + 0.75f * float(c), oz + 0.65f + 0.3f * float(r), "T" + std::to_string(r * 4 + c));
            entity("轮廓", 21)->outline->lines.push_back(line({{ox + 1, oz + 1}, {ox + 4, oz + 1}, {ox + 4, oz + 3}, {ox + 1, oz + 3}}, true));
            auto truss = entity("桁架", 22);
            auto bars = entity("底筋", 23);
            // Twenty lines along x and twenty along z, all inside the outline, which runs from 1
            // to 4 in x and from 1 to 3 in z.
            for (int i = 0; i < 20; ++i) {
                truss->outline->lines.push_back(line({{ox + 1.2f, oz + 1.1f + 0.09f * float(i)}, {ox + 3.8f, oz + 1.1f + 0.09f * float(i)}}));
                bars->outline->lines.push_back(line({{ox + 1.1f + 0.13f * float(i), oz + 1.05f}, {ox + 1.1f + 0.13f * float(i), oz + 2.95f}}));
            }
            text("引注", ox + 2, oz + 3.02f, "A80", true);
            // Dimension lines and texts over the whole sheet.
            auto clutter = entity("标注", -1);
            // Frame, table, outline and the 40 truss and bar lines make 54, so 2,446 lines are
            // left to reach kLinesPerSheet. If lines are added above, this sum must follow.
            const int used = 1 + 13 + 1 + 40;
            for (int i = 0; i < kLinesPerSheet - used; ++i) {
                // Even the largest values end at x = 8.35 and z = 5.8, inside the frame of 8.4 x
                // 5.94, so no line reaches into a neighbouring sheet.
                const float x = ox + 0.1f + next() * 8.0f, z = oz + 0.1f + next() * 5.6f;
                clutter->outline->lines.push_back(line({{x, z}, {x + 0.05f + 0.2f * next(), z + 0.1f * next()}}));
            }
            // The 41 are the 40 table texts and the one leader text.
            for (int i = 0; i < kTextsPerSheet - 41; ++i)
                text("标注文字", ox + 0.2f + next() * 7.8f, oz + 0.2f + next() * 5.5f, std::to_string(i));
        }
    }
};

Drawing& drawing()
{
    // Built on the first call. The benchmarks call drawing() before their loops, which keeps the
    // building out of the measured time.
    static Drawing d;
    return d;
}

// Two runs give equal text when their sheets come in the same order with the same frame corners
// and the same numbers of cells, lines and texts. The entries themselves are not written out.
std::string contents(const ParmTabSearchProssor& p)
{
    std::ostringstream out;
    for (const zel::DwgDraw_SingleSubPlate* s : p.sheets) {
        out << s->frameRect[0] << "," << s->frameRect[3] << ":";
        for (const zel::SheetTable& t : s->tables)
            out << " t" << t.cells.size() << "/" << t.innerLines.size();
        for (const zel::SheetView& v : s->views)
            out << " v" << v.trussLines.size() << "/" << v.barLines.size() << "/" << v.otherLines.size() << "/"
                << v.texts.size();
        out << "\n";
    }
    return out.str();
}

std::unique_ptr<ParmTabSearchProssor> runOnce(bool withPool, bool wholeLists)
{
    (void)benchsupport::appThread();
    // The pool is not handed to the processor; that it exists during the run is what makes the
    // difference. It lives until runOnce() returns, after the end was reported.
    std::unique_ptr<zel::ThreadPool> pool;
    if (withPool)
        pool = std::make_unique<zel::ThreadPool>(8);
    bool finished = false;
    ParmTabSearchProssor::runHooks().setBusy = [](bool) {};
    ParmTabSearchProssor::runHooks().showProgress = [](float) {};
    // Captures a local by reference, so this hook must not outlive the call.
    ParmTabSearchProssor::runHooks().onFinished = [&finished](ParmTabSearchProssor&) { finished = true; };
    ParmTabSearchProssor::runHooks().scanWholeLists = wholeLists;
    auto p = std::make_unique<ParmTabSearchProssor>();
    p->refGraph = drawing().graph.get();
    p->startSearch(zel::SearchParams());
    // The end is reported through the hook, so this thread has to keep serving the queue; there is
    // no time limit. The pause can add about 200 microseconds to a measured run.
    while (!finished) {
        benchsupport::appThread().processIncoming();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Drops the reference to finished before it goes out of scope, and gives the next run default
    // hooks.
    ParmTabSearchProssor::runHooks() = {};
    return p;
}

void BM_RunOnWorkers(benchmark::State& state)
{
    (void)drawing();
    for (auto _ : state) {
        auto p = runOnce(true, false);
        benchmark::DoNotOptimize(p->sheets.size());
        state.counters["sheets"] = double(p->sheets.size());
    }
}
// Real time, because the work is done on the pool's threads and the CPU time of the calling thread
// would miss it.
BENCHMARK(BM_RunOnWorkers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RunWithoutTask(benchmark::State& state)
{
    (void)drawing();
    for (auto _ : state) {
        auto p = runOnce(false, false);
        benchmark::DoNotOptimize(p->sheets.size());
    }
}
BENCHMARK(BM_RunWithoutTask)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The counters are the result here, not the time, which covers both runs and their comparison.
// Both go without a pool, so they differ only in how the sheet steps find their entries.
void BM_ContentsIndexedAgainstWholeLists(benchmark::State& state)
{
    (void)drawing();
    for (auto _ : state) {
        auto indexed = runOnce(false, false);
        auto whole = runOnce(false, true);
        if (contents(*indexed) != contents(*whole)) {
            std::fprintf(stderr, "the indexed sheet steps took other entries than the whole-list scan\n");
            std::abort();
        }
        state.counters["visited_indexed"] = double(indexed->visitedEntries);
        state.counters["visited_whole_lists"] = double(whole->visitedEntries);
        // The lower bound of 1 avoids a division by zero when the indexed run visits nothing.
        state.counters["ratio"] = double(whole->visitedEntries) / double(std::max<int64_t>(1, indexed->visitedEntries));
    }
}
BENCHMARK(BM_ContentsIndexedAgainstWholeLists)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace {
void BM_GatherNonFrameLines(benchmark::State& state)
{
    (void)drawing();
    ParmTabSearchProssor p;
    p.refGraph = drawing().graph.get();
    std::vector<const zel::Shape3D*> objects;
    // Collects the shapes of all layers before the timing. The cast holds because entity() puts
    // nothing but Shape3D objects into these lists, and the graph keeps them alive.
    for (const auto& [name, list] : drawing().graph->entityLayerMap)
        for (const auto& o : list)
            objects.push_back(static_cast<const zel::Shape3D*>(o.get()));
    for (auto _ : state) {
        std::vector<zel::LineRect> out;
        p.gatherLineRects(nullptr, objects, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_GatherNonFrameLines)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
