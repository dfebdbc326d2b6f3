// The preparation of a beam drawing export on the application thread, for 33 floors holding
// 1,800 precast beams: the whole preparation as the export entry calls it (numbering check,
// layouts, records, file names and write tests), against its own first step, the member refresh
// that settles every beam's pending bar rebuilds. Goal: what the preparation does beyond the
// refresh takes at most 10 % of the refresh (counter "beyond_pct"). Every beam number has its own
// length, so that the export's comparison finds identical beams exactly among those of one name:
// 55 records over all floors, 1,800 per floor (counter "records"); with the storeys' five
// lengths shared by every fifth number it found 5 and 165, which left most of the record work out.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "layout/LayoutManager.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "../support/BeamStoreys.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;

constexpr int kFloors = 33, kBeams = 1800;

struct Scene {
    ObjectManager objects;
    LayoutManager layouts;
    os::ScriptedMessageBoxes boxes;
    std::vector<FloorLayer*> floors;
    std::vector<std::shared_ptr<RebarData>> bars;
    const testsupport::TempDir scratch{"kvta-prepare-bench"};
    const std::filesystem::path& folder = scratch.path();

    Scene()
    {
        os::setMessageBoxBackend(&boxes);
        floors = benchbeams::addBeamStoreys(objects.currentBuilding(), kFloors, kBeams, true);
        for (FloorLayer* floor : floors)
            for (const auto& member : exportMembersOf(*floor, kExportBeams))
                for (const auto& child : member->getChildren())
                    if (child && child->getTypeFlag() == RebarBatch::kTypeFlag)
                        for (const auto& bar : static_cast<RebarBatch&>(*child).copyRebarList(true))
                            bars.push_back(bar);
    }
    ~Scene()
    {
        os::setMessageBoxBackend(nullptr);
    }
    void markBarsPending()
    {
        for (const auto& bar : bars)
            bar->rebuildPending = true;
    }
    std::shared_ptr<ExportDxfParm> options(bool perFloor) const
    {
        auto parm = std::make_shared<ExportDxfParm>();
        parm->memberKind = 1;
        parm->outputFolder = folder.string();
        parm->floors = floors;
        parm->autoScale = true;
        parm->classifyByFloor = perFloor ? 1 : 0;
        return parm;
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Iteration time: the preparation beyond the refresh, measured with the bars settled (the
// preparation less its own refresh walk, both small, so the refresh's noise stays out). Counters:
// the refresh with every bar pending, the whole preparation with every bar pending, and the
// share. Argument 0: beams of one name form one record over all floors (55 records); 1: records
// per floor (1,800).
void BM_PreparationBeyondRefresh(benchmark::State& state)
{
    Scene& s = scene();
    const auto parm = s.options(state.range(0) != 0);
    double refreshMs = 0, prepareMs = 0, beyondMs = 0;
    size_t records = 0;
    const auto refreshAll = [&s] {
        for (FloorLayer* floor : s.floors)
            refreshExportMembers(*floor, kExportBeams);
    };
    const auto prepare = [&](DrawingExportPreparation& prepared) {
        // Yes to any question (numbering gaps), so that the preparation runs to its end.
        s.boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        return prepareDrawingExport(s.objects.currentBuilding(), parm, kExportBeams, prepared, true);
    };
    for (auto _ : state) {
        // The refresh as the export meets it: every bar pending.
        s.markBarsPending();
        auto start = std::chrono::steady_clock::now();
        refreshAll();
        const double refresh = millisecondsSince(start);
        // The bars settled: the refresh's walk alone, then the preparation with that walk.
        start = std::chrono::steady_clock::now();
        refreshAll();
        const double walk = millisecondsSince(start);
        DrawingExportPreparation prepared;
        start = std::chrono::steady_clock::now();
        const int result = prepare(prepared);
        const double beyond = std::max(0.0, millisecondsSince(start) - walk);
        // The whole preparation with every bar pending.
        s.markBarsPending();
        DrawingExportPreparation whole;
        start = std::chrono::steady_clock::now();
        const int wholeResult = prepare(whole);
        const double full = millisecondsSince(start);
        if (result != kPrepareOk || wholeResult != kPrepareOk) {
            state.SkipWithError("the preparation failed");
            return;
        }
        records = prepared.all.size();
        state.SetIterationTime(beyond / 1000.0);
        refreshMs += refresh;
        prepareMs += full;
        beyondMs += beyond;
    }
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["prepare_ms"] = prepareMs / n;
    state.counters["beyond_ms"] = beyondMs / n;
    state.counters["beyond_pct"] = refreshMs > 0 ? 100.0 * beyondMs / refreshMs : 0.0;
    state.counters["records"] = double(records);
}
BENCHMARK(BM_PreparationBeyondRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    scene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
