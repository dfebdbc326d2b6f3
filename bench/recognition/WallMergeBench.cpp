// The wall merge's union of 200 cast-in-place walls in 40 groups: the section union per group
// (checks, conversions and the join status of every wall) against CGAL's polygon-set join called
// directly per group, one group after the other, and the same unions on a worker pool of 8 as the
// merge command runs them (its grouping included), and as it ran them before, one job per group.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "recognition/ElementSection.h"
#include "runtime/AllocatorTuning.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;
using zel::ElementSection;

// The program's allocator settings for its workers (src/app/main.cpp): without them the pool's
// workers grow and hand back their arenas on every union, which the program never does.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

// The program always runs its worker pool, so the C library and CGAL's handle counts always take
// their multi-threaded paths (arena locks, atomic counts). A process that never made a thread
// takes the cheaper single-threaded ones, which would make the serial runs (and with them every
// ratio against the pool) faster than any serial union in the program.
[[maybe_unused]] const bool threadMade = (std::thread([] {}).join(), true);

// 40 groups 20 m apart, each five overlapping wall rectangles of a zigzag run (0.2 m thick).
std::vector<ElementSection> wallSections()
{
    std::mt19937 random(223);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    std::vector<ElementSection> sections;
    for (int g = 0; g < 40; ++g) {
        const float ox = float(g % 8) * 20.0f, oz = float(g / 8) * 20.0f;
        float x = ox, z = oz;
        for (int w = 0; w < 5; ++w) {
            const float l = 3.0f + jitter(random);
            ElementSection s;
            if (w % 2 == 0) {
                for (const auto& [px, pz] : {std::pair{x, z}, {x + l, z}, {x + l, z + 0.2f}, {x, z + 0.2f}})
                    s.outline.push_back(VORN::Vector2(px, pz));
                x += l - 0.2f;
            } else {
                for (const auto& [px, pz] : {std::pair{x, z}, {x + 0.2f, z}, {x + 0.2f, z + l}, {x, z + l}})
                    s.outline.push_back(VORN::Vector2(px, pz));
                z += l - 0.2f;
            }
            sections.push_back(std::move(s));
        }
    }
    return sections;
}

void BM_Direct_PolygonSetJoinPerGroup(benchmark::State& state)
{
    std::vector<ElementSection> sections = wallSections();
    const auto groups = zel::groupSectionsByBounds(sections);
    for (auto _ : state) {
        size_t pieces = 0;
        for (const zel::SectionGroup& group : *groups) {
            PolygonSet set;
            for (const ElementSection* s : group.members) {
                Polygon p;
                for (const VORN::Vector2& v : s->outline)
                    p.push_back(Kernel::Point_2(double(v.x), double(v.y)));
                if (p.is_clockwise_oriented())
                    p.reverse_orientation();
                set.join(p);
            }
            std::vector<PolygonWithHoles> out;
            set.polygons_with_holes(std::back_inserter(out));
            pieces += out.size();
        }
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["groups"] = double(groups->size());
}

void BM_Wrapper_UniteSectionGroups(benchmark::State& state)
{
    std::vector<ElementSection> sections = wallSections();
    const auto groups = zel::groupSectionsByBounds(sections);
    for (auto _ : state) {
        size_t pieces = 0;
        for (const zel::SectionGroup& group : *groups) {
            std::vector<ElementSection> out;
            zel::uniteSectionGroup(group, out);
            pieces += out.size();
        }
        benchmark::DoNotOptimize(pieces);
    }
}

// Grouping and union on a pool of state.range(0) workers, the grouping included.
template <class GroupAndUnite>
void uniteOnPool(benchmark::State& state, GroupAndUnite&& groupAndUnite)
{
    zel::ThreadPool pool(int(state.range(0)));
    std::vector<ElementSection> sections = wallSections();
    for (auto _ : state) {
        auto results = groupAndUnite(sections, &pool);
        benchmark::DoNotOptimize(results.data());
    }
}

void BM_Wrapper_UniteSectionGroupsOnPool(benchmark::State& state)
{
    uniteOnPool(state, [](std::vector<ElementSection>& sections, zel::ThreadPool* pool) {
        return zel::uniteSectionGroups(zel::groupSectionsByBounds(sections), pool);
    });
}

void BM_Wrapper_UniteSectionGroupsOnPoolJobEach(benchmark::State& state)
{
    uniteOnPool(state, [](std::vector<ElementSection>& sections, zel::ThreadPool* pool) {
        return zel::uniteSectionGroupsJobEach(zel::groupSectionsByBounds(sections), pool);
    });
}

}  // namespace

BENCHMARK(BM_Direct_PolygonSetJoinPerGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrapper_UniteSectionGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrapper_UniteSectionGroupsOnPool)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wrapper_UniteSectionGroupsOnPoolJobEach)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
