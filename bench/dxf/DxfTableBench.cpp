// A statistics table of 2,000 rows and 7 columns written into a drawing, against the lower bound
// of its border work: the same cell edges merged by a plain sort along each grid line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/DxfTable.h"

namespace {

using zel::DxfCell;
using zel::DxfTable;

constexpr int kRows = 2000;
constexpr float kWidths[7] = {300, 900, 400, 400, 500, 600, 700};

DxfTable statisticsTable()
{
    DxfTable t;
    for (float w : kWidths)
        t.addColumnWidth(w);
    for (int r = 0; r < kRows; ++r)
        t.addRowHeight(r == 0 ? 250.0f : 125.0f);
    t.cells.push_back(std::make_shared<DxfCell>("构件统计表", 0, 0, 7, 1, 5, 0.0f, 20.0f));
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < 7; ++c)
            t.cells.push_back(std::make_shared<DxfCell>(std::to_string(r * 7 + c), c, r, 1, 1, 5, 0.0f, 20.0f));
    return t;
}

void BM_WriteTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        zel::DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        DxfTable t = statisticsTable();
        state.ResumeTiming();
        zel::writeDxfTable(t, doc);
        benchmark::DoNotOptimize(doc.data->modelSpace->entities.size());
        state.PauseTiming();
        doc.data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);

// The same texts written, then the cell edges merged by sorting them along each grid line.
void BM_SortByLineLowerBound(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        zel::DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        DxfTable t = statisticsTable();
        state.ResumeTiming();
        t.fillEmptyCells();
        std::vector<float> xs{0}, ys{0};
        for (float w : t.columnWidths)
            xs.push_back(xs.back() + w);
        for (float h : t.rowHeights)
            ys.push_back(ys.back() - h);
        std::map<float, std::vector<std::array<float, 2>>> horizontal, vertical;
        for (const auto& c : t.cells) {
            const float l = xs[c->column], r = xs[c->column + c->columnSpan];
            const float top = ys[c->row], b = ys[c->row + c->rowSpan];
            horizontal[top].push_back({l, r});
            horizontal[b].push_back({l, r});
            vertical[l].push_back({b, top});
            vertical[r].push_back({b, top});
            if (!c->text.empty())
                doc.addMText(c->text, VORN::Vector3((l + r) / 2, (top + b) / 2, 0), r - l, top - b, 60, "PC-text", 0,
                             256, 5);
        }
        auto emit = [&](std::map<float, std::vector<std::array<float, 2>>>& lines, bool isHorizontal) {
            for (auto& [at, spans] : lines) {
                std::sort(spans.begin(), spans.end());
                std::array<float, 2> run = spans.front();
                auto flush = [&] {
                    if (isHorizontal)
                        doc.addLine(DRW_Coord(run[0], at, 0), DRW_Coord(run[1], at, 0), "PC-表格线", "BYLAYER", 256);
                    else
                        doc.addLine(DRW_Coord(at, run[0], 0), DRW_Coord(at, run[1], 0), "PC-表格线", "BYLAYER", 256);
                };
                for (const auto& s : spans) {
                    if (s[0] <= run[1] + 1.0f) {
                        run[1] = std::max(run[1], s[1]);
                    } else {
                        flush();
                        run = s;
                    }
                }
                flush();
            }
        };
        emit(horizontal, true);
        emit(vertical, false);
        benchmark::DoNotOptimize(doc.data->modelSpace->entities.size());
        state.PauseTiming();
        doc.data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByLineLowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
