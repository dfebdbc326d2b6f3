// Stair detail sheets: one sheet of an 18-step flight with railing holes, plates and side lifting
// (frame, thirteen views, tables) against the projections of the same thirteen views alone; and
// eight sheets drawn into one document by eight threads against the same eight on one thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/ObjectViews.h"
#include "geometry/MoveableMesh.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LineProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

struct SheetBenchFlight {
    std::shared_ptr<Stair> stair;
    subStairStair* flight = nullptr;
};

SheetBenchFlight eighteenStepFlight()
{
    SheetBenchFlight out;
    out.stair = makeObject<Stair>();
    stairSetting s = out.stair->getSetting();
    s.setTotalHeight(5.4f);  // 36 risers of 150 over two flights
    out.stair->applySetting(s);
    out.flight = out.stair->collectFlights(true)[0];
    subStairSetting parts = *out.flight->getActiveSetting();
    parts.mIsCreateStepHole = true;
    parts.mIsCreateStepHole_M3 = true;
    parts.mCreateLiftPoint_Side = true;
    parts.mSideLiftPointType = 1;
    out.flight->setActiveSetting(parts);
    out.flight->regenerate();
    out.flight->prepareDrawingData();
    return out;
}

struct SheetBenchLayout {
    std::shared_ptr<LayoutSet_SubStair> layout =
        std::make_shared<LayoutSet_SubStair>("s", LayoutRect(0.0f, 0.42f, 0.594f, 0.0f), 40.0f);
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();
    LayoutManagerState numbering;
    SheetBenchLayout()
    {
        layout->frameName = "default";
        contents->templatePath = "default";
        contents->templateBlock = "tz_template";
    }
    void prepare(DXF_IO& doc) const
    {
        doc.newDocument("stair-bench.dxf", false);
        doc.exportOptions = std::make_shared<ExportDxfParm>();
        doc.loadSheetTemplates({layout.get()}, *contents);
    }
};

void BM_StairSheet(benchmark::State& state)
{
    SheetBenchFlight f = eighteenStepFlight();
    SheetBenchLayout l;
    for (auto _ : state) {
        DXF_IO doc;
        l.prepare(doc);
        f.flight->drawDetailSheet(nullptr, doc, VORN::Vector3(0, 0, 0), l.layout, l.contents, 0, {}, "", 0, false,
                                  &l.numbering);
        benchmark::ClobberMemory();
    }
}

// The projections of the thirteen views: the solid's outline (plans, bottom views, elevation,
// axonometric view), its cuts (six sections and the two main sections) and the bar groups of the
// five views with bars.
void BM_StairSheetProjectionsOnly(benchmark::State& state)
{
    SheetBenchFlight f = eighteenStepFlight();
    subStairStair& flight = *f.flight;
    const MoveableMesh& solid = *flight.meshData;
    // The grooved copy the flight keeps: the axonometric view's outline and the main sections'
    // cuts are taken of it, as the sheet takes them.
    const MoveableMesh& grooved = flight.detailMesh ? *flight.detailMesh : solid;
    const VORN::Vector3 centre = flight.drawingData.centre;
    auto view = [&centre](int kind) {
        return makeViewMatrix(viewRotationForKind(kind), centre, VORN::Vector2(0, 0), 0.0f, true);
    };
    for (auto _ : state) {
        for (int kind : {1, 10, 2})  // plan and bottom outlines serve both views of a pair
            benchmark::DoNotOptimize(projectMeshOutline(*solid.positions, *solid.polygons, view(kind), false));
        benchmark::DoNotOptimize(projectMeshOutline(*grooved.positions, *grooved.polygons, view(5), true));
        for (int kind : {3, 4, 3, 4, 3})
            benchmark::DoNotOptimize(cutMeshWithPlane(*solid.positions, *solid.triangles, view(kind), std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt));
        for (int i = 0; i < 2; ++i)
            benchmark::DoNotOptimize(cutMeshWithPlane(*grooved.positions, *grooved.triangles, view(2), std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt));
        ViewProjectionContext context;
        for (int kind : {1, 10, 2, 2, 3, 4})
            for (const auto& g : flight.groups)
                if (g && g.get() != flight.group(subStairStair::LS) && g.get() != flight.group(subStairStair::LSS))
                    benchmark::DoNotOptimize(
                        projectObjectLines(context, *g, view(kind), false, false, ViewClipBox{}));
    }
}

void eightSheets(benchmark::State& state, bool threads)
{
    std::vector<SheetBenchFlight> flights;
    for (int i = 0; i < 8; ++i)
        flights.push_back(eighteenStepFlight());
    SheetBenchLayout l;
    for (auto _ : state) {
        DXF_IO doc;
        l.prepare(doc);
        auto draw = [&](int i) {
            flights[size_t(i)].flight->drawDetailSheet(nullptr, doc, VORN::Vector3(30.0f * float(i), 0, 0), l.layout,
                                                       l.contents, i, {}, "", 0, false, &l.numbering);
        };
        if (threads) {
            std::vector<std::thread> workers;
            for (int i = 0; i < 8; ++i)
                workers.emplace_back(draw, i);
            for (auto& t : workers)
                t.join();
        } else {
            for (int i = 0; i < 8; ++i)
                draw(i);
        }
        benchmark::ClobberMemory();
    }
}

void BM_EightSheetsEightThreads(benchmark::State& state) { eightSheets(state, true); }
void BM_EightSheetsOneThread(benchmark::State& state) { eightSheets(state, false); }

}  // namespace

BENCHMARK(BM_StairSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StairSheetProjectionsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightSheetsEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EightSheetsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
