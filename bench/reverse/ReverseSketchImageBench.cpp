// Sketch pictures of 1,800 bar rows (120 sheets of 15 rows): the sketch sheet, the rasterised
// cells and their PNG bytes stored in the rows, against the PNG encoding of the same pixels alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "dxf/SketchImageSet.h"
#include "geometry/SingleLine.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/Image.h"

namespace {

using zel::ParmTabSearchProssor;

// Measures how long it takes to produce the sketch pictures of a fixed set of bar rows. On first
// use it builds one processor that both benchmarks share. BM_SketchImages times the whole
// encodeSketchImages step, while BM_PngEncodingOnly renders the pictures once before its loop and
// times the encoding alone. The gap between the two is therefore the work around the encoder.
ParmTabSearchProssor& processor()
{
    static ParmTabSearchProssor p;
    // The initialiser of this static runs once, so later calls return the filled processor instead
    // of appending another 120 sheets.
    static const bool made = [] {
        for (int s = 0; s < 120; ++s) {
            auto* sheet = zel::newDrawingRecord();
            sheet->result = zel::makeAttachedDataRecord();
            for (int r = 0; r < 15; ++r) {
                auto row = std::make_shared<zel::rebarInfo>();
                zel::SingleLine l;
                l.addPoint(VORN::Vector3(0.05f, -0.02f, 0));
                l.addPoint(VORN::Vector3(0.05f, -0.1f, 0));
                l.addPoint(VORN::Vector3(1.4f, -0.1f, 0));
                // The last leg shortens with the row number: it ends at -0.02 for r = 0 and at
                // -0.09 for r = 14, still above the base at -0.1, so the leg never vanishes and
                // the 15 shapes of a sheet differ.
                l.addPoint(VORN::Vector3(1.4f, -0.02f - 0.005f * float(r), 0));
                row->sketchLines.push_back(l);
                auto t = std::make_shared<zel::textItem>();
                t->text = std::to_string(1000 + 10 * r), t->x = 0.7f, t->z = -0.13f, t->size = 0.03f;
                row->sketchTexts.push_back(t);
                row->sketchBox = {1.5f, 0.2f, 0, 0};
                sheet->result->rebars.push_back(row);
            }
            p.sheets.push_back(sheet);
        }
        return true;
    }();
    (void)made;
    return p;
}

void BM_SketchImages(benchmark::State& state)
{
    ParmTabSearchProssor& p = processor();
    for (auto _ : state) {
        // Reset inside the timed loop, so whatever encodeSketchImages has to set up again is
        // counted in every iteration.
        p.sketchRenderer.reset();
        p.encodeSketchImages();
        if (p.sheets.back()->result->rebars.back()->sketchPng.empty())
            std::abort();
    }
}

void BM_PngEncodingOnly(benchmark::State& state)
{
    ParmTabSearchProssor& p = processor();
    zel::SketchImageSet set;
    zel::renderRebarSketches(set, p, 300);
    // 120 sheets of 15 rows must give 1800 pictures; with fewer, the encoding loop would do less
    // work than BM_SketchImages and the comparison would mean nothing.
    if (set.images.size() != 1800)
        std::abort();
    for (auto _ : state)
        for (const auto& [index, image] : set.images)
            benchmark::DoNotOptimize(image->encode("png"));
}

BENCHMARK(BM_SketchImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodingOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
