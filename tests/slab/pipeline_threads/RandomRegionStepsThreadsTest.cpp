// Random slab regions whose panels run the late rebuild steps (gap bars beside trusses, bars under
// trusses, lifting points, final heights and truss end bars) on the application thread one after
// another, and on two and eight worker threads taking panels from a shared counter, as the
// threaded refresh does: siblings of one region read one another's published outlines at once;
// and in waves on the worker pool whose workers take the panels one at a time or in runs.
// Every bar, truss bar and lifting point must end bit for bit as in the run on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../pipeline/PipelineFixtures.h"
#include "foundation/DeferredRelease.h"
#include "model/ObjectManagerServices.h"
#include "runtime/ThreadPool.h"
#include "render/SceneNodePool.h"

using namespace zel;
using pipeline::Vector3;

namespace {

struct Slab {
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<subPlate>> panels;
};

// Regions of two to six panels side by side along Z; each panel with X bars every 0.2 leaving
// one gap of 0.4 open, Z bars every 0.2 and two or three truss bars along X.
Slab randomSlab(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> panelCount(2, 6), widthSteps(0, 4), trussCount(2, 3);
    std::uniform_real_distribution<float> length(2.4f, 6.0f);
    std::uniform_int_distribution<int> coin(0, 1);
    Slab slab;
    for (int r = 0; r < 6; ++r) {
        auto region = makeObject<Plate>();
        slab.regions.push_back(region);
        float along = 0.0f;
        const int n = panelCount(random);
        for (int i = 0; i < n; ++i) {
            plateSetting setting;
            setting.trussEnhanceType = 1;
            setting.trussBottomExtension = coin(random) != 0;
            setting.extraRing = coin(random) != 0;
            const float L = float(int(length(random) * 200)) / 200, W = 1.2f + 0.3f * float(widthSteps(random));
            auto panel = pipeline::rectangle(L, W, setting);
            panel->setPositionPlain(Vector3(0, 0, along));
            along += W;
            region->addChild(panel);
            auto& x = pipeline::group(*panel, panel->rxBars);
            const float gapAt = 0.2f * float(1 + int(random() % 4));
            for (float z = 0.0f; z <= W + 1e-4f; z += 0.2f)
                if (std::fabs(z - gapAt) > 1e-3f)
                    pipeline::xBar(x, z, 0.0f, L);
            auto& zb = pipeline::group(*panel, panel->rzBars);
            for (float xp = 0.1f; xp < L; xp += 0.2f)
                pipeline::bar(zb, Vector3(xp, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, W));
            auto& t = pipeline::group(*panel, panel->trusses);
            std::vector<float> at = {0.2f, gapAt - 0.02f, W - 0.2f};
            at.resize(size_t(trussCount(random)));
            for (const float z : at)
                pipeline::trussX(t, 0.1f, z, L - 0.2f);
            panel->steps.trussGapBarsDirty = 1;
            panel->steps.liftingBarsDirty = 1;
            panel->steps.liftPointBarsDirty = 1;
            panel->steps.barHeightsDirty = 1;
            slab.panels.push_back(panel);
        }
    }
    // The application thread publishes the outlines the siblings' bar-end queries read.
    for (const auto& panel : slab.panels)
        panel->publishOutlineWithoutColumns();
    return slab;
}

void runSteps(subPlate& panel)
{
    panel.fillTrussGapBars();
    panel.removeBarsUnderTrusses();
    panel.layoutLiftingBars();
    panel.layoutLiftPointBars();
    panel.finishBarLayout();
}

void runAll(const Slab& slab, int threads)
{
    if (threads <= 1) {
        for (const auto& panel : slab.panels)
            runSteps(*panel);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            for (size_t k; (k = next.fetch_add(1)) < slab.panels.size();)
                runSteps(*slab.panels[k]);
        });
    for (auto& t : pool)
        t.join();
}

void putFloat(std::vector<uint32_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(bits);
}

void putBar(std::vector<uint32_t>& out, const RebarData& bar)
{
    for (const float v : {bar.offset.x, bar.offset.y, bar.offset.z, bar.radius})
        putFloat(out, v);
    out.push_back(uint32_t(bar.shape.lines.size()));
    for (const SingleLine& line : bar.shape.lines)
        for (const auto& v : line.vertices)
            for (const float c : {v.x, v.y, v.z, v.arcValue})
                putFloat(out, c);
}

// Every bar of the panel's groups with its lines, the truss bars' placements and chords, and the
// positions of the objects linked to them, in list order.
std::vector<uint32_t> fingerprint(const Slab& slab)
{
    std::vector<uint32_t> out;
    for (const auto& panel : slab.panels) {
        for (const RebarBatch* g : {panel->rxBars, panel->rzBars, panel->trusses, panel->liftingBars,
                                    panel->liftPointBars}) {
            if (!g) {
                out.push_back(0xffffffffu);
                continue;
            }
            const auto bars = g->copyRebarList(true);
            out.push_back(uint32_t(bars.size()));
            for (const auto& bar : bars)
                putBar(out, *bar);
            const auto rings = g->copyRingRebarList();
            out.push_back(uint32_t(rings.size()));
            for (const auto& ring : rings)
                putBar(out, *ring);
        }
        for (const auto& truss : panel->trusses->copyWalkingList()) {
            const Vector3 p = truss->getPosition();
            for (const float c : {p.x, p.y, p.z})
                putFloat(out, c);
            for (const auto& chord : truss->getChordShape())
                if (chord)
                    putBar(out, *chord);
            std::vector<BaseObject*> linked;
            truss->collectLinkedObjects(linked);
            out.push_back(uint32_t(linked.size()));
            for (BaseObject* o : linked) {
                const Vector3 q = o->getPosition();
                for (const float c : {q.x, q.y, q.z})
                    putFloat(out, c);
            }
        }
    }
    return out;
}

}  // namespace

TEST(PanelPipelineThreads, RandomRegionsEndAsOnOneThread)
{
    setModelScene(nullptr);  // this thread is the application thread
    for (const uint32_t seed : {11u, 2027u, 90417u}) {
        SCOPED_TRACE(seed);
        Slab inline_ = randomSlab(seed);
        runAll(inline_, 1);
        const auto expected = fingerprint(inline_);
        ASSERT_GT(expected.size(), 1000u);
        for (const int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            Slab threaded = randomSlab(seed);
            runAll(threaded, threads);
            EXPECT_EQ(fingerprint(threaded), expected);
        }
    }
}

namespace {

// The steps with every edge query reading the region afresh: a scope of another panel held open
// on the thread leaves the panel's own scopes idle.
void runUngathered(const Slab& slab)
{
    auto elsewhere = makeObject<subPlate>();
    for (const auto& panel : slab.panels) {
        const subPlate::EdgeQueryScope other(*elsewhere);
        runSteps(*panel);
    }
}

// Eight workers parking what they let go of for `retired`; with `whileWorking` the calling thread
// frees it as it comes, else it is left for the caller.
void runParking(const Slab& slab, DeferredReleases& retired, bool whileWorking)
{
    constexpr int kThreads = 8;
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < kThreads; ++i)
        pool.emplace_back([&] {
            DeferredReleaseScope scope(retired);
            for (size_t k; (k = next.fetch_add(1)) < slab.panels.size();)
                runSteps(*slab.panels[k]);
        });
    if (whileWorking)
        retired.releaseUntilClosed(kThreads);
    for (auto& t : pool)
        t.join();
}

}  // namespace

TEST(PanelPipelineThreads, GatheredAndParkingStepsEndAsUngatheredOnes)
{
    setModelScene(nullptr);  // this thread is the application thread
    for (const uint32_t seed : {5u, 777u, 31337u}) {
        SCOPED_TRACE(seed);
        Slab plain = randomSlab(seed);
        runUngathered(plain);
        const auto expected = fingerprint(plain);
        ASSERT_GT(expected.size(), 1000u);

        Slab one = randomSlab(seed);
        runAll(one, 1);
        EXPECT_EQ(fingerprint(one), expected);

        // The member bars the workers replace stay alive, parked, until this thread frees them.
        Slab parked = randomSlab(seed);
        std::vector<std::weak_ptr<RebarData>> former;
        for (const auto& panel : parked.panels)
            for (const auto& truss : panel->trusses->copyWalkingList())
                for (const auto& chord : truss->getChordShape())
                    if (chord)
                        former.push_back(chord);
        ASSERT_FALSE(former.empty());
        DeferredReleases retired;
        runParking(parked, retired, false);
        EXPECT_EQ(fingerprint(parked), expected);
        EXPECT_GE(retired.pending(), former.size());
        size_t alive = 0;
        for (const auto& chord : former)
            alive += chord.expired() ? 0 : 1;
        EXPECT_EQ(alive, former.size());
        retired.release();
        EXPECT_EQ(retired.pending(), 0u);
        size_t freed = 0;
        for (const auto& chord : former)
            freed += chord.expired() ? 1 : 0;
        EXPECT_EQ(freed, former.size());

        Slab freedMeanwhile = randomSlab(seed);
        DeferredReleases meanwhile;
        runParking(freedMeanwhile, meanwhile, true);
        EXPECT_EQ(meanwhile.pending(), 0u);
        EXPECT_EQ(fingerprint(freedMeanwhile), expected);
    }
}

// The panels as jobs of a wave on eight workers, taken one at a time (the former hand-out), in
// runs as runWave takes them, and in runs that split regions or cover several: siblings of one
// region then run on one worker, or on several at once; every form ends as the run on one thread.
TEST(PanelPipelineThreads, PanelsTakenInRunsEndAsPanelsTakenOneByOne)
{
    setModelScene(nullptr);  // this thread is the application thread
    ThreadPool workers(8);
    for (const uint32_t seed : {3u, 4242u, 60601u}) {
        SCOPED_TRACE(seed);
        Slab one = randomSlab(seed);
        runAll(one, 1);
        const auto expected = fingerprint(one);
        ASSERT_GT(expected.size(), 1000u);
        const size_t panels = one.panels.size();
        for (const size_t run : {size_t(1), waveRunLength(panels, 8), size_t(2), size_t(5), panels}) {
            SCOPED_TRACE("runs of " + std::to_string(run));
            Slab waved = randomSlab(seed);
            std::vector<std::function<void()>> jobs;
            for (const auto& panel : waved.panels)
                jobs.push_back([panel = panel.get()] { runSteps(*panel); });
            runWaveOnWorkers(workers, std::move(jobs), run);
            EXPECT_EQ(fingerprint(waved), expected);
        }
    }
}

namespace {

// Sets subPlate::poolStepLists for the scope and puts it back after.
struct PooledStepLists {
    bool before = subPlate::poolStepLists.load();
    explicit PooledStepLists(bool on) { subPlate::poolStepLists.store(on); }
    ~PooledStepLists() { subPlate::poolStepLists.store(before); }
};

// The bars of every other panel (bottom bars, lifting rings, truss chords) with their lines, held
// apart from the panels.
std::vector<std::shared_ptr<RebarData>> keepEveryOtherPanelsBars(const Slab& slab)
{
    std::vector<std::shared_ptr<RebarData>> kept;
    for (size_t i = 0; i < slab.panels.size(); i += 2) {
        const subPlate& panel = *slab.panels[i];
        for (const RebarBatch* g : {panel.rxBars, panel.liftingBars, panel.liftPointBars, panel.trusses})
            if (g) {
                for (auto& bar : g->copyRebarList(true))
                    kept.push_back(std::move(bar));
                for (auto& ring : g->copyRingRebarList())
                    kept.push_back(std::move(ring));
            }
        for (const auto& truss : panel.trusses->copyWalkingList())
            for (const auto& chord : truss->getChordShape())
                if (chord)
                    kept.push_back(chord);
    }
    return kept;
}

std::vector<uint32_t> fingerprint(const std::vector<std::shared_ptr<RebarData>>& bars)
{
    std::vector<uint32_t> out;
    for (const auto& bar : bars)
        putBar(out, *bar);
    return out;
}

}  // namespace

// The late steps building their lists in the pool workers' list pools, in waves whose workers take
// the panels one at a time and in runs, end bit for bit as the steps building them on the heap (the
// former form); the bars of every other panel, kept after the panels are gone (the chunks they
// share with their neighbours' lists given back piece by piece, here), read as before.
TEST(PanelPipelineThreads, PooledStepListsEndAsHeapLists)
{
    setModelScene(nullptr);  // this thread is the application thread
    ThreadPool workers(8);
    const auto runWave = [&workers](const Slab& slab, size_t run) {
        std::vector<std::function<void()>> jobs;
        for (const auto& panel : slab.panels)
            jobs.push_back([panel = panel.get()] { runSteps(*panel); });
        runWaveOnWorkers(workers, std::move(jobs), run);
    };
    for (const uint32_t seed : {8u, 1999u, 424243u}) {
        SCOPED_TRACE(seed);
        std::vector<uint32_t> expected, expectedKept;
        size_t panels = 0;
        {
            const PooledStepLists heap(false);
            Slab slab = randomSlab(seed);
            panels = slab.panels.size();
            runWave(slab, 1);
            expected = fingerprint(slab);
            expectedKept = fingerprint(keepEveryOtherPanelsBars(slab));
        }
        ASSERT_GT(expected.size(), 1000u);
        const PooledStepLists pooled(true);
        for (const size_t run : {size_t(1), waveRunLength(panels, 8), size_t(7)}) {
            SCOPED_TRACE("runs of " + std::to_string(run));
            Slab slab = randomSlab(seed);
            runWave(slab, run);
            EXPECT_EQ(fingerprint(slab), expected);
            const auto kept = keepEveryOtherPanelsBars(slab);
            slab = {};
            EXPECT_EQ(fingerprint(kept), expectedKept);
        }
    }
}
