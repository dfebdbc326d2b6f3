// Varkon export speed: the variant-10 export (the detailed workbook and its three companions) of
// 1,950 component records, about 55,000 rows with 30,000 sketch pictures of 200 distinct
// sketches, against libxlsxwriter writing the same cells, merges, heights and pictures directly
// (target: at most 1.2x). The baseline takes the cells from the exported books read back, so both
// sides write the same content; each sketch is stored once in both.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/DirectXlsxWriter.h"
#include "foundation/CurrentUser.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"

namespace {

constexpr int kSheets = 975;  // each with a further component record: 1,950 blocks
constexpr int kBarsPerSheet = 16;
// Each sheet places 15 sketches, 14 on bars and one on its truss, so 975 sheets draw 14,625 times
// from these 200. Seeds are a single byte, so a count above 255 would make them repeat.
constexpr int kSketches = 200;

// Makes a distinct picture for each seed by filling the RGB bytes with index times seed, cut to 8
// bits. With seed 3 the bytes run 0, 3, 6 and so on, and byte 86 wraps from 258 to 2.
std::string png(uint32_t w, uint32_t h, uint8_t seed)
{
    VORN::Image image;
    image.create(w, h, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < w * h * 3; ++i)
        image.getData()[i] = uint8_t(i * seed);
    const auto bytes = image.encode("png");
    // Built from the iterator range, so zero bytes inside the PNG data are kept.
    return std::string(bytes.begin(), bytes.end());
}

// Appends the whole data set to the given object. The content depends only on the loop indices, so
// both benchmarks export identical input.
void fill(zel::ParmTabSearchProssor& p)
{
    using namespace zel;
    std::vector<std::string> sketches;
    for (int i = 0; i < kSketches; ++i)
        sketches.push_back(png(60 + uint32_t(i % 20), 20, uint8_t(i + 1)));
    // Runs on across sheets instead of restarting: sheet 0 takes sketches 0 to 13, sheet 1 takes
    // 14 to 27, and sheet 14 takes 196 to 199 and then 0 to 9.
    int sketch = 0;
    for (int s = 0; s < kSheets; ++s) {
        auto* sheet = newDrawingRecord();
        sheet->result = makeAttachedDataRecord();
        TabPhaseResoult& r = *sheet->result;
        r.plate->number = "YB-" + std::to_string(s);
        r.plate->floorText = std::to_string(s % 30);
        r.plate->totalCount = 2;
        r.plate->length = 3.6f;
        r.plate->width = 1.2f;
        r.plate->thickness = 0.06f;
        // A copy of the plate, so that adding "a" to its number leaves the first record unchanged:
        // sheet 7 has YB-7 and YB-7a.
        auto more = std::make_shared<PlateInfo>(*r.plate);
        more->number += "a";
        r.morePlates.push_back(more);
        for (int b = 0; b < kBarsPerSheet; ++b) {
            auto bar = std::make_shared<rebarInfo>();
            bar->mark = std::to_string(b + 1);
            bar->grade = 2;
            // Three radii in rotation and a length growing from 1.0 to 2.5 keep the 16 bars of a
            // sheet different from each other.
            bar->radius = 0.004f + 0.001f * float(b % 3);
            bar->unitLength = 1.0f + 0.1f * float(b);
            bar->count = 5;
            bar->totalLength = bar->unitLength * 5;
            bar->totalWeight = 3.3f;
            // The last two of the 16 bars carry no sketch, so rows without a picture are covered
            // as well.
            if (b < 14) {
                const std::string& bytes = sketches[size_t(sketch++ % kSketches)];
                bar->sketchPng = bytes;
                bar->sketchWidth = 60;
                bar->sketchHeight = 20;
            }
            r.rebars.push_back(bar);
        }
        auto truss = std::make_shared<rebarInfo>();
        truss->kind = 3;
        truss->name = "A80";
        truss->unitLength = 3.4f;
        truss->count = 3;
        // Chosen by sheet number, independent of the running bar counter, so sheet 200 uses sketch
        // 0 again.
        truss->sketchPng = sketches[size_t(s % kSketches)];
        truss->sketchWidth = 60;
        truss->sketchHeight = 20;
        r.trusses.push_back(truss);
        for (int e = 0; e < 3; ++e) {
            auto part = std::make_shared<embedInfo>();
            part->name = "XH" + std::to_string(e);
            part->spec = "86X86";
            part->count = e + 1;
            r.embeds3.push_back(part);
        }
        p.sheets.push_back(sheet);
    }
}

const std::filesystem::path& folder() { return testsupport::programTempDir(); }

// One export of the given variant into the bench folder, dialogs answered by script.
bool exportOnce(zel::ParmTabSearchProssor& p, int variant)
{
    os::ScriptedFileDialogs dialogs;
    // One folder answer and two OK answers are queued, so the export runs without anyone at the
    // screen.
    dialogs.answers.push_back(std::vector<std::string>{folder().string()});
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Ok};
    os::setFileDialogBackend(&dialogs);
    os::setMessageBoxBackend(&boxes);
    const bool ok = !p.exportVarkonDetail(variant).empty();
    // The backends are local objects, so the global pointers must be cleared before this function
    // returns.
    os::setFileDialogBackend(nullptr);
    os::setMessageBoxBackend(nullptr);
    return ok;
}

std::vector<std::string> exportedBooks()
{
    // These names must match what the variant 10 export writes, because the baseline loads each of
    // them from the bench folder.
    return {"VAZozoruz_bom计算书.xlsx", "VAZozoruz_bom统计一览.xlsx", "VAZozoruz_单构件钢筋明细表.xlsx",
            "Varkon数据导出详表.xlsx"};
}

void BM_VarkonExportVariant10(benchmark::State& state)
{
    zel::setCurrentUserName("bench");
    zel::ParmTabSearchProssor p;
    fill(p);
    for (auto _ : state)
        if (!exportOnce(p, 10))
            state.SkipWithError("export failed");
    // The detailed workbook is read back after the loop, so loading it costs no measured time. If
    // it can't be loaded, the counters are simply absent.
    xl::Book* detail = xl::xlCreateXMLBookA();
    if (detail->load((folder() / "Varkon数据导出详表.xlsx").string())) {
        const xl::Sheet* s = detail->getSheet(0);
        state.counters["rows"] = s ? s->lastRow() : 0;
        // The sheet counts every placement, while the book counts stored pictures, so the two
        // together show whether repeated sketches share one copy.
        state.counters["placements"] = s ? s->pictureSize() : 0;
        state.counters["stored"] = detail->pictureSize();
    }
    detail->release();
}

void BM_LibxlsxwriterSameBooks(benchmark::State& state)
{
    zel::setCurrentUserName("bench");
    zel::ParmTabSearchProssor p;
    fill(p);
    // One untimed export supplies the books to copy. A failure here returns before the loop, as
    // there would be nothing to write.
    if (!exportOnce(p, 10)) {
        state.SkipWithError("export failed");
        return;
    }
    std::vector<xl::Book*> books;
    for (const std::string& name : exportedBooks()) {
        xl::Book* b = xl::xlCreateXMLBookA();
        if (!b->load((folder() / name).string())) {
            state.SkipWithError("read back failed");
            return;
        }
        books.push_back(b);
    }
    // All four books are written to this one path in turn, so one iteration covers the same set of
    // books as one export.
    const std::string out = (folder() / "direct.xlsx").string();
    for (auto _ : state)
        for (const xl::Book* b : books)
            if (!benchxl::writeDirect(*b, out))
                state.SkipWithError("libxlsxwriter failed");
    for (xl::Book* b : books)
        b->release();
}

// Both run exactly three iterations instead of letting the library choose a number, which bounds
// the time of these long passes.
BENCHMARK(BM_VarkonExportVariant10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSameBooks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Initialize() takes the benchmark options out of argc and argv, so it has to run before the
    // benchmarks do.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
