// The sheet drawings of 120 sheets cut from a reference drawing of 300,000 lines: through the
// grid index of the lines against walking every line for every sheet. The first run checks that both
// give the same copies (and stops the program when they do not); the ratio is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"

namespace {

using namespace zel;

// Times the cutting of sheet drawings out of one large reference drawing. Site generates the
// drawing and the sheets, and site() builds it once, runs buildSheetDrawings both ways and
// compares the copies before any timing starts. The three benchmarks then share that one Site: two
// rebuild the sheet drawings, with and without the index, and the third builds only the index. The
// processor keeps a pointer to the drawing beside it, so a Site must stay where it was built.
struct Site {
    StrReferenceGraph drawing;
    ParmTabSearchProssor proc;

    Site()
    {
        // The fixed seed gives the same lines on every run with the same standard library, so
        // timings from different runs can be compared.
        std::mt19937 rng(107);
        std::uniform_real_distribution<float> ux(0.0f, 120.0f), uz(0.0f, 60.0f), len(0.05f, 2.0f);
        const char* layers[] = {"PC-X底筋", "PC-Y底筋", "PC-桁架筋", "PC-轮廓"};
        for (const char* layer : layers) {
            auto shape = makeShape3D();
            shape->outline = std::make_shared<MultiLine>();
            // Four layers of 75000 lines make the 300,000. Each line runs along x, is 0.05 to 2
            // long and starts inside a field of 120 by 60.
            for (int i = 0; i < 75000; ++i) {
                SingleLine line;
                const float x = ux(rng), z = uz(rng);
                line.addPoint(VORN::Vector3(x, 0, z), 0);
                line.addPoint(VORN::Vector3(x + len(rng), 0, z), 0);
                shape->outline->lines.push_back(line);
            }
            drawing.entityLayerMap[layer].push_back(shape);
        }
        proc.refGraph = &drawing;
        // 120 sheets in 12 columns of 10 rows, each with a reinforcement plan of 4 x 2.
        for (int k = 0; k < 120; ++k) {
            DwgDraw_SingleSubPlate* s = newDrawingRecord();
            s->result = makeAttachedDataRecord();
            SheetView plan;
            plan.kind = 1;
            // Sheets stand 10 apart in x and 6 apart in z, so the 12 by 10 grid spans the whole
            // field of lines. For k = 25 the column is 1 and the row is 2, giving x = 10, z = 12
            // and the rectangle {10, 14, 14, 12}.
            const float x = 10.0f * float(k % 12), z = 6.0f * float(k / 12);
            plan.clusterRect = {x, z + 2.0f, x + 4.0f, z};
            s->views.push_back(plan);
            proc.sheets.push_back(s);
        }
        proc.computeSlotSizes();
    }

    // The copied lines of every sheet, in order.
    std::string contents() const
    {
        // Each line adds its layer and the x and z of its first vertex, with six decimals. Order
        // matters: the same lines copied in another sequence give a different text. The unchecked
        // cast relies on the sheets holding only Shape3D, the one type put into the drawing.
        std::string out;
        for (const DwgDraw_SingleSubPlate* s : proc.sheets)
            for (const auto& [layer, entities] : s->sheetGraph->entityLayerMap)
                for (const auto& e : entities)
                    for (const SingleLine& line : static_cast<const Shape3D&>(*e).outline->lines)
                        out += layer + std::to_string(line.vertices[0].x) + "," + std::to_string(line.vertices[0].z) + ";";
        return out;
    }
};

Site& site()
{
    static Site* s = [] {
        auto* made = new Site;
        // False takes the index and true walks every line. Both calls work on the same sheets, so
        // the text of the first result has to be taken before the second call.
        made->proc.buildSheetDrawings(false);
        const std::string indexed = made->contents();
        made->proc.buildSheetDrawings(true);
        const std::string literal = made->contents();
        size_t lines = 0;
        for (const DwgDraw_SingleSubPlate* sheet : made->proc.sheets)
            for (const auto& [layer, entities] : sheet->sheetGraph->entityLayerMap)
                for (const auto& e : entities)
                    lines += static_cast<const Shape3D&>(*e).outline->lines.size();
        std::fprintf(stderr, "sheets %zu, drawing lines 300000, copied lines %zu, same copies as the literal walk: %s\n",
                     made->proc.sheets.size(), lines, indexed == literal ? "yes" : "NO");
        if (indexed != literal)
            std::abort();
        return made;
    }();
    return *s;
}

void SheetDrawingsThroughTheIndex(benchmark::State& state)
{
    // The first call of site() builds the drawing and makes the comparison; it stands before the
    // loop so that none of this is timed.
    Site& s = site();
    for (auto _ : state)
        s.proc.buildSheetDrawings(false);
}

void SheetDrawingsWalkingEveryLine(benchmark::State& state)
{
    Site& s = site();
    for (auto _ : state)
        s.proc.buildSheetDrawings(true);
}

// Builds and drops a new index over the whole drawing in each iteration without touching the
// sheets, which shows the fixed cost that an index must earn back.
void BuildingTheIndexAlone(benchmark::State& state)
{
    Site& s = site();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawingLineIndex(s.drawing));
}

}  // namespace

BENCHMARK(BuildingTheIndexAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetDrawingsThroughTheIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetDrawingsWalkingEveryLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
