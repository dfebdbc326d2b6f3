// Laying 900 slab regions out into 1,950 panels (a floor of 600 two-panel and 300 three-panel
// regions) against the baseline of making as many panel objects through the factory and copying
// their outlines: the layout's own work (size checks, snapping, frames, edge flags, the first
// regeneration) should cost at most about as much again.
//
// The layout ends with each panel's first regeneration, which lays the panel's bars and builds
// their tube meshes; the plain baseline does neither. The fair baseline does the same bar and
// mesh work: besides the factory objects and outline copies it regenerates every panel of a
// floor laid out beforehand (outside the timing), so that the layout is measured against the
// objects, outlines, bars and meshes it makes, and its own work is what the two differ by.
#include <benchmark/benchmark.h>

#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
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
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

void registerOnce()
{
    static const bool done = (zel::registerObjectMakers(), true);
    (void)done;
}

// The floor's 900 regions, without panels.
std::vector<std::shared_ptr<zel::Plate>> emptyRegions(const std::shared_ptr<zel::FloorLayer>& floor)
{
    std::vector<std::shared_ptr<zel::Plate>> regions;
    for (int i = 0; i < 900; ++i) {
        auto region = zel::makeObject<zel::Plate>();
        floor->addChild(region);
        regions.push_back(region);
    }
    return regions;
}

// The outline every baseline panel copies: a 2.4 m x 3 m rectangle.
zel::MultiLine panelOutline()
{
    zel::MultiLine outline;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 3), Vector3(0, 0, 3)})
        outline.addPoint(p);
    outline.closeCurrentLine(true);
    return outline;
}

// As many panels as the layout makes (two in each of the first 600 regions, three in the rest),
// made by the factory with the outline copied in: the count.
size_t addFactoryPanels(const std::vector<std::shared_ptr<zel::Plate>>& regions, const zel::MultiLine& outline)
{
    size_t panels = 0;
    for (int i = 0; i < 900; ++i)
        for (int k = 0; k < (i < 600 ? 2 : 3); ++k) {
            auto panel = std::dynamic_pointer_cast<zel::subPlate>(zel::makeObjectByType(zel::subPlate::kTypeFlag));
            regions[size_t(i)]->addChild(panel);
            panel->setOutline(outline);
            ++panels;
        }
    return panels;
}

void BM_LayoutRegions(benchmark::State& state)
{
    registerOnce();
    size_t panels = 0, bars = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto floor = zel::makeObject<zel::FloorLayer>();
        const std::vector<std::shared_ptr<zel::Plate>> regions = emptyRegions(floor);
        state.ResumeTiming();
        panels = 0;
        for (int i = 0; i < 900; ++i) {
            regions[size_t(i)]->layoutPanels(regionSplit(i < 600 ? 2 : 3), true);
            panels += regions[size_t(i)]->panels().size();
        }
        state.PauseTiming();
        bars = 0;
        for (const auto& region : regions)
            for (zel::subPlate* panel : region->panels())
                for (const zel::RebarBatch* group : {panel->rxBars, panel->rzBars})
                    if (group)
                        bars += group->copyRebarList(true).size();
        state.ResumeTiming();
    }
    state.counters["panels"] = double(panels);
    state.counters["bars"] = double(bars);
}

void BM_FactoryAndOutlineCopies(benchmark::State& state)
{
    registerOnce();
    const zel::MultiLine outline = panelOutline();
    size_t panels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto floor = zel::makeObject<zel::FloorLayer>();
        const std::vector<std::shared_ptr<zel::Plate>> regions = emptyRegions(floor);
        state.ResumeTiming();
        panels = addFactoryPanels(regions, outline);
    }
    state.counters["panels"] = double(panels);
}

// A floor of the layout's regions, laid out.
std::vector<std::shared_ptr<zel::Plate>> laidRegions(const std::shared_ptr<zel::FloorLayer>& floor)
{
    std::vector<std::shared_ptr<zel::Plate>> regions;
    for (int i = 0; i < 900; ++i) {
        auto region = zel::makeObject<zel::Plate>();
        floor->addChild(region);
        region->layoutPanels(regionSplit(i < 600 ? 2 : 3), true);
        regions.push_back(region);
    }
    return regions;
}

void BM_FactoryOutlineCopiesAndBars(benchmark::State& state)
{
    registerOnce();
    const zel::MultiLine outline = panelOutline();
    size_t panels = 0, bars = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto floor = zel::makeObject<zel::FloorLayer>();
        const std::vector<std::shared_ptr<zel::Plate>> regions = emptyRegions(floor);
        // The panels whose bars and meshes the baseline makes, laid out before the timing; their
        // groups are emptied so that the regeneration lays every bar anew, as the first one does.
        auto laidFloor = zel::makeObject<zel::FloorLayer>();
        const auto laid = laidRegions(laidFloor);
        std::vector<zel::subPlate*> toRegenerate;
        for (const auto& region : laid)
            for (zel::subPlate* panel : region->panels()) {
                for (zel::RebarBatch* group : {panel->rxBars, panel->rzBars})
                    if (group)
                        group->clear();
                toRegenerate.push_back(panel);
            }
        state.ResumeTiming();
        panels = addFactoryPanels(regions, outline);
        for (zel::subPlate* panel : toRegenerate)
            panel->regenerateOrDiscard();
        state.PauseTiming();
        bars = 0;
        for (zel::subPlate* panel : toRegenerate)
            for (const zel::RebarBatch* group : {panel->rxBars, panel->rzBars})
                if (group)
                    bars += group->copyRebarList(true).size();
        state.ResumeTiming();
    }
    state.counters["panels"] = double(panels);
    state.counters["bars"] = double(bars);
}

}  // namespace

BENCHMARK(BM_LayoutRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryAndOutlineCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryOutlineCopiesAndBars)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
