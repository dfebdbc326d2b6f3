// Member statistics book speed: the sheet "统计一览" of 1,800 beams (30 floors of 60 beams, bar
// weights from their snapshots) written and saved, against libxlsxwriter writing the same cells,
// merges and formats directly (target: at most 1.5x). The baseline takes the cells from the
// book read back, so both sides write the same content, and flushes its file as the safe save does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "DirectXlsxWriter.h"
#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "production/MemberStatisticsSheets.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "xl/Book.h"

using namespace zel;

namespace {

// At 30 floors of 60 beams, the fixture holds 1,800 beams.
constexpr int kFloors = 30, kBeamsPerFloor = 60;

// The fixture owns the model for the whole run. parm.floors holds plain pointers into the floors
// kept alive by the shared pointers in floors, so the two must stay together and a floor must not
// be dropped from one alone.
struct Building {
    std::vector<std::shared_ptr<FloorLayer>> floors;
    ExportDxfParm parm;
    Building()
    {
        registerObjectMakers();
        auto type =
            std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("bench"));
        // The section is filled in before any beam is made, since the beams below refer to it only
        // by its name "bench".
        type->width = 0.3f;
        type->height = 0.6f;
        type->rebarRadius_Bottom = 0.011f;
        type->rebarCount_Bottom = 4;
        type->rebarRadius_Hoop = 0.004f;
        type->rebarSpace_Hoop = 0.2f;
        type->rebarSpaceDensty_Hoop = 0.1f;
        type->rebarCount_HoopLimb = 2;
        type->rebarCount_Twist = 2;
        type->rebarRadius_Twist = 0.006f;
        for (int f = 0; f < kFloors; ++f) {
            auto floor = makeObject<FloorLayer>();
            floor->storeyHeight = 3.0f;
            floor->search = std::make_shared<BPCSearch>();
            for (int i = 0; i < kBeamsPerFloor; ++i) {
                auto r = floor->search->createResult(3);
                // Beams lie 1.0 apart with a width of 0.3, so neighbours do not touch. Lengths
                // cycle from 4 to 8: beam i = 7 sits at z = 7 with length 4 + 2 = 6.
                const float z = float(i) * 1.0f;
                const float length = 4.0f + float(i % 5);
                for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(length, 0, z),
                                        VORN::Vector3(length, 0, z + 0.3f), VORN::Vector3(0, 0, z + 0.3f)})
                    r->recognisedOutline.push_back(p);
                r->beamSettingName = "bench";
                r->prefab = r->prefabEnabled = true;
                auto beam = floor->makeBeamFromResult(r);
                beam->name = std::to_string(i + 1);
                // Regenerating here puts that cost in the set-up, outside the timed export.
                beam->regenerate();
            }
            // The plain pointer is taken before the move below, which leaves floor empty.
            parm.floors.push_back(floor.get());
            floors.push_back(std::move(floor));
        }
    }
};

// Built on the first call and then shared, so both benchmarks export the same beams.
Building& building()
{
    static Building b;
    return b;
}

// The process id keeps two runs at the same time apart. Calling this again is harmless, because
// create_directories accepts a folder that already exists.
std::filesystem::path benchFolder()
{
    auto dir = std::filesystem::temp_directory_path() / ("memberbook_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

bool writeBook(const std::string& path)
{
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
    // The alignment is set before centre is handed to addFormat as the starting point for wrap.
    centre->setAlignH(xl::ALIGNH_CENTER);
    centre->setAlignV(xl::ALIGNV_CENTER);
    xl::Format* wrap = book.addFormat(centre);
    wrap->setWrap(true);
    writeComponentStatisticsSheet(building().parm, MemberBookKind::Beam, book.addSheet("Sheet1"), centre, wrap,
                                  nullptr);
    return book.save(path);
}

void BM_StatisticsBook(benchmark::State& state)
{
    const std::string path = (benchFolder() / "member.xlsx").string();
    for (auto _ : state)
        if (!writeBook(path))
            state.SkipWithError("save failed");
}

void BM_LibxlsxwriterSameBook(benchmark::State& state)
{
    // The book is written here again, so this benchmark also works when a filter leaves the other
    // one out. Writing and reading back happen before the loop and are not timed.
    const std::string path = (benchFolder() / "member.xlsx").string();
    xl::Book book(xl::Book::Kind::Xlsx);
    if (!writeBook(path) || !book.load(path)) {
        state.SkipWithError("export or read back failed");
        return;
    }
    const std::string out = (benchFolder() / "direct.xlsx").string();
    for (auto _ : state)
        if (!benchxl::writeDirect(book, out, true))
            state.SkipWithError("libxlsxwriter failed");
}

}  // namespace

BENCHMARK(BM_StatisticsBook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LibxlsxwriterSameBook)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the model up front; otherwise the first timed pass of BM_StatisticsBook would pay for
    // it.
    building();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, a failed removal does not throw and the exit code stays 0.
    std::error_code ec;
    std::filesystem::remove_all(benchFolder(), ec);
    return 0;
}
