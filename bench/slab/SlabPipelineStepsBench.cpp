// The late rebuild steps of slab panels (gap bars beside trusses, bars under trusses, lifting
// points, final heights and truss end bars) over 1,950 seeded type 0 panels in regions of five: one
// thread against a wave of one job a panel on the program's worker pool of eight (as the program
// rebuilds its panels, ObjectManagerServices::runWave: the workers park the objects they let go of
// and the waiting thread frees them), and the same pass with every step flag clear as the fixed
// cost of the chain. The panels are made afresh (untimed) before every pass; a check run compares
// the threaded result with the single-threaded one.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>

#include "app/ObjectMakers.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManagerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/AllocatorTuning.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;
using VORN::Vector3;

// The program's allocator settings for its workers (src/app/main.cpp): without them each worker's
// arena is grown and handed back again on every pass, which the program's waves never do.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kPanels = 1950;
constexpr int kPanelsPerRegion = 5;

struct Seeded {
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<subPlate>> panels;
};

RebarBatch& groupOf(subPlate& panel, RebarBatch*& field)
{
    auto g = makeObject<RebarBatch>();
    panel.addChild(g);
    field = g.get();
    return *g;
}

void addBar(RebarBatch& g, const Vector3& offset, const Vector3& end)
{
    auto bar = g.addRebar(RebarKind::Plain);
    SingleLine line;
    line.vertices.emplace_back(Vector3::ZERO);
    line.vertices.emplace_back(end);
    bar->editShape().lines = {line};
    bar->assignOffset(offset);
    bar->assignRadius(0.004f);
}

Seeded seed(bool flags)
{
    static const bool registered = (registerObjectMakers(), true);
    (void)registered;
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> lengths(2.4f, 6.0f);
    std::uniform_int_distribution<int> widths(0, 3);
    Seeded s;
    plateSetting setting;
    setting.trussEnhanceType = 1;
    setting.trussBottomExtension = true;
    setting.extraRing = true;
    for (int i = 0; i < kPanels; ++i) {
        if (i % kPanelsPerRegion == 0)
            s.regions.push_back(makeObject<Plate>());
        const float L = float(int(lengths(random) * 200)) / 200, W = 1.2f + 0.3f * float(widths(random));
        auto panel = makeObject<subPlate>();
        panel->ownSetting = std::make_shared<plateSetting>(setting);
        panel->baseOutline.clear();
        SingleLine boundary;
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(L, 0, 0), Vector3(L, 0, W), Vector3(0, 0, W)}) {
            SingleLine::Vertex v(p, 0);
            v.edgeFlags = 1;
            boundary.vertices.push_back(v);
        }
        boundary.closed = true;
        panel->baseOutline.lines.push_back(boundary);
        s.regions.back()->addChild(panel);
        std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        auto& x = groupOf(*panel, panel->rxBars);
        // X bars every 0.2 with one gap of 0.4 left open beside the second truss.
        for (float z = 0.0f; z <= W + 1e-4f; z += 0.2f)
            if (std::fabs(z - 0.8f) > 1e-3f)
                addBar(x, Vector3(0, 0, z), Vector3(L, 0, 0));
        auto& zb = groupOf(*panel, panel->rzBars);
        for (float xp = 0.1f; xp < L; xp += 0.2f)
            addBar(zb, Vector3(xp, 0, 0), Vector3(0, 0, W));
        auto& t = groupOf(*panel, panel->trusses);
        for (const float z : {0.2f, 0.78f, W - 0.2f}) {
            auto truss = t.addWalkingReinforcement();
            truss->setPathPoints({{Vector3(0.1f, 0, z), L - 0.2f}});
            truss->updateGeometry();
        }
        if (flags) {
            panel->steps.trussGapBarsDirty = 1;
            panel->steps.liftingBarsDirty = 1;
            panel->steps.liftPointBarsDirty = 1;
            panel->steps.barHeightsDirty = 1;
        }
        s.panels.push_back(std::move(panel));
    }
    // The application thread publishes the outlines the bar-end queries of the truss end bars read.
    for (const auto& panel : s.panels)
        panel->publishOutlineWithoutColumns();
    return s;
}

void runSteps(subPlate& panel)
{
    panel.fillTrussGapBars();
    panel.removeBarsUnderTrusses();
    panel.layoutLiftingBars();
    panel.layoutLiftPointBars();
    panel.finishBarLayout();
}

void runAll(const Seeded& s, int threads)
{
    if (threads <= 1) {
        for (const auto& panel : s.panels)
            runSteps(*panel);
        return;
    }
    // The program's pool, started once with the workers asked for first.
    static ThreadPool workers(threads);
    ObjectManagerServices services;
    std::vector<std::function<void()>> wave;
    wave.reserve(s.panels.size());
    for (const auto& panel : s.panels)
        wave.push_back([panel = panel.get()] { runSteps(*panel); });
    services.runWave(std::move(wave));
}

std::vector<float> fingerprint(const Seeded& s)
{
    std::vector<float> out;
    for (const auto& panel : s.panels) {
        for (const auto& bar : panel->rxBars->copyRebarList(true))
            out.push_back(bar->offset.y + bar->offset.z);
        for (const auto& truss : panel->trusses->copyWalkingList()) {
            std::vector<BaseObject*> linked;
            truss->collectLinkedObjects(linked);
            for (BaseObject* o : linked)
                out.push_back(o->getPosition().x);
        }
        out.push_back(float(panel->trusses->rebars.size()));
    }
    return out;
}

void BM_PipelineSteps(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const bool flags = state.range(1) != 0;
    {
        Seeded one = seed(true), many = seed(true);
        runAll(one, 1);
        runAll(many, 8);
        if (fingerprint(one) != fingerprint(many))
            state.SkipWithError("threaded steps differ from the single-threaded run");
    }
    for (auto _ : state) {
        state.PauseTiming();
        Seeded s = seed(flags);
        state.ResumeTiming();
        runAll(s, threads);
        state.PauseTiming();
        s = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPanels);
}

}  // namespace

// Arguments: threads, step flags set (1) or clear (0, the fixed cost).
BENCHMARK(BM_PipelineSteps)->Args({1, 1})->Args({8, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
