// A section change (height) applied with undo to 60 beams, each with a neighbour beam refreshed
// with it, against saving those 120 beams' records once.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

// Times a section height change on 60 beams, each tied to a neighbour beam through their
// recognition results, measures the heap the change leaves in use, and times plainly saving all
// 120 beams as the yardstick. Each benchmark builds its own floor before its loop, so construction
// is not timed. The two change benchmarks alternate the height between passes, because repeating
// one height would leave nothing to change from the second pass on. Both also start every pass
// with a new undo stack and destroy it before the next.
constexpr int kBeams = 60;

struct Floor {
    std::vector<std::shared_ptr<Beam2>> beams, neighbours;
    std::vector<std::shared_ptr<SearchResult>> results;
};

Floor makeFloor()
{
    // Both results of every pair name this one section, so its size is set before any beam is
    // placed from it.
    auto d = getOrCreateBeam2DData("BENCH_SECTION");
    d->width = 0.3f;
    d->height = 0.6f;
    Floor f;
    for (int k = 0; k < kBeams; ++k) {
        auto beam = makeObject<Beam2>(), next = makeObject<Beam2>();
        auto a = std::make_shared<SearchResult>(3), b = std::make_shared<SearchResult>(3);
        a->beamSettingName = b->beamSettingName = "BENCH_SECTION";
        // Rows lie 7 apart. For k = 2 the outline runs from z = 13.85 to 14.15, which is the 0.3
        // section width, and the neighbour starts at x = 6.3, 0.3 past the first beam's end at 6.
        const float z = 7.0f * float(k);
        for (VORN::Vector3 p : {VORN::Vector3(0, 0, z - 0.15f), VORN::Vector3(6, 0, z - 0.15f),
                                VORN::Vector3(6, 0, z + 0.15f), VORN::Vector3(0, 0, z + 0.15f)}) {
            a->recognisedOutline.push_back(p);
            b->recognisedOutline.push_back(p + VORN::Vector3(6.3f, 0, 0));
        }
        beam->linkReference(a);
        next->linkReference(b);
        // The link between the results exists before either beam is placed or regenerated.
        a->addLink(b);
        for (const auto& x : {beam, next}) {
            x->setDetailFlag(1);
            x->placeFromSearchResult();
            x->regenerate();
        }
        f.beams.push_back(beam);
        f.neighbours.push_back(next);
        f.results.push_back(a);
        f.results.push_back(b);
    }
    return f;
}

void BM_SectionChangeWithUndo(benchmark::State& state)
{
    const Floor f = makeFloor();
    float h = 0.7f;
    for (auto _ : state) {
        state.PauseTiming();
        auto stack = std::make_unique<UndoStack>();
        // The first pass changes the built height 0.6 to 0.8, the next goes to 0.7, then 0.8
        // again, so no pass sets the height already held.
        h = h > 0.75f ? 0.7f : 0.8f;
        state.ResumeTiming();
        for (const auto& beam : f.beams) {
            beamSetting2 next;
            // Starting from a copy of the beam's own setting makes the height the only difference.
            next.assign(*beam->setting);
            next.setHeight(h);
            UndoBase* group = nullptr;
            beam->applyBeamSetting(next, group, true);
        }
        state.PauseTiming();
        // Freeing the records happens with the clock stopped, so only making them is measured.
        stack.reset();
        state.ResumeTiming();
    }
    state.counters["beams"] = kBeams;
}

// The heap the undo records of one such change hold while on the stack, against the bytes of
// the records of the beams and their neighbours (the undo group keeps at most one text of each).
void BM_SectionChangeUndoMemory(benchmark::State& state)
{
    const Floor f = makeFloor();
    ArchiveWriter w;
    for (const auto& beam : f.beams)
        beam->save(w);
    for (const auto& beam : f.neighbours)
        beam->save(w);
    const double recordBytes = double(w.size());
    double held = 0;
    float h = 0.7f;
    for (auto _ : state) {
        h = h > 0.75f ? 0.7f : 0.8f;
        auto stack = std::make_unique<UndoStack>();
        // Read after the stack object is allocated and again before it is destroyed: the stack
        // itself is left out, what the changes keep allocated is counted.
        const size_t before = mallinfo2().uordblks;
        for (const auto& beam : f.beams) {
            beamSetting2 next;
            next.assign(*beam->setting);
            next.setHeight(h);
            UndoBase* group = nullptr;
            beam->applyBeamSetting(next, group, true);
        }
        const size_t after = mallinfo2().uordblks;
        // The sizes are unsigned, so a heap that shrank would wrap to a huge number; it is
        // reported as 0 instead.
        held = after > before ? double(after - before) : 0.0;
        stack.reset();
    }
    state.counters["undoBytes"] = held;
    state.counters["recordBytes"] = recordBytes;
    state.counters["undoPerRecordByte"] = recordBytes > 0 ? held / recordBytes : 0.0;
}

void BM_SavingTheBeamsAndNeighboursOnce(benchmark::State& state)
{
    const Floor f = makeFloor();
    size_t bytes = 0;
    for (auto _ : state) {
        ArchiveWriter w;
        for (const auto& beam : f.beams)
            beam->save(w);
        for (const auto& beam : f.neighbours)
            beam->save(w);
        bytes = w.size();
        benchmark::DoNotOptimize(w.bytes().data());
    }
    state.counters["recordBytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_SectionChangeWithUndo)->Unit(benchmark::kMillisecond);
// With three passes the heights are 0.8, 0.7, 0.8, and the reported bytes are those of the last
// pass, the change from 0.7 to 0.8.
BENCHMARK(BM_SectionChangeUndoMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavingTheBeamsAndNeighboursOnce)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
