// Drawing layout: the segment merge against sorting the same number of 64-bit keys, the pair
// search against the merge, the occupancy-grid placement against the literal search (which
// moves the runs in the grid for every candidate), the scene-dimension batch rebuild against
// copying its vertices, and the view pool against a plain vector and against the same vector
// with the counted hand-out, target link and release claim a pooled view needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "layout/BoundProcessor.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/VirtualObjectView.h"
#include "recognition/SegmentProcessor.h"
#include "runtime/AllocatorTuning.h"

namespace {

// The program's allocator settings (src/app/main.cpp): large blocks stay in the heap rather than
// being mapped and faulted in anew on every call, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

struct RawSegment {
    double x0, y0, x1, y1;
};

// Drawing-like lines: mostly horizontal and vertical, some in sixteen other directions, in
// overlapping collinear runs and parallel pairs 0.2 apart.
const std::vector<RawSegment>& drawingSegments(size_t n)
{
    static std::vector<RawSegment> out;
    if (out.size() == n) return out;
    out.clear();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 200), len(0.2, 6), unit(0, 1);
    std::uniform_int_distribution<int> lane(0, 2000), dirPick(0, 15);
    while (out.size() < n) {
        double a = 0;
        const double r = unit(rng);
        if (r < 0.45)
            a = 0;
        else if (r < 0.9)
            a = M_PI / 2;
        else
            a = (dirPick(rng) + 0.5) * M_PI / 16;
        const double dx = std::cos(a), dy = std::sin(a);
        const double off = lane(rng) * 1.0 + (unit(rng) < 0.5 ? 0.2 : 0);
        const double s = pos(rng), l = len(rng);
        out.push_back({s * dx - off * dy, s * dy + off * dx, (s + l) * dx - off * dy, (s + l) * dy + off * dx});
    }
    return out;
}

void fill(SegmentProcessor& p, const std::vector<RawSegment>& segs)
{
    p.segments.reserve(segs.size());
    for (const RawSegment& s : segs) p.addSegment(s.x0, s.y0, s.x1, s.y1, 1);
}

void BM_SortKeys(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::mt19937_64 rng(5);
    std::vector<uint64_t> keys(n);
    for (auto& k : keys) k = rng();
    for (auto _ : state) {
        std::vector<uint64_t> copy = keys;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortKeys)->Arg(300000)->Unit(benchmark::kMillisecond);

// The merge of the drawing's segments; comparisonSorts: by the comparison sorts reading the
// records as it goes (the earlier form).
void mergeSegments(benchmark::State& state, bool comparisonSorts)
{
    const auto& segs = drawingSegments(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<SegmentProcessor>();
        p->comparisonSorts = comparisonSorts;
        fill(*p, segs);
        state.ResumeTiming();
        p->mergeCollinearSegments(0.008726535, 0.001);
        benchmark::DoNotOptimize(p->mergedLines.data());
        state.PauseTiming();
        state.counters["heads"] = double(p->mergedLines.size());
        p.reset();
        state.ResumeTiming();
    }
}
void BM_MergeSegments(benchmark::State& state) { mergeSegments(state, false); }
BENCHMARK(BM_MergeSegments)->Arg(300000)->Unit(benchmark::kMillisecond);
void BM_MergeSegmentsByComparisonSorts(benchmark::State& state) { mergeSegments(state, true); }
BENCHMARK(BM_MergeSegmentsByComparisonSorts)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_PairSearch(benchmark::State& state)
{
    const auto& segs = drawingSegments(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<SegmentProcessor>();
        fill(*p, segs);
        p->mergeCollinearSegments(0.008726535, 0.001);
        state.ResumeTiming();
        p->findParallelPairs(0.1f, 0.05f, 0.3f, 0.001f, 0);
        benchmark::DoNotOptimize(p->pairs.data());
        state.PauseTiming();
        double length = 0;
        for (const auto& r : p->pairs) length += r.length;
        state.counters["pairs"] = double(p->pairs.size());
        state.counters["length"] = length;
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PairSearch)->Arg(300000)->Unit(benchmark::kMillisecond);

// A crowded slab plan: 300 texts and labels, 500 obstacles, 20 row boxes.
void crowdedPlan(BoundProcessor& p, bool literal)
{
    p.literalSearch = literal;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> x(0, 12), y(0, 8), room(0.1f, 0.6f), side(0.05f, 0.4f);
    const char* marks[] = {"1C8@200", "2C10@150", "KL1", "3", "φ12", "洞口 300x300"};
    for (int i = 0; i < 300; ++i) {
        const Vector2 at(x(rng), y(rng));
        const float r = room(rng);
        p.addText(at, at - Vector2(r, r), at + Vector2(r, r), marks[i % 6], 0.1f, 0.8f, 0, 0, 2, i % 5 == 0);
    }
    for (int i = 0; i < 500; ++i) {
        const float cx = x(rng), cy = y(rng), w = side(rng), h = side(rng);
        p.addFixedBox({cx - w, cy + h, cx + w, cy - h}, 1);
    }
    for (int i = 0; i < 20; ++i) {
        const float cy = y(rng);
        auto* b = p.addBox({6, cy}, {5.9f, cy - 0.2f}, {6.1f, cy + 0.2f}, 2, 1);
        b->boxes.push_back({0.5f, cy + 0.02f, 11.5f, cy - 0.02f});
        for (int k = 0; k < 12; ++k) b->boxes.push_back({0.5f + k * 0.9f, cy + 0.15f, 0.7f + k * 0.9f, cy + 0.05f});
        b->computeBox();
    }
}

std::vector<Vector2> placedOf(const BoundProcessor& p)
{
    std::vector<Vector2> out;
    for (const auto& it : p.items) out.push_back(it->placed());
    return out;
}

void BM_ArrangeLiteral(benchmark::State& state)
{
    for (auto _ : state) {
        BoundProcessor p;
        crowdedPlan(p, true);
        p.arrange(0.1f);
        benchmark::DoNotOptimize(p.items.data());
    }
}
BENCHMARK(BM_ArrangeLiteral)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Arrange(benchmark::State& state)
{
    BoundProcessor oracle;
    crowdedPlan(oracle, true);
    oracle.arrange(0.1f);
    const auto expected = placedOf(oracle);
    for (auto _ : state) {
        BoundProcessor p;
        crowdedPlan(p, false);
        p.arrange(0.1f);
        benchmark::DoNotOptimize(p.items.data());
        state.PauseTiming();
        if (placedOf(p) != expected) state.SkipWithError("placement differs from the literal search");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Arrange)->Unit(benchmark::kMillisecond);

std::shared_ptr<DimBatch> batchOf(size_t n)
{
    // Kept for the program's life: a model object must not outlive the object lists in the
    // destruction of statics at exit.
    static std::shared_ptr<DimBatch>& batch = *new std::shared_ptr<DimBatch>();
    if (batch) return batch;
    batch = makeObject<DimBatch>();
    for (size_t i = 0; i < n; ++i) {
        auto it = batch->createDimItem();
        it->start = Vector3(float(i), 0, 0);
        it->end = Vector3(float(i) + 0.5f, 0, i % 2 ? 0.0f : 2.0f);
        it->offset = 0.2f;
        it->updateGeometry();
    }
    return batch;
}

void BM_BatchRebuild(benchmark::State& state)
{
    auto batch = batchOf(size_t(state.range(0)));
    for (auto _ : state) {
        batch->dirtyFlags[2] = 1;
        batch->updateRenderData();
        benchmark::DoNotOptimize(batch->lineVertices.get());
    }
}
BENCHMARK(BM_BatchRebuild)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_BatchMemcpy(benchmark::State& state)
{
    const size_t n = size_t(state.range(0)) * 10;
    std::vector<Vector3> from(n, Vector3(1, 2, 3)), to(n);
    for (auto _ : state) {
        std::vector<Vector3> fresh(n);
        std::memcpy(fresh.data(), from.data(), n * sizeof(Vector3));
        benchmark::DoNotOptimize(fresh.data());
    }
}
BENCHMARK(BM_BatchMemcpy)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ViewPool(benchmark::State& state)
{
    auto owner = makeObject<DimBatch>();
    std::vector<std::shared_ptr<VirtualObjectView>> held(size_t(state.range(0)));
    for (auto& v : held) v = VirtualObjectView::acquire(owner, 0);
    for (auto& v : held) VirtualObjectView::release(v);
    for (auto _ : state) {
        for (auto& v : held) v = VirtualObjectView::acquire(owner, 0);
        for (auto& v : held) VirtualObjectView::release(v);
    }
}
BENCHMARK(BM_ViewPool)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_VectorPushPop(benchmark::State& state)
{
    std::vector<std::shared_ptr<int>> pool(size_t(state.range(0)));
    for (auto& p : pool) p = std::make_shared<int>(1);
    std::vector<std::shared_ptr<int>> held(pool.size());
    for (auto _ : state) {
        for (auto& h : held) {
            h = std::move(pool.back());
            pool.pop_back();
        }
        for (auto& h : held) pool.push_back(std::move(h));
        benchmark::DoNotOptimize(pool.data());
    }
}
BENCHMARK(BM_VectorPushPop)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The same vector with what a pooled view's hand-out adds to moving a pointer, and nothing else:
// the pool keeps its own reference and hands out a counted copy, the item links its target
// weakly, and a release claims the item with one exchange, so that releases racing on one item
// put it back once. Small items in one run of memory; the floor under BM_ViewPool.
struct CountedItem {
    std::atomic<uint8_t> inUse{0};
    std::weak_ptr<int> target;
    std::shared_ptr<CountedItem> self;
};

void BM_VectorCountedHandOut(benchmark::State& state)
{
    const auto owner = std::make_shared<int>(1);
    std::vector<std::shared_ptr<CountedItem>> items(size_t(state.range(0)));
    std::vector<CountedItem*> pool;
    pool.reserve(items.size());
    for (auto& item : items) {
        item = std::make_shared<CountedItem>();
        item->self = item;
        pool.push_back(item.get());
    }
    std::reverse(pool.begin(), pool.end());
    std::vector<std::shared_ptr<CountedItem>> held(items.size());
    for (auto _ : state) {
        for (auto& h : held) {
            CountedItem* item = pool.back();
            pool.pop_back();
            item->target = owner;
            item->inUse.store(1, std::memory_order_release);
            h = item->self;
        }
        for (auto& h : held) {
            CountedItem* item = h.get();
            if (!item->inUse.exchange(0, std::memory_order_acq_rel)) continue;
            item->target.reset();
            pool.push_back(item);
        }
        benchmark::DoNotOptimize(pool.data());
    }
    for (auto& item : items) item->self.reset();
}
BENCHMARK(BM_VectorCountedHandOut)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
