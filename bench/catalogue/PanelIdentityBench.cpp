// Identification records of the 1,950 panels of a seeded tower against copying the same bar
// lists (the copies every record has to take under the groups' locks).
#include <benchmark/benchmark.h>

#include <random>

#include "catalogue/ComponentNumbering.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;
using VORN::Vector3;

// Builds one region of 1,950 rectangular panels, each with two crossing bar groups, one single-bar
// group and a truss group, and times making all their identification records against merely
// copying the same lists. Both benchmarks share one tower, built on first use ahead of the timed
// loops, and only read from it. The region holds the panels as children, and the benchmarks walk
// them through raw pointers taken from it once.
struct Tower {
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;

    Tower()
    {
        // The fixed seed gives the same draws, and so the same panel sizes, in every run.
        std::mt19937 rng(30);
        auto setting = std::make_shared<plateSetting>();
        for (int i = 0; i < 1950; ++i) {
            auto p = makeObject<subPlate>();
            region->addChild(p);
            p->ownSetting = setting;
            // Lengths run from 3.0 to 5.9 in steps of 0.1 and widths are 0.6, 0.9 or 1.2. Draws
            // leaving 12 and 1 give a panel of 4.2 by 0.9.
            const float L = 3.0f + 0.1f * float(rng() % 30), W = 0.6f + 0.3f * float(rng() % 3);
            for (const Vector3& v : {Vector3(0, 0, 0), Vector3(L, 0, 0), Vector3(L, 0, W), Vector3(0, 0, W)})
                p->baseOutline.addPoint(v);
            p->baseOutline.closeCurrentLine(true);
            // Creates a group as a child of the panel and also stores it in the panel's matching
            // field, which is a plain pointer and does not keep the group alive.
            const auto group = [&p](RebarBatch*& field) {
                auto g = makeObject<RebarBatch>();
                p->addChild(g);
                field = g.get();
                return g;
            };
            const auto line = [](RebarBatch& g, const Vector3& a, const Vector3& b) {
                auto bar = g.addRebar(RebarKind::Plain);
                SingleLine l;
                l.vertices.emplace_back(a);
                l.vertices.emplace_back(b);
                bar->editShape().lines.push_back(l);
            };
            auto rx = group(p->rxBars);
            // A width of 0.6 gives four bars, at z = 0.05, 0.2, 0.35 and 0.5. Each stops 0.02
            // short of both panel edges.
            for (float z = 0.05f; z < W; z += 0.15f)
                line(*rx, Vector3(0.02f, 0, z), Vector3(L - 0.02f, 0, z));
            auto rz = group(p->rzBars);
            for (float x = 0.05f; x < L; x += 0.2f)
                line(*rz, Vector3(x, 0, 0.02f), Vector3(x, 0, W - 0.02f));
            auto cx = group(p->cxBars);
            // These fixed ends fit every panel, as the smallest is 3.0 by 0.6.
            line(*cx, Vector3(0.5f, 0, 0.2f), Vector3(1.5f, 0, 0.2f));
            auto trusses = group(p->trusses);
            // A panel 0.6 wide gets one truss, at z = 0.3; one 1.2 wide gets two, at 0.3 and 0.9.
            for (float z = 0.3f; z < W; z += 0.6f) {
                auto t = trusses->addWalkingReinforcement();
                t->setPathPoints({{Vector3(0.1f, 0.02f, z), L - 0.2f}});
                t->updateGeometry();
            }
        }
    }
};

Tower& tower()
{
    static Tower t;
    return t;
}

void IdentityRecordsOfTower(benchmark::State& state)
{
    Tower& t = tower();
    // Fetched once before the loop, so collecting the panels is not part of the time.
    std::vector<subPlate*> panels = t.region->panels();
    for (auto _ : state)
        for (subPlate* p : panels)
            benchmark::DoNotOptimize(p->makeIdData(false));
    state.counters["panels"] = double(panels.size());
}

// The baseline: the same bar and truss lists copied out of their groups, as the records take them.
void CopyingTheBarLists(benchmark::State& state)
{
    Tower& t = tower();
    std::vector<subPlate*> panels = t.region->panels();
    for (auto _ : state)
        for (subPlate* p : panels) {
            // The constructor fills all four fields for every panel, so none is null here.
            for (RebarBatch* g : {p->rxBars, p->rzBars, p->cxBars, p->trusses}) {
                auto bars = g->copyRebarList(false);
                std::vector<MultiLine> shapes;
                // Reserving keeps regrowth of the vector out of the baseline, leaving the copies
                // of the shapes themselves.
                shapes.reserve(bars.size());
                for (const auto& bar : bars)
                    shapes.push_back(bar->shape);
                benchmark::DoNotOptimize(shapes);
            }
            // The truss group is visited a second time because its trusses are kept in a list
            // apart from its bars.
            benchmark::DoNotOptimize(p->trusses->copyWalkingList());
        }
}

}  // namespace

BENCHMARK(IdentityRecordsOfTower)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyingTheBarLists)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
