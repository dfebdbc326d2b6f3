// Fitting the bottom bars of a seeded floor of 65 panels (the floor of SlabBarEndReference.h, each
// panel given holes that cut bars, small holes the bars crank around, and cable boxes) against
// plain ray-edge clipping of the same base lines. Both lay the same bars, X bars every 0.15 m and
// Z bars every 0.2 m across each panel. The fitting of panels in their regions includes the
// panel-edge end query of every bar end; the same panels outside any region show the fitting
// alone. The bars of a panel's pass share what the end queries gather of the region, as in the
// panel's bottom-bar passes; a bar fitted on its own gathers it for itself.
//
// The two plain clippings:
// - BM_ClipBarsPlain casts the bar's ray against the outer loop's edges only and pairs the
//   sorted hits into lines: it does not look at the holes at all.
// - BM_ClipBarsPlainAllLoops casts the ray against the edges of every loop of the outline (the
//   outer loop and each hole), sorts all hits and pairs them even-odd into lines, so that a bar
//   is cut at every hole it crosses. That is the ray clipping the fitting contains: the fitting
//   also meets every loop the ray crosses and cuts its lines at the holes that cut bars. Where
//   the fitting leads a bar around a small hole or a cable box with cranks instead, the plain
//   clipping still cuts there, so it lays one line more for each such hole crossed, and where
//   a bar passes a hole that cuts bars closer than the hole's widening by cover and bar
//   radius, the fitting cuts it and the plain clipping does not. On this floor the two lay the
//   same number of lines on 1742 of the 2015 bars, 249 differ by the crank holes they cross
//   and 24 by such a widened cut. The counter "lines" of each benchmark gives the lines laid
//   per pass over the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>

#include "SlabBarEndReference.h"
#include "app/ObjectMakers.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace {

namespace ref = zel::barEndReference;
using VORN::Vector2;
using VORN::Vector3;

struct FitJob {
    zel::subPlate* panel;
    std::shared_ptr<zel::RebarData> bar;
    bool alongZ;
    float across;
};

void addLoop(zel::subPlate& panel, float x0, float z0, float x1, float z1, int kind)
{
    zel::SingleLine loop;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        loop.vertices.emplace_back(p);
    loop.closed = true;
    loop.kind = kind;
    panel.baseOutline.lines.push_back(loop);
}

struct Floor {
    ref::SeededFloor floor;
    std::vector<FitJob> jobs;
    // The same panels outside any region: their ends ask no panel edge (the edge query answers
    // at once), which leaves the fitting itself.
    std::vector<std::shared_ptr<zel::subPlate>> loose;
    std::vector<FitJob> looseJobs;
    Floor()
    {
        std::mt19937 random(65);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (const auto& region : floor.regions)
            region->effectivePlateSetting()->cableMoveType = 1;  // cable boxes take part
        for (zel::subPlate* panel : floor.panels()) {
            Vector3 hi, lo;
            panel->baseOutline.getBounds(hi, lo);
            const float L = hi.x - lo.x, W = hi.z - lo.z;
            // A hole that cuts bars, a small hole the bars crank around, and two cable boxes.
            const float hx = lo.x + 0.3f + (L - 1.0f) * unit(random), hz = lo.z + 0.3f + (W - 1.0f) * unit(random);
            addLoop(*panel, hx, hz, hx + 0.4f, hz + 0.4f, 1);
            const float sx = lo.x + 0.2f + (L - 0.6f) * unit(random), sz = lo.z + 0.2f + (W - 0.6f) * unit(random);
            if (sx + 0.2f < hx - 0.1f || sx > hx + 0.5f || sz + 0.2f < hz - 0.1f || sz > hz + 0.5f)
                addLoop(*panel, sx, sz, sx + 0.2f, sz + 0.2f, 1);
            for (int k = 0; k < 2; ++k) {
                const float bx = lo.x + 0.2f + (L - 0.4f) * unit(random), bz = lo.z + 0.2f + (W - 0.4f) * unit(random);
                addLoop(*panel, bx, bz, bx + 0.086f, bz + 0.086f, 3);
            }
            panel->publishOutlineWithoutColumns();
            panel->ensureBarGroup(panel->rxBars);
            panel->ensureBarGroup(panel->rzBars);
            for (float z = lo.z + 0.05f; z < hi.z; z += 0.15f)
                jobs.push_back({panel, panel->rxBars->addRebar(zel::RebarKind::Plain), false, z});
            for (float x = lo.x + 0.05f; x < hi.x; x += 0.2f)
                jobs.push_back({panel, panel->rzBars->addRebar(zel::RebarKind::Plain), true, x});

            auto copy = zel::makeObject<zel::subPlate>();
            copy->ownSetting = std::make_shared<zel::plateSetting>(*panel->effectivePlateSetting());
            copy->baseOutline.lines = panel->baseOutline.lines;
            copy->publishOutlineWithoutColumns();
            copy->ensureBarGroup(copy->rxBars);
            loose.push_back(copy);
        }
        for (const FitJob& job : jobs) {
            for (const auto& copy : loose)
                if (copy->baseOutline.lines.size() == job.panel->baseOutline.lines.size() &&
                    copy->baseOutline.lines[0].vertices.size() == job.panel->baseOutline.lines[0].vertices.size() &&
                    copy->baseOutline.lines[0].vertices[0].x == job.panel->baseOutline.lines[0].vertices[0].x &&
                    copy->baseOutline.lines.back().vertices[0].x == job.panel->baseOutline.lines.back().vertices[0].x) {
                    looseJobs.push_back({copy.get(), copy->rxBars->addRebar(zel::RebarKind::Plain), job.alongZ,
                                         job.across});
                    break;
                }
        }
    }
};

Floor& seeded()
{
    static Floor floor = (zel::registerObjectMakers(), Floor());
    return floor;
}

// The plain form: the ray of the base line against the edges of the outer loop alone or of
// every loop, all hits sorted and paired even-odd into lines. (Chosen at compile time, so that
// each form is as lean as if written alone.)
template <bool everyLoop>
void clipAgainstLoops(const FitJob& job)
{
    const auto outline = job.panel->outlineWithoutColumns();
    if (outline->lines.empty())
        return;
    const Vector2 origin = job.alongZ ? Vector2(job.across, -100.0f) : Vector2(-100.0f, job.across);
    const Vector2 direction = job.alongZ ? Vector2(0, 1) : Vector2(1, 0);
    std::vector<float> hits;
    const auto* const end = everyLoop ? outline->lines.data() + outline->lines.size() : outline->lines.data() + 1;
    for (const auto* loop = outline->lines.data(); loop != end; ++loop) {
        const auto& vs = loop->vertices;
        for (size_t i = 0; i < vs.size(); ++i) {
            const auto& p = vs[(i + vs.size() - 1) % vs.size()];
            const auto& q = vs[i];
            const zel::RayHit2D hit =
                zel::rayHitSegment2D(origin, direction, Vector2(p.x, p.z), Vector2(q.x, q.z), 1e-5f);
            if (hit.kind == 1)
                hits.push_back(hit.t);
        }
    }
    std::sort(hits.begin(), hits.end());
    auto& lines = job.bar->editShape().lines;
    lines.resize(hits.size() / 2);
    for (size_t k = 0; k + 1 < hits.size(); k += 2) {
        auto& line = lines[k / 2];
        line.vertices.resize(2);
        for (int e = 0; e < 2; ++e) {
            const Vector2 p = origin + direction * hits[k + size_t(e)];
            line.vertices[size_t(e)].x = job.alongZ ? 0.0f : p.x;
            line.vertices[size_t(e)].z = job.alongZ ? p.y : 0.0f;
        }
    }
    job.bar->rebuildPending = true;
}

// The lines the bars of the jobs hold.
double linesLaid(const std::vector<FitJob>& jobs)
{
    size_t n = 0;
    for (const FitJob& job : jobs)
        n += (job.bar->baseLines.empty() ? job.bar->shape.lines : job.bar->baseLines).size();
    return double(n);
}

// The bottom bars fitted as the panel's bottom-bar passes fit them: the X bars of a panel in one
// pass, then its Z bars in another, each pass in one query scope (the passes of
// subPlateBottomBars.cpp open one scope a pass).
void BM_FitBars(benchmark::State& state)
{
    Floor& f = seeded();
    for (auto _ : state) {
        std::optional<zel::subPlate::EdgeQueryScope> pass;
        const zel::subPlate* passPanel = nullptr;
        bool passAlongZ = false;
        for (const FitJob& job : f.jobs) {
            if (job.panel != passPanel || job.alongZ != passAlongZ) {
                pass.reset();
                pass.emplace(*job.panel);
                passPanel = job.panel;
                passAlongZ = job.alongZ;
            }
            job.bar->setOffset(job.alongZ ? Vector3(job.across, 0, 0) : Vector3(0, 0, job.across));
            job.panel->buildBarLine(job.bar.get(), job.alongZ, true, true, nullptr);
            benchmark::DoNotOptimize(job.bar->shape.lines.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.jobs.size()));
    state.counters["lines"] = linesLaid(f.jobs);
}

// The same bars each fitted on its own, every call opening its own query scope, as a single bar
// the user places is fitted.
void BM_FitBarsEachOnItsOwn(benchmark::State& state)
{
    Floor& f = seeded();
    for (auto _ : state)
        for (const FitJob& job : f.jobs) {
            job.bar->setOffset(job.alongZ ? Vector3(job.across, 0, 0) : Vector3(0, 0, job.across));
            job.panel->buildBarLine(job.bar.get(), job.alongZ, true, true, nullptr);
            benchmark::DoNotOptimize(job.bar->shape.lines.size());
        }
    state.SetItemsProcessed(state.iterations() * int64_t(f.jobs.size()));
    state.counters["lines"] = linesLaid(f.jobs);
}

void BM_FitBarsOutsideRegions(benchmark::State& state)
{
    Floor& f = seeded();
    for (auto _ : state)
        for (const FitJob& job : f.looseJobs) {
            job.bar->setOffset(job.alongZ ? Vector3(job.across, 0, 0) : Vector3(0, 0, job.across));
            job.panel->buildBarLine(job.bar.get(), job.alongZ, true, true, nullptr);
            benchmark::DoNotOptimize(job.bar->shape.lines.size());
        }
    state.SetItemsProcessed(state.iterations() * int64_t(f.looseJobs.size()));
    state.counters["lines"] = linesLaid(f.looseJobs);
}

template <bool everyLoop>
void clipBars(benchmark::State& state)
{
    Floor& f = seeded();
    for (auto _ : state)
        for (const FitJob& job : f.jobs) {
            job.bar->setOffset(job.alongZ ? Vector3(job.across, 0, 0) : Vector3(0, 0, job.across));
            clipAgainstLoops<everyLoop>(job);
            benchmark::DoNotOptimize(job.bar->shape.lines.size());
        }
    state.SetItemsProcessed(state.iterations() * int64_t(f.jobs.size()));
    state.counters["lines"] = linesLaid(f.jobs);
}

void BM_ClipBarsPlain(benchmark::State& state) { clipBars<false>(state); }
void BM_ClipBarsPlainAllLoops(benchmark::State& state) { clipBars<true>(state); }

}  // namespace

BENCHMARK(BM_FitBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitBarsEachOnItsOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitBarsOutsideRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipBarsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipBarsPlainAllLoops)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
