// Bar generation of one floor's wall bodies and edge members (35 walls of the four wall types
// from the shared seeded generator), against the construction bound: the same bars created from
// a prepared list of their vertices. Goal: within 5x. A second benchmark times the tie-grid call
// of a 6 m body run (40 vertical lines x 28 hoop levels) against a brute-force count of every
// crossing pair over the same boxes. Goal: within 3x.
#include <benchmark/benchmark.h>

#include "../../tests/wallpart/SyntheticWalls.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "runtime/AllocatorTuning.h"

using namespace zel;

namespace {

// The program's allocator settings (src/app/main.cpp): large blocks stay in the heap rather than
// being mapped and faulted in anew on every call, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

const char* const kLayouts[] = {"EBE", "EBWBE", "BE", "EBDBE", "EBEBE", "ESE", "EBWBWBE"};

std::vector<std::shared_ptr<Wall_prefab3D>> floorWalls()
{
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < 35; ++i) {
        wallfixture::SyntheticWallOptions o;
        o.type = i % 4;
        o.layout = kLayouts[i % 7];
        o.seed = unsigned(100 + i);
        o.topFloor = i % 3 == 0;
        o.skipBend = i % 5 == 0;
        walls.push_back(wallfixture::makeSyntheticWall(o));
    }
    return walls;
}

std::vector<subwall_base*> partsOf(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
{
    std::vector<subwall_base*> parts;
    for (const auto& w : walls)
        for (const auto& s : w->segments)
            for (subwall_base* p : s->parts)
                parts.push_back(p);
    return parts;
}

std::vector<RebarBatch*> groupsOf(subwall_base* p)
{
    std::vector<RebarBatch*> out;
    p->collectRebarBatches(out);
    out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
    return out;
}

void BM_WallBarGeneration(benchmark::State& state)
{
    auto walls = floorWalls();
    const auto parts = partsOf(walls);
    for (subwall_base* p : parts)
        p->generateRebars();  // groups and bars made once; later runs reuse them
    size_t bars = 0;
    for (auto _ : state) {
        for (subwall_base* p : parts)
            p->markBarsDirty();
        for (subwall_base* p : parts)
            p->generateRebars();
    }
    for (subwall_base* p : parts)
        for (RebarBatch* g : groupsOf(p))
            bars += g->copyRebarList(false).size();
    state.counters["bars"] = double(bars);
}
BENCHMARK(BM_WallBarGeneration)->Unit(benchmark::kMillisecond);

// The bound: every bar of the same floor set again from a prepared list (kind, radius, offset,
// lines), with the same rebuilds, into groups of the same sizes.
void BM_WallBarConstructionBound(benchmark::State& state)
{
    auto walls = floorWalls();
    const auto parts = partsOf(walls);
    for (subwall_base* p : parts)
        p->generateRebars();
    struct Prepared {
        std::shared_ptr<RebarData> bar;
        float radius;
        VORN::Vector3 offset;
        MultiLine shape;
        RebarData::EndPointProperty ends[2];
    };
    std::vector<Prepared> list;
    for (subwall_base* p : parts)
        for (RebarBatch* g : groupsOf(p))
            for (const auto& bar : g->copyRebarList(false)) {
                if (bar->kindFlag == RebarKind::Hoop || bar->kindFlag == RebarKind::ShroudingWire) {
                    list.push_back({bar, bar->radius, bar->offset, MultiLine(), {bar->endPoints[0], bar->endPoints[1]}});
                    continue;
                }
                MultiLine base;
                for (const SingleLine& l : bar->baseLines.empty() ? bar->shape.lines : bar->baseLines)
                    base.addLine(l);
                list.push_back({bar, bar->radius, bar->offset, base, {bar->endPoints[0], bar->endPoints[1]}});
            }
    for (auto _ : state) {
        for (Prepared& p : list) {
            if (!p.shape.lines.empty()) {
                p.bar->setShape(p.shape);
                p.bar->setEndPointProperty(true, p.ends[0]);
                p.bar->setEndPointProperty(false, p.ends[1]);
            }
            p.bar->setRadius(p.radius);
            p.bar->setOffset(p.offset);
            p.bar->rebuild();
        }
    }
    state.counters["bars"] = double(list.size());
}
BENCHMARK(BM_WallBarConstructionBound)->Unit(benchmark::kMillisecond);

// A 6 m body run: 40 vertical bar lines, 28 hoop levels.
struct TieRun {
    std::shared_ptr<RebarBatch> bars, hoops, ties;
    std::vector<std::shared_ptr<RebarData>> barList, hoopList;
};

TieRun tieRun()
{
    TieRun run;
    run.bars = makeObject<RebarBatch>();
    run.hoops = makeObject<RebarBatch>();
    run.ties = makeObject<RebarBatch>();
    for (int i = 0; i < 40; ++i)
        for (float z : {-0.06f, 0.06f}) {
            auto bar = run.bars->addRebar(RebarKind::Plain);
            MultiLine shape;
            SingleLine line;
            line.addPoint(VORN::Vector3(0, 0.02f, 0));
            line.addPoint(VORN::Vector3(0, 2.78f, 0));
            shape.addLine(line);
            bar->setShape(shape);
            bar->setRadius(0.006f);
            bar->setOffset(VORN::Vector3(0.075f + 0.15f * float(i), 0, z));
            bar->rebuild();
            run.barList.push_back(bar);
        }
    for (int k = 0; k < 28; ++k) {
        auto hoop = run.hoops->addRebar(RebarKind::Hoop);
        auto* h = dynamic_cast<RebarData_Hooping*>(hoop.get());
        h->setRadius(0.004f);
        h->hoopWidth = 0.14f;
        h->hoopHeight = 6.0f;
        h->hoopNormal = VORN::Vector3(0, 1, 0);
        h->hoopUp = VORN::Vector3(1, 0, 0);
        h->hoopType = 4;
        h->setOffset(VORN::Vector3(3.0f, 0.08f + 0.1f * float(k), 0));
        h->rebuild();
        run.hoopList.push_back(hoop);
    }
    return run;
}

// The grid of the run's bars and hoops as a wall's generation sets it up (its first and last
// rows always tied); the brute force below reads only its boxes.
TieGridLayout tieLayout(const TieRun& run)
{
    TieGridLayout layout = barSpecDefaults();
    appendBarBoxes(layout, run.barList, nullptr, 0.003f, 1, true);
    appendBarBoxes(layout, run.hoopList, run.ties.get(), 0.003f, 1, false);
    layout.forcedRows = {0, -1};
    return layout;
}

void BM_WallTieGrid(benchmark::State& state)
{
    TieRun run = tieRun();
    size_t ties = 0;
    for (auto _ : state) {
        TieGridLayout layout = tieLayout(run);
        generateTies(layout, 1, 0, 0);
        ties = layout.ties[run.ties.get()].size();
    }
    state.counters["ties"] = double(ties);
}
BENCHMARK(BM_WallTieGrid)->Unit(benchmark::kMicrosecond);

// The grid's part alone (rows, walks and crossings giving the tie records), the ties laid by
// the caller afterwards: the work the brute-force count below compares with. literalWalk: the
// walk as first written (each column worked out again for every row).
void tieRecords(benchmark::State& state, bool literalWalk)
{
    TieRun run = tieRun();
    size_t ties = 0;
    for (auto _ : state) {
        TieGridLayout layout = tieLayout(run);
        layout.deferApply = true;
        layout.literalWalk = literalWalk;
        generateTies(layout, 1, 0, 0);
        ties = layout.ties[run.ties.get()].size();
    }
    state.counters["ties"] = double(ties);
}
void BM_WallTieGridRecords(benchmark::State& state) { tieRecords(state, false); }
BENCHMARK(BM_WallTieGridRecords)->Unit(benchmark::kMicrosecond);
void BM_WallTieGridRecordsLiteralWalk(benchmark::State& state) { tieRecords(state, true); }
BENCHMARK(BM_WallTieGridRecordsLiteralWalk)->Unit(benchmark::kMicrosecond);

// Laying the ties of one generation (their wire shapes) on a group that holds them already.
void BM_WallTieApply(benchmark::State& state)
{
    TieRun run = tieRun();
    TieGridLayout layout = tieLayout(run);
    generateTies(layout, 1, 0, 0);
    for (auto _ : state) applyTies(layout);
    state.counters["ties"] = double(layout.ties[run.ties.get()].size());
}
BENCHMARK(BM_WallTieApply)->Unit(benchmark::kMicrosecond);

// Brute force over the same boxes: every (hoop, bar) pair tested for crossing.
void BM_WallTieBruteForce(benchmark::State& state)
{
    TieRun run = tieRun();
    size_t crossings = 0;
    for (auto _ : state) {
        const TieGridLayout layout = tieLayout(run);
        crossings = 0;
        for (const TieGridBox& a : layout.boxesA)
            for (const TieGridBox& b : layout.boxesB)
                if (b.boxMin.x >= a.boxMin.x - 1e-4f && b.boxMin.x <= a.boxMax.x + 1e-4f &&
                    a.boxMin.y >= b.boxMin.y - 1e-4f && a.boxMin.y <= b.boxMax.y + 1e-4f)
                    ++crossings;
        benchmark::DoNotOptimize(crossings);
    }
    state.counters["crossings"] = double(crossings);
}
BENCHMARK(BM_WallTieBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
