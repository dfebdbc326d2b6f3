// Text matching of the pick-and-match commands: 30 floors, each with 150 member axes and 1,500
// picked texts on a 60 x 40 m plan. Baseline: the literal pass that tests every text against
// every axis. Goal: the grid at least 20 times faster, with the same matches in the same order
// (checked once before timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "commands/TextMatching.h"

namespace {

using zel::PlanMatchAxis;
using zel::PlanTextPoint;

// Times two ways of matching 1,500 texts to 150 axes on each of 30 floors: the literal pass makes
// 30 x 150 x 1,500 = 6.75 million pair tests per iteration, while the grid is built once per floor
// and then asked for each axis. Both fill a list of (distance, text index) pairs from the same
// static floors. main compares the two lists for every axis before any benchmark runs.
constexpr int kFloors = 30, kAxes = 150, kTexts = 1500;

struct BenchFloor {
    std::vector<PlanMatchAxis> axes;
    std::vector<PlanTextPoint> texts;
};

const std::vector<BenchFloor>& floors()
{
    // The fixed seed gives every benchmark and the check in one run the same floors.
    static const std::vector<BenchFloor> made = [] {
        std::mt19937 random(65);
        std::uniform_real_distribution<float> x(0, 60), z(0, 40), length(3, 8), turn(0, 1);
        std::vector<BenchFloor> out(kFloors);
        for (BenchFloor& f : out) {
            for (int i = 0; i < kAxes; ++i) {
                PlanMatchAxis a;
                a.ax = x(random), a.az = z(random);
                const bool alongX = turn(random) < 0.5f;
                // Only the chosen branch draws a length, so an axis uses one draw and the other
                // coordinate stays equal to its start.
                a.bx = a.ax + (alongX ? length(random) : 0), a.bz = a.az + (alongX ? 0 : length(random));
                a.halfWidth = i % 3 == 0 ? 1.2f : 0.15f;
                a.slab = i % 3 == 0;
                f.axes.push_back(a);
            }
            for (int i = 0; i < kTexts; ++i)
                f.texts.push_back({x(random), z(random), 0.3f});
        }
        return out;
    }();
    return made;
}

using Found = std::vector<std::pair<float, uint32_t>>;

void allPairs(const BenchFloor& f, const PlanMatchAxis& axis, Found& found)
{
    // Clearing keeps the capacity, so a reused list soon stops allocating inside the timed loops.
    found.clear();
    float distance = 0;
    for (uint32_t i = 0; i < f.texts.size(); ++i)
        if (zel::textReachesAxis(f.texts[i], axis, distance))
            found.emplace_back(distance, i);
    zel::sortByDistance(found);
}

void checkSameMatches()
{
    Found a, b;
    size_t total = 0;
    for (const BenchFloor& f : floors()) {
        const zel::PlanTextGrid grid(f.texts);
        for (const PlanMatchAxis& axis : f.axes) {
            allPairs(f, axis, a);
            // The list b is not cleared between axes, so candidates has to replace its contents
            // for the check to pass.
            grid.candidates(axis, b);
            // Compares distances exactly as well as indices and order, so a grid that rounds a
            // distance differently fails too.
            if (a != b) {
                std::fprintf(stderr, "grid and literal pass differ\n");
                std::abort();
            }
            total += a.size();
        }
    }
    std::fprintf(stderr, "%zu matches over %d floors\n", total, kFloors);
}

void BM_TextMatchAllPairs(benchmark::State& state)
{
    Found found;
    for (auto _ : state)
        for (const BenchFloor& f : floors())
            for (const PlanMatchAxis& axis : f.axes) {
                allPairs(f, axis, found);
                benchmark::DoNotOptimize(found.data());
            }
}
BENCHMARK(BM_TextMatchAllPairs)->Unit(benchmark::kMillisecond);

void BM_TextMatchGrid(benchmark::State& state)
{
    Found found;
    for (auto _ : state)
        for (const BenchFloor& f : floors()) {
            // Built inside the timed loop, so the grid pays for its construction, spread over the
            // 150 axes of the floor.
            const zel::PlanTextGrid grid(f.texts);
            for (const PlanMatchAxis& axis : f.axes) {
                grid.candidates(axis, found);
                benchmark::DoNotOptimize(found.data());
            }
        }
}
BENCHMARK(BM_TextMatchGrid)->Unit(benchmark::kMillisecond);

// The share of the grid's time spent building the grids.
void BM_TextMatchGridBuildOnly(benchmark::State& state)
{
    for (auto _ : state)
        for (const BenchFloor& f : floors()) {
            const zel::PlanTextGrid grid(f.texts);
            benchmark::DoNotOptimize(&grid);
        }
}
BENCHMARK(BM_TextMatchGridBuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Also builds the static floors, which keeps their generation out of the first benchmark.
    checkSameMatches();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
