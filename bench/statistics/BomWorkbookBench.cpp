// Bill-of-materials workbook speed: each template over 1,000 recognised drawings of two components
// (40 rebar, 6 truss and 10 embedded-part rows each) against libxlsxwriter writing the same cells,
// merges and formats directly (target: at most 1.3x). The baseline takes the cells from the
// exported book read back, so both sides write the same content, and flushes its file to the
// disk as the program's safe save does. The column collection with the
// truss grouping is measured on its own (target: at most 10 % of the template's time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/DirectXlsxWriter.h"
#include "foundation/CurrentUser.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"
#include "statistics/Excel_200.h"
#include "statistics/Excel_201.h"
#include "statistics/Excel_210.h"
#include "statistics/Excel_220.h"
#include "statistics/Excel_230.h"
#include "vorn/core/Image.h"
#include "vorn/core/UTFString.h"
#include "../../tests/support/TempDir.h"

namespace {

constexpr int kDrawings = 1000;
// The 40,000 bar rows share 50 different sketches, so the same image bytes come back many times
// within one book.
constexpr int kBars = 40, kTrusses = 6, kItems = 10, kSketches = 50;

// Fills the three bytes of each pixel with the byte index times the seed, modulo 256, so different
// seeds give different pictures: seed 3 starts 0, 3, 6.
std::string png(uint32_t w, uint32_t h, uint8_t seed)
{
    VORN::Image image;
    image.create(w, h, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < w * h * 3; ++i)
        image.getData()[i] = uint8_t(i * seed);
    const auto bytes = image.encode("png");
    return std::string(bytes.begin(), bytes.end());
}

const zel::BomRecords& records()
{
    using namespace zel;
    // Built on the first call and kept for the whole run. Every benchmark gets the same record
    // objects, so anything an export stores in them is there for the next one.
    static const BomRecords list = [] {
        std::vector<std::string> sketches;
        for (int i = 0; i < kSketches; ++i)
            sketches.push_back(png(60 + uint32_t(i % 20), 20, uint8_t(i + 1)));
        BomRecords out;
        for (int d = 0; d < kDrawings; ++d) {
            auto r = makeAttachedDataRecord();
            PlateInfo& p = *r->plate;
            p.number = "DBS-" + std::to_string(d);
            // Floor texts repeat every 20 drawings: drawing 19 gives "20~21" and drawing 20 is
            // back at "1~2".
            p.floorText = std::to_string(1 + d % 20) + "~" + std::to_string(2 + d % 20);
            p.concreteGrade = 2;
            p.totalCount = 2;
            p.countPerFloor = 1;
            p.length = 3.6f + 0.01f * float(d % 50);
            p.width = 1.2f;
            p.thickness = 0.06f;
            p.volume = 0.26f;
            p.weight = 0.65f;
            p.totalVolume = 0.52f;
            // The second component is a copy of the first, so it must be made after all the fields
            // above are set. Only its number differs: "DBS-7" and "DBS-7a".
            auto more = std::make_shared<PlateInfo>(p);
            more->number += "a";
            r->morePlates.push_back(more);
            for (int b = 0; b < kBars; ++b) {
                auto bar = std::make_shared<rebarInfo>();
                bar->mark = std::to_string(b + 1);
                bar->name = b == kBars - 1 ? "桁架加强筋" : "C8";
                bar->grade = b % 3 == 0 ? 0 : 2;
                bar->radius = 0.003f + 0.001f * float(b % 4);
                // Numbers run from 1 to 200 and repeat every five drawings: bar 0 of drawing 3
                // gets 121, and so does bar 0 of drawing 8.
                bar->groupNo = b + 1 + 40 * (d % 5);
                bar->unitLength = 1.0f + 0.05f * float(b);
                bar->count = 3 + b % 5;
                // The totals are worked out from the unit length and count set just above: bar 10
                // has length 1.5 and count 3, so 4.5.
                bar->totalLength = bar->unitLength * float(bar->count);
                bar->unitWeight = 0.4f;
                bar->totalWeight = 0.4f * float(bar->count);
                // The running bar number picks the sketch: drawing 1 starts at sketch 40 and its
                // bar 10 wraps round to sketch 0.
                bar->sketchPng = sketches[size_t((d * kBars + b) % kSketches)];
                bar->sketchWidth = 60;
                bar->sketchHeight = 20;
                r->rebars.push_back(bar);
            }
            for (int t = 0; t < kTrusses; ++t) {
                auto truss = std::make_shared<rebarInfo>();
                truss->kind = 3;
                truss->name = t % 2 ? "A80" : "B90";
                truss->trussType = t % 2 ? 1 : 10;
                // Two names and three lengths give six different pairs in a drawing, and every
                // drawing repeats the same six, so the truss grouping has 6,000 rows with few
                // distinct ones to merge.
                truss->unitLength = 2.0f + 0.2f * float(t % 3);
                truss->count = 2;
                truss->totalWeight = 5.0f;
                r->trusses.push_back(truss);
            }
            for (int e = 0; e < kItems; ++e) {
                auto item = std::make_shared<embedInfo>();
                // The kind also decides the list: four rows go to the first, three each to the
                // others. Names repeat after seven rows, but in another list: "M0" is row 0 with
                // kind 0 and row 7 with kind 1.
                item->kind = e % 3;
                item->name = "M" + std::to_string(e % 7);
                item->spec = "86X86";
                item->count = 1 + e % 4;
                (e % 3 == 0 ? r->embeds1 : e % 3 == 1 ? r->embeds2 : r->embeds3).push_back(item);
            }
            out.push_back(r);
        }
        return out;
    }();
    return list;
}

const std::filesystem::path& folder() { return testsupport::programTempDir(); }

// One export of the template into the bench folder, dialogs answered by script; the path written.
std::string exportOnce(int code)
{
    os::ScriptedFileDialogs dialogs;
    // One answer is queued for each dialog kind: the target folder and the closing Ok. An export
    // that asked more questions would need more answers here.
    dialogs.answers.push_back(std::vector<std::string>{folder().string()});
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Ok};
    os::setFileDialogBackend(&dialogs);
    os::setMessageBoxBackend(&boxes);
    zel::CustomizedExcel excel;
    const std::string path = VORN::UTFString(excel.exportWithTemplate(code, records())).asUTF8();
    // The backends are pointers to locals of this function, so they are taken out before it
    // returns; left in place they would dangle.
    os::setFileDialogBackend(nullptr);
    os::setMessageBoxBackend(nullptr);
    return path;
}

void BM_Template(benchmark::State& state)
{
    zel::setCurrentUserName("bench");
    const int code = int(state.range(0));
    for (auto _ : state)
        if (exportOnce(code).empty())
            state.SkipWithError("export failed");
}

void BM_LibxlsxwriterSameBook(benchmark::State& state)
{
    zel::setCurrentUserName("bench");
    // The template is exported once, outside the timing, only to supply the cells that the direct
    // writer copies.
    const std::string path = exportOnce(int(state.range(0)));
    xl::Book* book = xl::xlCreateXMLBookA();
    if (path.empty() || !book->load(path)) {
        state.SkipWithError("export or read back failed");
        book->release();
        return;
    }
    const std::string out = (folder() / "direct.xlsx").string();
    // Every run writes to the same file name, so the folder does not fill up with copies.
    for (auto _ : state)
        if (!benchxl::writeDirect(*book, out, true))
            state.SkipWithError("libxlsxwriter failed");
    book->release();
}

// The column collection (with the truss grouping) of the template, or the grouping by mark.
void BM_Collect(benchmark::State& state)
{
    using namespace zel;
    const int code = int(state.range(0));
    for (auto _ : state) {
        // A fresh set for each run keeps columns from piling up across runs; building and freeing
        // it is part of the measured time.
        BomColumnSets sets;
        switch (code) {
        case 100: benchmark::DoNotOptimize(CustomizedExcel::groupBarsByMark(records())); break;
        case 200: Excel_200::collectBomColumns(sets, records()); break;
        case 201: Excel_201::collectBomColumns201(sets, records()); break;
        case 210: Excel_210::collectBomColumnsByMask(sets, records(), 7); break;
        case 220: Excel_220::collectListColumns(sets, records()); break;
        case 230: Excel_230::collectBomColumns230(sets, records()); break;
        }
        benchmark::DoNotOptimize(sets);
    }
}

// Registers one run per template code, which the benchmarks read back through state.range(0). A
// new template needs its code here and a case in BM_Collect.
void codes(benchmark::internal::Benchmark* b)
{
    for (int code : {100, 110, 200, 201, 210, 220, 230})
        b->Arg(code);
}

// The count is fixed at three because one run writes a whole workbook; left to itself the library
// would choose the number of runs by elapsed time.
BENCHMARK(BM_Template)->Apply(codes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSameBook)->Apply(codes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Collect)->Apply(codes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // A hand-written main replaces the library's macro so that the preparation below can run
    // between reading the options and starting the benchmarks.
    benchmark::Initialize(&argc, argv);
    // The records, and the truss bars their rows keep after a first export, are made before any
    // measurement.
    for (const auto& r : records())
        for (const auto& t : r->trusses)
            if (auto bar = zel::trussBarOfSetting(*t))
                bar->updateGeometry();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
