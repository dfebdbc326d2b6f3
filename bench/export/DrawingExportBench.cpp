// The drawing export's floor task: 1,000 sheets of a stand-in generator (2,500 entities each, the
// slab-sheet mix of lines, polylines and texts in a block per sheet) drawn as stage tasks into one
// document and saved, on 8 workers against 1; the grid and layout choice of one file of 1,000
// records; and the grouping of 1,950 slab panels into drawing records by a keyed map against the
// literal pairwise scan (the groups must be identical). The save alone of the same 1,000 sheets,
// its blocks formatted on 1 and on 8 threads (copied into a mapping of the file, or appended in
// order).
//
// KVTA_DRAWING_BENCH_SHEETS overrides the sheet count (default 1,000), for a quick look.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/BenchAppThread.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_SubPlate.h"
#include "model/ObjectFactory.h"
#include "runtime/AllocatorTuning.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "../../tests/support/TempDir.h"

namespace {

using VORN::Vector3;
using namespace zel;

size_t sheetCount()
{
    if (const char* n = std::getenv("KVTA_DRAWING_BENCH_SHEETS"))
        if (std::atol(n) > 0)
            return static_cast<size_t>(std::atol(n));
    return 1000;
}

const std::filesystem::path& folder() { return testsupport::programTempDir(); }

// The stand-in generator: 2,500 entities of one sheet in a block inserted at the sheet point.
int standInSheet(ThreadTaskBase*, DXF_IO& document, size_t index, const Vector3& at)
{
    std::mt19937 rng(uint32_t(index) * 2654435761u + 1u);
    std::uniform_real_distribution<float> c(0, 40000);
    DXF_IO::BlockScope block = document.beginBlock({}, at * 1000.0f, "PC-板", true);
    for (int i = 0; i < 2500; ++i) {
        const int pick = i % 20;
        const Vector3 p(c(rng), c(rng), 0);
        if (pick < 14) {
            document.addLine(p, p + Vector3(c(rng) * 0.01f, c(rng) * 0.01f, 0), "PC-板", "BYLAYER", 256);
        } else if (pick < 17) {
            document.addPolyline({p, p + Vector3(300, 0, 0), p + Vector3(300, 200, 0)}, "PC-板", 0, "BYLAYER", 256);
        } else {
            document.addText("A" + std::to_string(i), p, 250, "PC-text", 256, 1.0f);
        }
    }
    return 0;
}

void BM_SheetStagesOnWorkers(benchmark::State& state)
{
    const int workers = int(state.range(0));
    MessageQueueSystem& app = benchsupport::appThread();
    const size_t sheets = sheetCount();
    const SheetGrid grid = layoutSheetGrid(std::vector<std::pair<float, float>>(sheets, {16.0f, 11.0f}), false);
    auto pool = std::make_unique<ThreadPool>(workers);
    double drawMs = 0;
    for (auto _ : state) {
        // The stages' span (until the last sheet is drawn) apart from the save after it.
        const auto started = std::chrono::steady_clock::now();
        auto drawn = std::make_shared<std::atomic<size_t>>(0);
        auto lastDrawn = std::make_shared<std::atomic<int64_t>>(0);
        const SheetStageDrawer drawer = [drawn, lastDrawn, sheets, started](ThreadTaskBase* stage, DXF_IO& document,
                                                                             size_t index, const Vector3& at) {
            const int result = standInSheet(stage, document, index, at);
            if (drawn->fetch_add(1) + 1 == sheets)
                lastDrawn->store(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
            return result;
        };
        auto document = std::make_shared<DXF_IO>();
        document->exportOptions = std::make_shared<ExportDxfParm>();
        document->newDocument((folder() / "sheets.dxf").string(), false);
        std::atomic<int> result{-2};
        ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](ThreadTaskBase*, int, int r) { result = r; });
        group->addChildTask([document, &grid, drawer](ThreadTaskBase* task) {
            return drawSheetGrid(task, document, grid, drawer);
        });
        group->submitChildren(true);
        while (result.load() == -2) {
            app.processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (result.load() != 0)
            state.SkipWithError("the floor task failed");
        drawMs = double(lastDrawn->load()) / 1000.0;
    }
    state.counters["draw_ms"] = drawMs;
    state.counters["sheets"] = double(sheets);
    state.counters["workers"] = workers;
}
BENCHMARK(BM_SheetStagesOnWorkers)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The document of the save rows, drawn once.
std::shared_ptr<DXF_IO> savedDocument()
{
    static std::shared_ptr<DXF_IO> document = [] {
        auto d = std::make_shared<DXF_IO>();
        d->exportOptions = std::make_shared<ExportDxfParm>();
        d->newDocument((folder() / "saved.dxf").string(), false);
        const size_t sheets = sheetCount();
        for (size_t n = 0; n < sheets; ++n)
            standInSheet(nullptr, *d, n, Vector3(float(n % 40) * 20.0f, float(n / 40) * 14.0f, 0));
        d->closeThreadBlocks();
        return d;
    }();
    return document;
}

// The document's save alone as the program saves it, its blocks formatted on one thread (the
// serial form) or on 8 (the formatted blocks appended in order through the file's stream).
void BM_SaveSheetsDocument(benchmark::State& state)
{
    const std::shared_ptr<DXF_IO> document = savedDocument();
    document->saveWorkers = int(state.range(0));
    document->saveMapped = false;
    for (auto _ : state)
        if (!document->save())
            state.SkipWithError("the save failed");
    state.counters["workers"] = double(state.range(0));
}
BENCHMARK(BM_SaveSheetsDocument)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same on 8 threads with each thread copying its blocks into a mapping of the file.
void BM_SaveSheetsDocumentMapped(benchmark::State& state)
{
    const std::shared_ptr<DXF_IO> document = savedDocument();
    document->saveWorkers = int(state.range(0));
    document->saveMapped = true;
    for (auto _ : state)
        if (!document->save())
            state.SkipWithError("the save failed");
    document->saveMapped = false;
    state.counters["workers"] = double(state.range(0));
}
BENCHMARK(BM_SaveSheetsDocumentMapped)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The reference of the save rows: the bytes the save wrote, written plainly into a temporary file
// in the same folder, synced and renamed over the saved file (goal: the save alone within 1.5x).
void BM_PlainWriteSyncRename(benchmark::State& state)
{
    const std::shared_ptr<DXF_IO> document = savedDocument();
    const std::string target = document->fileName;
    if (!std::filesystem::exists(target) && !document->save()) {
        state.SkipWithError("the save failed");
        return;
    }
    std::string bytes;
    {
        std::ifstream in(target, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string temp = target + ".plain";
    for (auto _ : state) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        bool ok = f != nullptr;
        constexpr size_t kChunk = 1 << 20;
        for (size_t pos = 0; ok && pos < bytes.size(); pos += kChunk)
            ok = std::fwrite(bytes.data() + pos, 1, std::min(kChunk, bytes.size() - pos), f) ==
                 std::min(kChunk, bytes.size() - pos);
        ok = f && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0 && ok;
        if (f)
            ok = std::fclose(f) == 0 && ok;
        ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
        if (!ok)
            state.SkipWithError("the plain write failed");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_PlainWriteSyncRename)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The grid and the layout choice of one file: 1,000 records over eight layouts.
void BM_GridAndLayoutChoice(benchmark::State& state)
{
    std::vector<std::shared_ptr<LayoutSet_SubPlate>> owned;
    std::vector<const LayoutSet_Base*> layouts;
    for (int i = 0; i < 8; ++i) {
        const float w = 0.4f + 0.1f * float(i), h = 0.3f + 0.07f * float(i);
        owned.push_back(std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, h, w, 0), 25.0f));
        layouts.push_back(owned.back().get());
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(0.5f, 12.0f);
    std::vector<std::pair<float, float>> extents(1000);
    for (auto& e : extents)
        e = {size(rng), size(rng) * 0.5f};
    for (auto _ : state) {
        std::vector<std::pair<float, float>> sheets;
        sheets.reserve(extents.size());
        for (const auto& [w, h] : extents) {
            const int index = chooseLayoutIndex(layouts, w, h, kDefaultTableTextHeight);
            const LayoutSet_Base& layout = *layouts[size_t(index)];
            sheets.emplace_back(layoutRectWidth(layout.sheetRect), layoutRectHeight(layout.sheetRect));
        }
        benchmark::DoNotOptimize(layoutSheetGrid(sheets, false));
    }
}
BENCHMARK(BM_GridAndLayoutChoice)->Unit(benchmark::kMicrosecond);

// 1,950 panels of 200 types on 30 floors.
struct PanelBuilding {
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<std::shared_ptr<BaseObject>> members;
    PanelBuilding()
    {
        for (int f = 0; f < 30; ++f) {
            auto floor = makeObject<FloorLayer>();
            floor->floorId = f;
            auto region = makeObject<Plate>();
            region->splitIntoPanels = 1;
            floor->addChild(region);
            for (int p = 0; p < 65; ++p) {
                auto panel = makeObject<subPlate>();
                panel->name = "YB" + std::to_string((f * 65 + p) * 7919 % 200 + 1);
                panel->verbatimName = 1;
                region->addChild(panel);
                members.push_back(panel);
            }
            floors.push_back(floor);
        }
    }
};

PanelBuilding& panelBuilding()
{
    static PanelBuilding building;
    return building;
}

// The literal baseline: each member compared with the first member of every group so far.
std::vector<std::vector<BaseObject*>> pairwiseGroups(const std::vector<std::shared_ptr<BaseObject>>& members)
{
    std::vector<std::vector<BaseObject*>> groups;
    for (const auto& member : members) {
        const std::string name = makeQualifiedName(*member, false);
        bool placed = false;
        for (auto& group : groups)
            if (makeQualifiedName(*group.front(), false) == name) {
                group.push_back(member.get());
                placed = true;
                break;
            }
        if (!placed)
            groups.push_back({member.get()});
    }
    return groups;
}

void BM_GroupingByKey(benchmark::State& state)
{
    PanelBuilding& b = panelBuilding();
    ExportDxfParm parm;
    DataSetList all;
    std::vector<DataSetList> perFloor;
    for (auto _ : state) {
        buildExportDataSets(b.members, parm, b.floors.size(), false, all, perFloor);
        benchmark::DoNotOptimize(all.data());
    }
    // Identical groups: the same member sets as the pairwise scan, whatever their order.
    std::vector<std::vector<BaseObject*>> keyed, literal = pairwiseGroups(b.members);
    for (const auto& set : all) {
        std::vector<BaseObject*> members;
        for (const auto& m : set.members)
            members.push_back(m.get());
        std::sort(members.begin(), members.end());
        keyed.push_back(members);
    }
    for (auto& g : literal)
        std::sort(g.begin(), g.end());
    std::sort(keyed.begin(), keyed.end());
    std::sort(literal.begin(), literal.end());
    if (keyed != literal)
        state.SkipWithError("the groups differ from the pairwise scan");
    state.counters["groups"] = double(all.size());
}
BENCHMARK(BM_GroupingByKey)->Unit(benchmark::kMillisecond);

void BM_GroupingPairwise(benchmark::State& state)
{
    PanelBuilding& b = panelBuilding();
    for (auto _ : state)
        benchmark::DoNotOptimize(pairwiseGroups(b.members));
}
BENCHMARK(BM_GroupingPairwise)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The program's allocator settings, so that the drawing threads grow their heaps as they do in
    // the program.
    zel::tuneAllocatorForWorkers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
