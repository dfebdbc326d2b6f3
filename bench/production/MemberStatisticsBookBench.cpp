// Member statistics book speed: the sheet "统计一览" of 1,800 beams (30 floors of 60 beams, bar
// weights from their snapshots) written and saved, against libxlsxwriter writing the same cells,
// merges and formats directly (target: at most 1.5x). The baseline takes the cells from the
// book read back, so both sides write the same content, and flushes its file as the safe save does.
// The program's worker pool runs as in the program, one worker per processor the benchmark may run
// on (taskset): the beams' snapshots are taken on it; times are wall-clock times.
// A book made again keeps the rows of beams whose bar groups are unchanged since the last one;
// StatisticsBookAfterEdits (information) marks every beam's groups changed before each book, so
// it times a book whose rows are all made afresh, as the first book after a project's edits.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/DirectXlsxWriter.h"
#include "../support/BeamStoreys.h"
#include "dxf/ExportDxfParm.h"
#include "production/MemberStatisticsSheets.h"
#include "runtime/ThreadPool.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"
#include "beam/Beam2.h"
#include "rebar/RebarBatch.h"

using namespace zel;

namespace {

constexpr int kFloors = 30, kBeamsPerFloor = 60;

struct Building {
    BuildingRecord record;
    ExportDxfParm parm;
    Building() { parm.floors = benchbeams::addBeamStoreys(record, kFloors, kFloors * kBeamsPerFloor); }
};

Building& building()
{
    static Building b;
    return b;
}

// One worker per processor of the benchmark's affinity mask.
int allowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

const std::filesystem::path& benchFolder() { return testsupport::programTempDir(); }

bool writeBook(const std::string& path)
{
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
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

// Every bar group of every beam shows a new change count, as after an edit of each.
void markEveryBeamsGroupsChanged()
{
    for (FloorLayer* floor : building().parm.floors)
        for (BaseObject* member : floorMembersOfKind(*floor, MemberBookKind::Beam))
            if (auto* beam = dynamic_cast<Beam2*>(member))
                for (RebarBatch* group : beam->barSlots)
                    if (group)
                        group->noteChanged();
}

void BM_StatisticsBookAfterEdits(benchmark::State& state)
{
    const std::string path = (benchFolder() / "member.xlsx").string();
    for (auto _ : state) {
        state.PauseTiming();
        markEveryBeamsGroupsChanged();
        state.ResumeTiming();
        if (!writeBook(path))
            state.SkipWithError("save failed");
    }
}

void BM_LibxlsxwriterSameBook(benchmark::State& state)
{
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

BENCHMARK(BM_StatisticsBook)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StatisticsBookAfterEdits)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterSameBook)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    building();
    zel::ThreadPool pool(allowedProcessors());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
