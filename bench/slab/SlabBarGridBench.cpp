// Bar positions of a later-pour region of 8 panels, asked for the X and the Z bars by every panel
// (as the panels' bottom-bar steps ask during a regeneration of the region): the region's grid,
// which reuses the region-wide row while nothing changed, against the same layout computed afresh
// on every call (SlabBarGridReference.h). Both must give identical lists.
#include <benchmark/benchmark.h>

#include "SlabBarGridReference.h"
#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"

namespace {

using VORN::Vector3;

// Builds one region with eight panels, then lays the bars out both ways for each panel and
// direction and leaves the verdict in identical. All of this happens in the constructor, so none
// of it falls into a timed loop.
struct Region {
    std::shared_ptr<zel::FloorLayer> floor;
    std::shared_ptr<zel::Plate> plate;
    std::vector<std::shared_ptr<zel::subPlate>> panels;
    bool identical = true;

    Region()
    {
        zel::registerObjectMakers();
        floor = zel::makeObject<zel::FloorLayer>();
        plate = zel::makeObject<zel::Plate>();
        floor->addChild(plate);
        zel::plateSetting s;  // later-pour joints
        plate->setOwnSetting(s);
        for (int i = 0; i < 8; ++i) {
            auto panel = zel::makeObject<zel::subPlate>();
            zel::SingleLine outline;
            // Panels 2 and 5 are 1.8 wide and the rest 2.4, so the panels are not all alike.
            const float w = i % 3 == 2 ? 1.8f : 2.4f;
            for (const Vector3& p : {Vector3(0, 0, 0), Vector3(w, 0, 0), Vector3(w, 0, 4.2f), Vector3(0, 0, 4.2f)}) {
                zel::SingleLine::Vertex v(p);
                v.edgeFlags = 1;
                outline.vertices.push_back(v);
            }
            outline.closed = true;
            panel->baseOutline.clear();
            panel->baseOutline.lines.push_back(outline);
            // The 2.42 step leaves a 0.02 joint after a 2.4 panel and a 0.62 gap after a 1.8 one.
            panel->setPosition(Vector3(2.42f * float(i), 0, 0), false, false);
            plate->addChild(panel);
            panels.push_back(panel);
        }
        // The comparison waits until every panel is added, because the layout of one panel depends
        // on all panels of the region.
        for (const auto& panel : panels)
            for (bool alongZ : {false, true}) {
                const auto a = plate->layoutBarPositions(alongZ, *panel, 0.2f, 0.025f, 0.015f, 0.004f);
                const auto b = zel::barGridReference::layoutBarPositions(*plate, alongZ, *panel, 0.2f, 0.025f,
                                                                         0.015f, 0.004f);
                // The sizes are compared before the points, so the loop below never indexes past
                // the end of b. Once false, identical stays false for the remaining panels.
                identical = identical && a.acrossJoints == b.acrossJoints && a.points.size() == b.points.size();
                for (size_t i = 0; identical && i < a.points.size(); ++i)
                    identical = a.points[i] == b.points[i];
            }
    }
};

Region& region()
{
    // Built on the first call and reused afterwards, so both benchmarks measure the same panels.
    static Region r;
    return r;
}

void BM_BarGrid(benchmark::State& state)
{
    Region& r = region();
    // After SkipWithError the timed loop runs no iterations, so a differing grid reports an error
    // instead of a time.
    if (!r.identical)
        state.SkipWithError("the grid differs from the layout computed afresh");
    for (auto _ : state)
        for (const auto& panel : r.panels)
            for (bool alongZ : {false, true})
                benchmark::DoNotOptimize(
                    r.plate->layoutBarPositions(alongZ, *panel, 0.2f, 0.025f, 0.015f, 0.004f).points.size());
    // One item is one layout call: 8 panels times 2 directions give 16 an iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(2 * r.panels.size()));
}

// Keeps the panel order, directions and arguments of BM_BarGrid, so the two item rates compare
// directly.
void BM_BarGridAfresh(benchmark::State& state)
{
    Region& r = region();
    for (auto _ : state)
        for (const auto& panel : r.panels)
            for (bool alongZ : {false, true})
                benchmark::DoNotOptimize(zel::barGridReference::layoutBarPositions(*r.plate, alongZ, *panel, 0.2f,
                                                                                   0.025f, 0.015f, 0.004f)
                                             .points.size());
    state.SetItemsProcessed(state.iterations() * int64_t(2 * r.panels.size()));
}

}  // namespace

BENCHMARK(BM_BarGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarGridAfresh)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
