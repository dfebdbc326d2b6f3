// The ribbon's relayout: every one of the 13 pages (about 210 controls with the shared bars) laid
// out at 100 host widths, against setting the same control positions directly (the positions
// the relayout produced, recorded beforehand). CEGUI on its null renderer.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <vector>

#include "ui/ToolBarManager.h"
#include "vorn/cegui/GuiSystem.h"

using namespace zel;

namespace {

// Sets up the ribbon in a window without real drawing, for two benchmarks that step its host
// through the same 100 widths. One runs the relayout of each page bar at every step; the other
// first records the positions the relayout gives, then times only setting them. Both share one
// rig, so they work on the same controls.
struct RibbonRig {
    RibbonRig()
    {
        // An existing GUI system is reused, and one is made only if there is none.
        gui = VORN::GuiSystem::getSingletonPtr();
        if (!gui)
            gui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(1600, 900));
        window = gui->createWindow(CEGUI::Sizef(1600, 900));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
        host = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "uiarea_up");
        root->addChild(host);
        bars.loadPages();
        bars.buildTabs();
        bars.attachHost(host);
    }
    // Widths run from 600 to 1590 in steps of 10 and then repeat: step 137 gives 970, the same as
    // step 37.
    static float width(int step) { return 600.0f + float(step % 100) * 10.0f; }

    VORN::GuiSystem* gui = nullptr;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    CEGUI::Window* host = nullptr;
    ToolBarManager bars;
};

RibbonRig& rig()
{
    // The rig is made on first use and never deleted, so no GUI teardown runs at program exit.
    static RibbonRig* r = new RibbonRig();
    return *r;
}

void BM_RibbonRelayout(benchmark::State& state)
{
    RibbonRig& r = rig();
    int step = 0;
    for (auto _ : state) {
        r.host->setWidth(CEGUI::UDim(0, RibbonRig::width(step++)));
        for (const auto& bar : r.bars.pageBars())
            r.bars.relayout(bar.window);
    }
    // One item is one host width with all page bars laid out, not one control.
    state.SetItemsProcessed(state.iterations());
}

void BM_RibbonDirectPositions(benchmark::State& state)
{
    RibbonRig& r = rig();
    // The positions the relayout gives at each of the 100 widths.
    struct Placed {
        CEGUI::Window* window;
        CEGUI::UVector2 position;
    };
    // Filled before the timed loop, so the relayout's cost stays out of the baseline.
    std::vector<std::vector<Placed>> recorded(100);
    for (int step = 0; step < 100; ++step) {
        r.host->setWidth(CEGUI::UDim(0, RibbonRig::width(step)));
        for (const auto& bar : r.bars.pageBars()) {
            r.bars.relayout(bar.window);
            for (const auto& item : bar.items)
                if (item.window)
                    recorded[size_t(step)].push_back({item.window, item.window->getPosition()});
        }
    }
    int step = 0;
    for (auto _ : state) {
        // The host is resized here too, so both benchmarks pay for it. The step advances only in
        // the next line, which keeps width and recorded positions paired.
        r.host->setWidth(CEGUI::UDim(0, RibbonRig::width(step)));
        for (const Placed& p : recorded[size_t(step++ % 100)])
            p.window->setPosition(p.position);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RibbonRelayout);
BENCHMARK(BM_RibbonDirectPositions);

BENCHMARK_MAIN();
