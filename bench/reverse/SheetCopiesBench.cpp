// 1,800 copies of sheets by their count (two sheets of 901, each copy with its table results,
// drawing and reverse model) against decoding the same result bytes 1,800 times alone. The peak
// resident size of the process is reported after the runs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/VirtualRevModel.h"

namespace {

using namespace zel;

// A console that keeps nothing (the copies print their count).
class QuietConsole : public LogBase {
public:
    bool isVisible() const override { return false; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string&, int, const std::string&) override {}
};

// Makes a fresh result on each call, with one plate and six bar rows marked 1 to 6. The total of
// 901 counts the sheet itself, so one such sheet yields 900 copies and the two from Site::fill
// yield the 1800 that CopiesByCount checks.
std::shared_ptr<TabPhaseResoult> sampleResult()
{
    std::shared_ptr<TabPhaseResoult> r = makeAttachedDataRecord();
    r->plate->number = "YB1";
    r->plate->length = 3.6f;
    r->plate->width = 2.4f;
    r->plate->thickness = 0.06f;
    r->plate->totalCount = 901;
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_shared<rebarInfo>();
        row->mark = std::to_string(i + 1);
        row->count = 18;
        row->radius = 0.004f;
        row->unitLength = 3.5f;
        r->rebars.push_back(row);
    }
    return r;
}

// Owns the model that the copied sheets need around them: a manager with one floor, which takes
// the reverse models. The processor is not part of it, because CopiesByCount makes a new one for
// each iteration and has it filled here.
struct Site {
    QuietConsole console;
    ObjectManager manager;
    std::shared_ptr<BaseObject> floor;

    Site()
    {
        manager.reset();
        manager.currentBuilding().addFloor(1);
        floor = manager.building(1).addFloor(1);
    }

    // Adds two sheets to the processor and one model for each to the floor. A sheet and its model
    // point to the same result object, so a change made through one is seen through the other.
    // Every call adds two more children to the floor, which the caller has to clear.
    void fill(ParmTabSearchProssor& proc)
    {
        for (int k = 0; k < 2; ++k) {
            DwgDraw_SingleSubPlate* s = newDrawingRecord();
            s->result = sampleResult();
            // The slot measures 4.1 by 2.9, which is 0.5 more than the 3.6 by 2.4 plate in both
            // directions.
            s->slotRect = {0, 2.9f, 4.1f, 0};
            auto m = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
            floor->addChild(m);
            m->setKind(0x100000);
            m->setSize(VORN::Vector3(3.6f, 0.06f, 2.4f));
            m->drawingResult = s->result;
            s->revModel = m;
            proc.sheets.push_back(s);
        }
    }
};

Site& site()
{
    // Allocated once and never deleted, so no teardown of the model runs at program exit.
    static Site* s = new Site;
    return *s;
}

void CopiesByCount(benchmark::State& state)
{
    Site& s = site();
    for (auto _ : state) {
        // Building the two source sheets is kept out of the timing; only copySheetsByQuantity is
        // measured.
        state.PauseTiming();
        auto proc = std::make_unique<ParmTabSearchProssor>();
        s.fill(*proc);
        state.ResumeTiming();
        if (proc->copySheetsByQuantity() != 1800)
            state.SkipWithError("not 1800 copies");
        state.PauseTiming();
        // Without this the models on the floor would pile up from one iteration to the next, and
        // later iterations would run on a larger model. The clock is stopped, so releasing the
        // copies is not measured either.
        s.floor->children.clear();
        proc.reset();
        state.ResumeTiming();
    }
}

// Makes the same number of copies as CopiesByCount, so the two times can be compared directly. One
// source result serves all 1800 calls, and no copy is kept here.
void DecodingTheResultsAlone(benchmark::State& state)
{
    const std::shared_ptr<TabPhaseResoult> r = sampleResult();
    for (auto _ : state)
        for (int i = 0; i < 1800; ++i)
            benchmark::DoNotOptimize(copySheetResult(*r));
}

}  // namespace

BENCHMARK(CopiesByCount)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodingTheResultsAlone)->Unit(benchmark::kMillisecond);

// Written out in place of BENCHMARK_MAIN because the memory figure has to be read after the runs.
// ru_maxrss is the peak of the whole process, in KiB on Linux, so it covers all benchmarks that
// ran; a filter on the command line narrows it to one.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak resident size %ld KiB\n", usage.ru_maxrss);
    benchmark::Shutdown();
    return 0;
}
