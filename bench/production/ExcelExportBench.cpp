// The Excel export's speed goals, each against a baseline in the same run:
// - naturalOrderLess against std::string::compare over the same name pairs (goal ≤ 3×, no
//   allocation: the comparison works on views);
// - numbering the bar shapes of 200,000 bar lines and 6,000 truss bars (goal ≤ 0.5 s), against
//   the literal greedy grouping of the same lines (every group scanning all later lines; goal
//   ≥ 100×); both give the same groups;
// - the slab data workbook of a seeded 30-storey building of 65 slab panels a storey (the book
//   lists panels only, so the other members are left out of the model), .xlsx, against
//   libxlsxwriter writing the same cells, merges and pictures (goal ≤ 1.5×), and the .xls book
//   against the .xlsx one (goal ≤ 1.0×);
// - template 110's overview of the same building's 1,950 panels, against libxlsxwriter writing
//   the same cells and merges (goal ≤ 1.3×).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "../support/DirectXlsxWriter.h"
#include "../support/ProgramPool.h"
#include "catalogue/ComponentNumbering.h"
#include "dxf/ExportDxfParm.h"
#include "export/BarShapeSketches.h"
#include "floor/FloorLayer.h"
#include "foundation/NaturalOrder.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "production/MemberDataBooks.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "slab/plateSetting.h"
#include "statistics/Excel_110.h"
#include "statistics/ProductionExportContext.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;
using VORN::Vector3;

const std::filesystem::path& benchFolder() { return testsupport::programTempDir(); }

// ---- natural order ------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> namePairs()
{
    // The fixed seed gives both name benchmarks the same 4096 pairs, so their times can be
    // compared directly.
    std::mt19937 rng(7);
    // With only seven stems, about one pair in seven shares its stem, and the comparison has to go
    // on into the digits.
    const char* stems[] = {"DBS1-67-", "YWQ", "KZ", "KL", "叠合板", "PCQ-1-", "B"};
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < 4096; ++i) {
        auto name = [&] {
            return std::string(stems[rng() % std::size(stems)]) + std::to_string(rng() % 5000) + "-" +
                   std::to_string(rng() % 40);
        };
        out.push_back({name(), name()});
    }
    return out;
}

void BM_NaturalOrderLess(benchmark::State& state)
{
    const auto pairs = namePairs();
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(naturalOrderLess(a, b));
    // Counted per pair, so the rate reads as comparisons per second and can be set against
    // BM_StringCompare.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pairs.size()));
}

void BM_StringCompare(benchmark::State& state)
{
    const auto pairs = namePairs();
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(a.compare(b) < 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pairs.size()));
}

// ---- bar shape numbering --------------------------------------------------------------------------

struct BarSet {
    // Bars and truss bars live in separate batches; the vectors below keep them in creation order
    // for the numbering calls.
    std::shared_ptr<RebarBatch> group = makeObject<RebarBatch>();
    std::shared_ptr<RebarBatch> trussGroup = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<std::shared_ptr<walkingReinforcement>> trusses;

    BarSet()
    {
        std::mt19937 rng(3);
        // 200,000 straight lines of 400 lengths and two radii.
        for (int i = 0; i < 200000; ++i) {
            auto bar = group->addRebar(RebarKind::Plain);
            // Two radii and 400 lengths from 0.5 to 4.49 make at most 800 combinations, so on
            // average 250 or more bars share one. Each line also gets its own z, so equal bars
            // still differ in position.
            bar->assignRadius((rng() % 2) ? 0.004f : 0.005f);
            SingleLine line;
            const float length = 0.5f + 0.01f * float(rng() % 400);
            line.addPoint(Vector3(0, 0, float(i) * 0.001f));
            line.addPoint(Vector3(length, 0, float(i) * 0.001f));
            bar->editShape().lines.push_back(line);
            bars.push_back(bar);
        }
        for (int i = 0; i < 6000; ++i) {
            auto t = trussGroup->addWalkingReinforcement();
            // The second value cycles through 30 steps from 1.0 to 3.9, so each step occurs in 200
            // of the 6,000 trusses; i = 31 gives 1.1.
            t->setPathPoints({{Vector3(0, 0, float(i) * 0.2f), 1.0f + 0.1f * float(i % 30)}});
            // Has to follow setPathPoints, so that the geometry is updated with the new path in
            // place.
            t->updateGeometry();
            trusses.push_back(t);
        }
    }
};

BarSet& barSet()
{
    // Built once, at the first call, which both benchmarks make before their loops; creating the
    // bars is therefore not timed.
    static BarSet set;
    return set;
}

void BM_NumberBarShapes(benchmark::State& state)
{
    BarSet& set = barSet();
    for (auto _ : state) {
        // Groups and sketches start empty in each iteration, so no shape found in one pass
        // shortens the next.
        BarLineGroups groups;
        std::vector<BarShapeSketch> sketches;
        // Trusses are numbered first, from 1, and the returned number is where the bars go on. If
        // the trusses return 31, the bar shapes start at 31, which keeps both in one sequence.
        int32_t next = numberTrussShapes(set.trusses, sketches, 1, 1.0f, 0.2f);
        next = numberBarShapes(set.bars, groups, next);
        benchmark::DoNotOptimize(next);
    }
}

void BM_LiteralGreedyGrouping(benchmark::State& state)
{
    BarSet& set = barSet();
    std::vector<std::vector<int32_t>> signatures;
    // Signatures are made before the loop, so only the grouping is timed. Taking the first line is
    // enough because BarSet gives each bar exactly one.
    for (const auto& bar : set.bars)
        signatures.push_back(barLineSignature(bar->radius, bar->shape.lines.front()));
    // The reference result, computed once and untimed. Both grouping calls must get the same
    // flags, or the comparison in the loop means nothing.
    const auto fast = groupBarLineSignatures(signatures, false, false);
    for (auto _ : state) {
        const auto literal = groupBarLineSignaturesQuadratic(signatures, false, false);
        if (literal != fast)
            state.SkipWithError("the literal grouping gave other groups");
    }
}

// ---- slab data workbook ----------------------------------------------------------------------------

struct SlabBuilding {
    // One building shared by the slab and template 110 benchmarks. The parameters hold raw floor
    // pointers and the numbering is handed raw component pointers, so the owners, including the
    // components vector below, have to stay alive as long as these are used.
    ObjectManager manager;
    std::vector<std::shared_ptr<Plate>> regions;
    ExportDxfParm parm;
    ComponentNumbering numbering;
    SketchImageSet sketches;

    SlabBuilding()
    {
        std::mt19937 rng(30);
        for (int f = 0; f < 30; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            parm.floors.push_back(floor.get());
            for (int p = 0; p < 65; ++p) {
                auto panel = makeObject<subPlate>();
                panel->ownSetting = std::make_shared<plateSetting>();
                panel->baseOutline.clear();
                // Eight lengths from 2.0 to 4.1 and three widths from 1.2 to 1.8 give at most 24
                // panel sizes. The fixed seed makes them the same in each run.
                const float length = 2.0f + 0.3f * float(rng() % 8), width = 1.2f + 0.3f * float(rng() % 3);
                SingleLine boundary;
                for (const Vector3& q : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)})
                    boundary.addPoint(q);
                // The outline is closed by the flag, so the first corner is not added a second
                // time.
                boundary.closed = true;
                panel->baseOutline.lines.push_back(boundary);
                panel->thickness = 0.06f;
                // Twenty names repeat within a storey and on every storey: panels 0, 20, 40 and 60
                // are all "DB0".
                panel->name = "DB" + std::to_string(p % 20);
                panel->verbatimName = 1;
                auto bars = makeObject<RebarBatch>();
                panel->addChild(bars);
                // A raw pointer that does not keep the batch alive; the shared pointer was handed
                // to the panel as a child just before.
                panel->rxBars = bars.get();
                // Six bars at z = 0.1 to 1.1, which stays inside even the narrowest panel of 1.2.
                // Each bar ends 0.02 short of the panel's edges.
                for (int b = 0; b < 6; ++b) {
                    auto bar = bars->addRebar(RebarKind::Plain);
                    bar->assignRadius(0.004f);
                    SingleLine line;
                    line.addPoint(Vector3(0.02f, 0, 0.1f + 0.2f * float(b)));
                    line.addPoint(Vector3(length - 0.02f, 0, 0.1f + 0.2f * float(b)));
                    // The ids run from 0 to 39 and must stay within the keys of the 40 images made
                    // below, so that each bar line has a picture.
                    line.sketchId = int32_t(rng() % 40);
                    bar->editShape().lines.push_back(line);
                }
                auto region = makeObject<Plate>();
                region->addChild(panel);
                region->splitIntoPanels = 1;
                floor->addChild(region);
                regions.push_back(region);
                IDData data;
                // Sizes are stored in thousandths on top of 32000: a length of 2.3 gives 34300.
                // Rounding is needed because multiples of 0.3f are not exact, and cutting off
                // could turn 2300 into 2299. Equal sizes thus give equal data, which leaves at
                // most 24 different values for 1,950 panels.
                data.lists[0] = {uint32_t(32000 + std::lround(length * 1000)), uint32_t(32000 + std::lround(width * 1000))};
                data.lists[16] = {32060, 32070};
                components.push_back(std::make_shared<Component>(panel));
                numbering.addComponent(data, components.back().get(), floor->floorId);
            }
        }
        for (int k = 0; k < 40; ++k) {
            auto image = std::make_shared<VORN::Image>();
            // Heights run from 60 to 99, so no two pictures have the same size.
            image->create(250, 60 + k, VORN::PF_R8G8B8);
            sketches.images[k] = image;
        }
        parm.classifyByFloor = 1;
        parm.mergeByIdentity = true;
    }

    // Wraps a model object for the numbering. Its number is fixed at -1 and setting one is
    // ignored, so the numbering leaves no number on the component between iterations.
    class Component : public NumberedComponent {
    public:
        explicit Component(std::shared_ptr<BaseObject> o) : object(std::move(o)) {}
        int64_t componentNumber() const override { return -1; }
        void setComponentNumber(int64_t) override {}
        std::string qualifiedName() const override { return object->name; }
        BaseObject* memberObject() const override { return object.get(); }
        std::shared_ptr<BaseObject> object;
    };
    std::vector<std::shared_ptr<Component>> components;
};

SlabBuilding& slabBuilding()
{
    static SlabBuilding b;
    return b;
}

bool writeSlabBook(bool xls)
{
    SlabBuilding& b = slabBuilding();
    // Set on each call, because the building is shared and still holds the format of the previous
    // call. The context only points to the parameters, so the flag must be right before the export
    // starts.
    b.parm.useXls = xls;
    DataBookContext context{&b.parm, &b.sketches, (benchFolder() / "bench-板_").string(), "bench"};
    return writeSlabPanelDataBook(context, b.numbering);
}

void BM_SlabDataBookXlsx(benchmark::State& state)
{
    for (auto _ : state)
        if (!writeSlabBook(false))
            state.SkipWithError("save failed");
}

void BM_SlabDataBookXls(benchmark::State& state)
{
    for (auto _ : state)
        if (!writeSlabBook(true))
            state.SkipWithError("save failed");
}

void BM_LibxlsxwriterSameSlabBook(benchmark::State& state)
{
    xl::Book book(xl::Book::Kind::Xlsx);
    // The workbook is written here and not taken from BM_SlabDataBookXlsx, so this benchmark also
    // works when run alone. The file name must stay in step with the prefix given in
    // writeSlabBook. Export and loading come before the loop and are not timed.
    if (!writeSlabBook(false) || !book.load((benchFolder() / "bench-板-数据导出.xlsx").string())) {
        state.SkipWithError("export or read back failed");
        return;
    }
    const std::string out = (benchFolder() / "direct.xlsx").string();
    for (auto _ : state)
        if (!benchxl::writeDirect(book, out, true))
            state.SkipWithError("libxlsxwriter failed");
}

bool writeTemplate110()
{
    // Uses the floors and numbering of the slab building but a fresh export context, so the useXls
    // flag left by the slab book does not enter it.
    SlabBuilding& b = slabBuilding();
    ProductionExportContext context;
    context.floors = b.parm.floors;
    return Excel_110::writeModelWorkbook((benchFolder() / "bench-110.xlsx").string(), context, b.numbering);
}

void BM_Template110Model(benchmark::State& state)
{
    for (auto _ : state)
        if (!writeTemplate110())
            state.SkipWithError("save failed");
}

void BM_LibxlsxwriterSame110(benchmark::State& state)
{
    xl::Book book(xl::Book::Kind::Xlsx);
    // As with the slab book, our own output is loaded first and supplies the cells for the direct
    // writer; only that writer is timed.
    if (!writeTemplate110() || !book.load((benchFolder() / "bench-110.xlsx").string())) {
        state.SkipWithError("export or read back failed");
        return;
    }
    const std::string out = (benchFolder() / "direct-110.xlsx").string();
    for (auto _ : state)
        if (!benchxl::writeDirect(book, out, true))
            state.SkipWithError("libxlsxwriter failed");
}

}  // namespace

// The two name benchmarks leave the number of iterations to the library, since one pass is short.
// The heavy ones below are fixed at three, and the quadratic grouping at one.
BENCHMARK(BM_NaturalOrderLess);
BENCHMARK(BM_StringCompare);
BENCHMARK(BM_NumberBarShapes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LiteralGreedyGrouping)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SlabDataBookXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SlabDataBookXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSameSlabBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Template110Model)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSame110)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bar-shape numbering's loops run on the program's worker pool, as in the program.
int main(int argc, char** argv)
{
    return benchsupport::runBenchmarksOnProgramPool(argc, argv);
}
