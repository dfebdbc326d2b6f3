// Split planning and panel-outline cutting of the slab outlines of a 30-storey building (30
// outlines a storey: rectangles, L shapes and oblique quadrilaterals with up to four openings).
// The outline cutting is measured against CGAL's polygon set called directly on the same
// polygons (outline less the openings, intersected with each strip).
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <random>

#include "geometry/MultiLine.h"
#include "recognition/SearchResult.h"
#include "slab/PlateSplitPlanner.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Slabs lie flat in storey order, 30 to a storey, and the benchmarks slice on that: storey 2 is
// indices 60 to 89. The second list holds a shared owner of each opening for as long as the
// building lives.
struct Building {
    std::vector<std::shared_ptr<SearchResult>> slabs, items;
};

// Takes plan points as (x, z) pairs and lays them at y = 0 in the order given, without repeating
// the first point at the end. Slabs keep the default kind 0; openings pass 1.
std::shared_ptr<SearchResult> outline(const std::vector<std::pair<float, float>>& points, int32_t kind = 0)
{
    auto r = std::make_shared<SearchResult>();
    r->kind = kind;
    for (const auto& [x, z] : points)
        r->recognisedOutline.push_back(Vector3(x, 0, z));
    return r;
}

const Building& building()
{
    // Built once, on the first call, from a fixed seed, so all benchmarks in a run work on the
    // same slabs. Callers fetch it before their timed loop, which keeps the construction out of
    // the measurement.
    static const Building b = [] {
        Building out;
        std::mt19937 random(30);
        std::uniform_real_distribution<float> length(3.0f, 14.0f), depth(2.0f, 6.0f), unit(0.0f, 1.0f);
        for (int storey = 0; storey < 30; ++storey)
            for (int k = 0; k < 30; ++k) {
                // Six columns by five rows: k = 8 gives column 2, row 1, so x = 32 and z = 8. The
                // largest slab is 14.8 long (14 plus the 0.8 slant) and 7.5 deep (6 plus the 1.5
                // leg), so neighbours on a storey never touch in the 16 by 8 grid.
                const float x = float(k % 6) * 16.0f, z = float(k / 6) * 8.0f;
                const float lx = length(random), lz = depth(random);
                std::shared_ptr<SearchResult> slab;
                switch (k % 3) {
                case 0: slab = outline({{x, z}, {x + lx, z}, {x + lx, z + lz}, {x, z + lz}}); break;
                case 1:
                    // With lx = 10 and lz = 4 at the grid origin this runs (0,0), (10,0), (10,4),
                    // (5,4), (5,5.5), (0,5.5): the left half is 1.5 deeper than the right.
                    slab = outline({{x, z}, {x + lx, z}, {x + lx, z + lz}, {x + lx / 2, z + lz}, {x + lx / 2, z + lz + 1.5f},
                                    {x, z + lz + 1.5f}});
                    break;
                default: slab = outline({{x, z}, {x + lx, z}, {x + lx + 0.8f, z + lz}, {x + 0.3f, z + lz}}); break;
                }
                // Truncation gives 0 to 4. The remainder catches a float draw rounded up to
                // exactly 1.0, which would otherwise give 5.
                const int openings = int(unit(random) * 5.0f) % 5;
                for (int o = 0; o < openings; ++o) {
                    // The margins keep the 0.4 by 0.3 opening inside all three shapes: it starts
                    // at least 0.5 from the near edges, past the 0.3 slant of the oblique left
                    // side, and ends at least 0.6 short of lx and 0.7 short of lz. Openings of one
                    // slab may overlap each other, as nothing compares them.
                    const float ox = x + 0.5f + unit(random) * (lx - 1.5f), oz = z + 0.5f + unit(random) * (lz - 1.5f);
                    out.items.push_back(outline({{ox, oz}, {ox + 0.4f, oz}, {ox + 0.4f, oz + 0.3f}, {ox, oz + 0.3f}}, 1));
                    slab->holes.push_back(out.items.back());
                }
                out.slabs.push_back(slab);
            }
        return out;
    }();
    return b;
}

plateSetting setting()
{
    plateSetting s;
    s.jointMode = 1;
    return s;
}

void BM_PlanStoreys(benchmark::State& state)
{
    const Building& b = building();
    const plateSetting s = setting();
    for (auto _ : state)
        for (size_t storey = 0; storey < 30; ++storey) {
            // Copying the 30 shared pointers falls inside the timed loop, a small cost next to the
            // planning.
            const std::vector<std::shared_ptr<SearchResult>> floor(b.slabs.begin() + long(storey * 30),
                                                                   b.slabs.begin() + long(storey * 30 + 30));
            benchmark::DoNotOptimize(planSlabSplits(floor, s));
        }
}
BENCHMARK(BM_PlanStoreys)->Unit(benchmark::kMillisecond);

// The 40 candidate layouts of one storey, with the item boxes found once per record (as the
// planner does) and found again in every span (as a planner without the cache would).
void candidateSweep(benchmark::State& state, bool cached)
{
    const Building& b = building();
    const plateSetting s = setting();
    for (auto _ : state)
        for (size_t storey = 0; storey < 30; ++storey) {
            PlateSplitPlanner planner(
                std::vector<std::shared_ptr<SearchResult>>(b.slabs.begin() + long(storey * 30),
                                                           b.slabs.begin() + long(storey * 30 + 30)),
                s);
            // The records have to exist before their item boxes can be cached, so this comes first
            // in both variants.
            planner.makeRecords(planner.W, planner.M + planner.J, true, {});
            if (cached)
                planner.cacheItemBoxes();
            std::vector<std::vector<PanelGroup>> candidate;
            float pitch = planner.W + planner.J;
            // The pitch starts at panel width W plus joint J and shrinks by 0.005 a pass, so the
            // fortieth layout is 0.195 below the first.
            for (int i = 0; i < 40; ++i, pitch -= 0.005f) {
                planner.layoutCandidate(pitch, planner.M + planner.J, s.maxPanelLength, planner.J, planner.K, true,
                                        candidate);
                benchmark::DoNotOptimize(scoreCandidate(candidate));
            }
        }
}
void BM_CandidatesBoxesCached(benchmark::State& state) { candidateSweep(state, true); }
void BM_CandidatesBoxesPerSpan(benchmark::State& state) { candidateSweep(state, false); }
BENCHMARK(BM_CandidatesBoxesCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CandidatesBoxesPerSpan)->Unit(benchmark::kMillisecond);

// All 900 slabs are planned in a single call, once, and both cutting benchmarks read the same
// records, so they cut the same panels and their times can be compared.
const SplitRecords& plannedRecords()
{
    static const SplitRecords records = planSlabSplits(building().slabs, setting());
    return records;
}

void BM_CutPanelOutlines(benchmark::State& state)
{
    const SplitRecords& records = plannedRecords();
    const plateSetting s = setting();
    for (auto _ : state)
        for (const auto& r : records) {
            std::vector<std::vector<MultiLine>> groups;
            r->cutPanelOutlines(groups, s, false, 0.0f, nullptr);
            benchmark::DoNotOptimize(groups);
        }
}
BENCHMARK(BM_CutPanelOutlines)->Unit(benchmark::kMillisecond);

// The same polygons straight through CGAL: outline less the openings, each strip intersected.
void BM_CutWithPolygonSetDirectly(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    using Polygon = CGAL::Polygon_2<K>;
    const SplitRecords& records = plannedRecords();
    // Holds one record's polygons already converted to CGAL's exact points. The inputs are filled
    // before timing starts, so only the set operations and the reading of their results are
    // measured.
    struct Input {
        Polygon slab;
        std::vector<Polygon> items, strips;
    };
    std::vector<Input> inputs;
    // CGAL's polygon set expects counterclockwise boundaries, and a record's outline may run
    // either way. The polygon is taken by value, so the caller's copy is left as it was.
    const auto ccw = [](Polygon p) {
        if (p.orientation() == CGAL::CLOCKWISE)
            p.reverse_orientation();
        return p;
    };
    for (const auto& r : records) {
        Input in;
        // Only the left edge and the z range are needed; the right ends of the strips follow from
        // the panel widths.
        float x0 = 1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const Vector3& p : r->localOutline) {
            in.slab.push_back(K::Point_2(p.x, p.z));
            x0 = std::min(x0, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        in.slab = ccw(in.slab);
        for (const auto& item : r->source.lock()->allLinkedResults()) {
            Polygon q;
            for (const Vector3& p : item->outline()) {
                // Item outlines are in building coordinates while the slab outline is already
                // local, so each point is first shifted by the origin and then turned by toLocal.
                // The other order would misplace the openings.
                const Vector3 l = r->toLocal * (Vector3(p.x, 0, p.z) - r->origin);
                q.push_back(K::Point_2(l.x, l.z));
            }
            in.items.push_back(ccw(q));
        }
        // Strips are laid from the left edge, each starting one joint after the last: with width 2
        // and joint 0.1 they cover 0 to 2, then 2.1 to 4.1, and the joint between belongs to
        // neither.
        float x = x0;
        for (const PanelGroup& g : r->panelGroups)
            for (int32_t k = 0; k < g.count; ++k) {
                Polygon strip;
                // The strip overshoots the outline by 0.1 at both ends, so its short edges never
                // coincide with slab edges and only its long sides cut. Its corners are already
                // counterclockwise.
                strip.push_back(K::Point_2(x, z0 - 0.1f));
                strip.push_back(K::Point_2(x + g.width, z0 - 0.1f));
                strip.push_back(K::Point_2(x + g.width, z1 + 0.1f));
                strip.push_back(K::Point_2(x, z1 + 0.1f));
                in.strips.push_back(strip);
                x += g.width + g.joint;
            }
        inputs.push_back(std::move(in));
    }
    for (auto _ : state)
        for (const Input& in : inputs) {
            CGAL::Polygon_set_2<K> base(in.slab);
            for (const Polygon& item : in.items)
                base.difference(item);
            for (const Polygon& strip : in.strips) {
                // The intersection changes the set in place, so each strip starts from a copy of
                // the slab less its openings. Reusing one set would leave nothing for the second
                // strip, as the strips do not overlap.
                CGAL::Polygon_set_2<K> part(base);
                part.intersection(strip);
                std::vector<CGAL::Polygon_with_holes_2<K>> pieces;
                part.polygons_with_holes(std::back_inserter(pieces));
                benchmark::DoNotOptimize(pieces);
            }
        }
}
BENCHMARK(BM_CutWithPolygonSetDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
