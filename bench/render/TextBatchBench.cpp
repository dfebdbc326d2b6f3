// Text batches with thousands of labels: a full relayout and mesh rebuild of one batch against
// the layouts alone (the baseline), the meshes alone on labels laid out once (plain, and framed
// with a cursor each), and the de-duplication of the labels against a plain sort of their
// positions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace {

using namespace zel;

// Keeps one scene manager and one GUIManager alive for the whole program, as scene() hands the
// same object to every benchmark. labels() fills a new batch and lays it out once before any
// timing, so the timed loops work on finished labels. The layout benchmarks mark the labels dirty
// again in each iteration, while the mesh benchmarks leave the layout alone. Each benchmark takes
// its batch out of the shared GUIManager when it is done.
struct Scene {
    Scene()
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "bench");
        setModelScene(scene);
        gui = std::make_unique<GUIManager>();
        gui->init(scene);
    }
    ~Scene()
    {
        // The body runs before the members are destroyed, so the GUIManager and the pooled nodes
        // go while root, and with it the scene manager they use, still exists.
        gui.reset();
        clearSceneNodePool();
        setModelScene(nullptr);
    }
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<GUIManager> gui;
};

Scene& scene()
{
    static Scene s;
    return s;
}

std::shared_ptr<TextBatch> labels(int count)
{
    auto batch = scene().gui->createBatch();
    for (int i = 0; i < count; ++i) {
        auto e = batch->addText();
        // 97 and 13 share no factor, so a text comes back only after 97 x 13 = 1,261 labels. Label
        // 100 reads "DBS1-3-3924-9".
        const std::string text = "DBS1-" + std::to_string(i % 97) + "-3924-" + std::to_string(i % 13);
        e->setTextUtf8(text.c_str());
        e->setWordWrap(false);
        // A grid of 100 labels per row: label 250 stands at x = 100, y = 1. No two labels share a
        // place.
        e->setPosition(VORN::Vector3(float(i % 100) * 2.0f, float(i / 100) * 0.5f, 0.0f));
    }
    batch->createRenderables();
    batch->rebuildDirty();
    scene().gui->getDefaultFont()->update();
    return batch;
}

void relayout(TextBatch& batch)
{
    // labels() has already laid the batch out, so without this mark the next rebuildDirty() would
    // have no label to lay out.
    for (const auto& e : batch.snapshot())
        e->markDirty(false);
}

void BM_LayoutOnly(benchmark::State& state)
{
    auto batch = labels(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        relayout(*batch);
        batch->rebuildDirty();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The GUIManager outlives the benchmark, so the batch is taken out by its raw pointer while
    // the shared pointer here still holds it.
    scene().gui->unregisterBatch(batch.get());
}

void BM_LayoutAndMeshes(benchmark::State& state)
{
    auto batch = labels(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        relayout(*batch);
        batch->rebuildDirty();
        batch->buildGlyphMesh();
        batch->buildCursorRects();
        batch->buildFrames();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    scene().gui->unregisterBatch(batch.get());
}

void buildMeshes(TextBatch& batch)
{
    batch.buildGlyphMesh();
    batch.buildCursorRects();
    batch.buildFrames();
}

// The three meshes alone; framed: every label framed, with a background panel and a cursor,
// as while editing.
void meshesOnly(benchmark::State& state, bool framed)
{
    auto batch = labels(static_cast<int>(state.range(0)));
    // The flags are set before the timed loop and no layout follows them, so the framed and the
    // plain run differ only in what the mesh builders do.
    if (framed)
        for (const auto& e : batch->snapshot()) {
            e->framed = true;
            e->editing = true;
        }
    for (auto _ : state)
        buildMeshes(*batch);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    scene().gui->unregisterBatch(batch.get());
}

void BM_MeshesOnly(benchmark::State& state) { meshesOnly(state, false); }
void BM_FramedMeshesOnly(benchmark::State& state) { meshesOnly(state, true); }

void BM_SortPositionsBaseline(benchmark::State& state)
{
    auto batch = labels(static_cast<int>(state.range(0)));
    std::vector<VORN::Vector3> places;
    for (const auto& e : batch->snapshot())
        places.push_back(e->position);
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs a fresh unsorted copy; otherwise all but
        // the first would sort sorted data. The copy is part of the measured time.
        std::vector<VORN::Vector3> copy = places;
        std::sort(copy.begin(), copy.end(), [](const VORN::Vector3& a, const VORN::Vector3& b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        });
        benchmark::DoNotOptimize(copy.data());
    }
    scene().gui->unregisterBatch(batch.get());
}

void BM_RemoveDuplicates(benchmark::State& state)
{
    for (auto _ : state) {
        // Removing duplicates changes the batch, so each iteration gets a new one. Making and
        // dropping it stay outside the timing, and the timer runs again before the iteration ends.
        state.PauseTiming();
        auto batch = labels(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        batch->removeDuplicates();
        state.PauseTiming();
        scene().gui->unregisterBatch(batch.get());
        batch.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LayoutOnly)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndMeshes)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshesOnly)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramedMeshesOnly)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPositionsBaseline)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicates)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
