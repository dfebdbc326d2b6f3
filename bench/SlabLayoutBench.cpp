// Laying 900 slab regions out into 1,950 panels (a floor of 600 two-panel and 300 three-panel
// regions) against the baseline of making as many panel objects through the factory and copying
// their outlines: the layout's own work (size checks, snapping, frames, edge flags, the first
// regeneration) should cost at most about as much again.
#include <benchmark/benchmark.h>

#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace {

using VORN::Vector3;

std::shared_ptr<zel::plateSplitData> regionSplit(int panels)
{
    auto d = std::make_shared<zel::plateSplitData>();
    const float width = 2.4f, joint = 0.3f;
    const float length = float(panels) * width + float(panels - 1) * joint;
    d->extentX = length;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, 3), Vector3(0, 0, 3)};
    zel::PanelGroup g;
    g.count = panels;
    g.width = width;
    g.length = 3.0f;
    g.joint = joint;
    // Called once the sizes are set and before g is copied into the list, so that the copy carries
    // the updated key.
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

void registerOnce()
{
    // The comma expression runs the registration while the static is initialised, so it happens
    // once however often the benchmarks call this.
    static const bool done = (zel::registerObjectMakers(), true);
    (void)done;
}

void BM_LayoutRegions(benchmark::State& state)
{
    registerOnce();
    size_t panels = 0;
    for (auto _ : state) {
        // Each pass needs new regions, because those of the last pass already hold panels. Making
        // them is not timed, but they go out of scope after timing resumes, so releasing them is.
        // The baseline has the same shape, and this share falls on both.
        state.PauseTiming();
        auto floor = zel::makeObject<zel::FloorLayer>();
        std::vector<std::shared_ptr<zel::Plate>> regions;
        for (int i = 0; i < 900; ++i) {
            auto region = zel::makeObject<zel::Plate>();
            floor->addChild(region);
            regions.push_back(region);
        }
        state.ResumeTiming();
        // Reset on each pass, so the counter shows the panels of one pass and not a running sum.
        panels = 0;
        for (int i = 0; i < 900; ++i) {
            // The split data is made inside the timed part and counts towards the layout.
            regions[size_t(i)]->layoutPanels(regionSplit(i < 600 ? 2 : 3), true);
            panels += regions[size_t(i)]->panels().size();
        }
    }
    state.counters["panels"] = double(panels);
}

void BM_FactoryAndOutlineCopies(benchmark::State& state)
{
    registerOnce();
    zel::MultiLine outline;
    // One 2.4 by 3 outline, the size of a single panel, is built before the loop and given to each
    // panel.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 3), Vector3(0, 0, 3)})
        outline.addPoint(p);
    outline.closeCurrentLine(true);
    size_t panels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto floor = zel::makeObject<zel::FloorLayer>();
        std::vector<std::shared_ptr<zel::Plate>> regions;
        for (int i = 0; i < 900; ++i) {
            auto region = zel::makeObject<zel::Plate>();
            floor->addChild(region);
            regions.push_back(region);
        }
        state.ResumeTiming();
        panels = 0;
        for (int i = 0; i < 900; ++i)
            for (int k = 0; k < (i < 600 ? 2 : 3); ++k) {
                // The factory returns a more general pointer, so the cast is needed to reach
                // setOutline.
                auto panel = std::dynamic_pointer_cast<zel::subPlate>(zel::makeObjectByType(zel::subPlate::kTypeFlag));
                regions[size_t(i)]->addChild(panel);
                panel->setOutline(outline);
                ++panels;
            }
    }
    // 600 x 2 + 300 x 3 gives 2,100 panels here.
    state.counters["panels"] = double(panels);
}

}  // namespace

BENCHMARK(BM_LayoutRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryAndOutlineCopies)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
