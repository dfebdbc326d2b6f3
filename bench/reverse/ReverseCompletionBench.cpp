// The completion of a recognition run over 120 sheets (1,800 rows with sketches, 42,000 texts in
// the drawing): sheet numbers found through the texts sorted by x against the plain scan of every
// text for every sheet, alone and within the whole completion. Both must give identical numbers
// (checked, else abort).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "geometry/SingleLine.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"

namespace {

using zel::ParmTabSearchProssor;

// Builds a finished recognition result by hand, so that only the completion after it is measured.
// The constructor places the sheets, their rows and all texts, then adds the range in which the
// naming texts are looked for. The benchmarks get the one shared object from scene(), whose first
// call compares both ways of naming. As naming writes into the sheets, reset() has to come before
// each run.
struct CompletionScene {
    zel::StrReferenceGraph drawing;
    ParmTabSearchProssor processor;

    CompletionScene()
    {
        processor.refGraph = &drawing;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0, 1);
        auto batch = zel::TextBatch::create();
        int texts = 0;
        for (int s = 0; s < 120; ++s) {
            // Sheets stand 12 to a row, 9 apart in x and 7 in z, so frames of 8.4 x 5.94 never
            // overlap. Sheet 13 starts at (9, 7).
            const float x0 = float(s % 12) * 9.0f, z0 = float(s / 12) * 7.0f;
            auto* sheet = zel::newDrawingRecord();
            sheet->result = zel::makeAttachedDataRecord();
            // The order is smallest x, largest z, largest x, smallest z; sheet 0 gets {0, 5.94,
            // 8.4, 0}.
            sheet->frameRect = {x0, z0 + 5.94f, x0 + 8.4f, z0};
            sheet->slotRect = sheet->frameRect;
            for (int r = 0; r < 15; ++r) {
                auto row = std::make_shared<zel::rebarInfo>();
                row->radius = 0.004f, row->count = 10, row->grade = 2;
                zel::SingleLine l;
                l.addPoint(VORN::Vector3(0, -0.1f, 0));
                l.addPoint(VORN::Vector3(1.0f + 0.1f * float(r), -0.1f, 0));
                row->sketchLines.push_back(l);
                // The text is the length of the sketched line times 1,000: row 3 draws a line of
                // 1.3 and carries "1300".
                auto t = std::make_shared<zel::textItem>();
                t->text = std::to_string(1000 + 100 * r), t->x = 0.5f, t->z = -0.05f, t->size = 0.03f;
                t->width = 0.08f, t->height = 0.03f;
                row->sketchTexts.push_back(t);
                row->sketchBox = {1.5f, 0.2f, 0, 0};
                sheet->result->rebars.push_back(row);
            }
            processor.sheets.push_back(sheet);
            // Two naming texts at the naming place, the rest anywhere on the sheet.
            const auto add = [&](const std::string& s8, float x, float z) {
                auto e = batch->addText();
                e->text = VORN::UTFString(s8);
                e->position = VORN::Vector3(x, 0, z);
                ++texts;
            };
            add("DBD" + std::to_string(s), x0 + 7.3f, z0 + 0.4f);
            add("，" + std::to_string(s), x0 + 7.9f, z0 + 0.4f);
            // These texts end at x0 + 6.8 and begin at z0 + 1.0, so none falls into the naming
            // range. With the two naming texts they make 350 per sheet, 42,000 in all.
            for (int k = 0; k < 348; ++k)
                add("t" + std::to_string(k), x0 + unit(rng) * 6.8f, z0 + 1.0f + unit(rng) * 4.9f);
        }
        drawing.textLayerMap["文字"] = {batch};
        zel::StrReferenceGraph::Range range;
        // Offsets from the x0, z0 corner of a sheet. The range takes in both naming texts, at
        // (7.3, 0.4) and (7.9, 0.4).
        range.min[0] = 7.0f, range.max[0] = 8.2f, range.min[2] = 0.2f, range.max[2] = 0.6f;
        drawing.ranges[0].push_back(range);
        if (texts != 42000)
            std::abort();
    }
    // Clears what naming leaves behind. Without it the second pass of the check in scene() could
    // pass on the numbers of the first, and later iterations would start from named sheets.
    void reset()
    {
        for (auto* s : processor.sheets) {
            s->nameRectSet = false;
            s->nameRect = {};
            s->result->plate->number.clear();
        }
    }
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> out;
        for (const auto* s : processor.sheets)
            out.push_back(s->result->plate->number);
        return out;
    }
};

CompletionScene& scene()
{
    static CompletionScene s;
    // A static too, so the comparison runs once, on the first call, after s is built.
    static const bool checked = [] {
        s.reset();
        s.processor.nameSheetsFromRanges(true);
        const auto literal = s.numbers();
        s.reset();
        s.processor.nameSheetsFromRanges(false);
        // Equal results alone would also come from two passes that find nothing, so the first
        // sheet must read "DBD0,0", joined from its texts "DBD0" and "，0".
        if (s.numbers() != literal || literal.front() != "DBD0,0") {
            std::fprintf(stderr, "indexed and literal sheet numbers differ\n");
            std::abort();
        }
        return true;
    }();
    (void)checked;
    return s;
}

void BM_NamesIndexed(benchmark::State& state)
{
    CompletionScene& s = scene();
    for (auto _ : state) {
        // Timed here and in the literal scan alike, so it adds the same cost to both.
        s.reset();
        s.processor.nameSheetsFromRanges(false);
    }
}

void BM_NamesLiteralScan(benchmark::State& state)
{
    CompletionScene& s = scene();
    for (auto _ : state) {
        s.reset();
        s.processor.nameSheetsFromRanges(true);
    }
}

void BM_WholeCompletion(benchmark::State& state)
{
    CompletionScene& s = scene();
    for (auto _ : state) {
        s.reset();
        s.processor.finalizeSheets(nullptr);
    }
}

BENCHMARK(BM_NamesIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesLiteralScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCompletion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
