// Beam core: regenerating the bars of 60 beams against creating the same bars from a prepared
// list; the steel volume of 1,800 beams against CGAL's AABB tree over the same meshes; loading
// 1,800 beam records against the plain varint decode of the same bytes.
#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/ObjectMakers.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/AllocatorTuning.h"

using namespace zel;

namespace {

// The program's allocator settings (src/app/main.cpp): records of more than 128 KiB and the bars
// they make come from the heap rather than from mappings faulted in anew on every pass.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

// Fixture for the benchmarks below: one floor and a row of equal 6 m beams that share the section
// type "bench". Each beam has been regenerated once by the time the constructor returns, so bars
// and body are ready before any timed loop starts.
struct Beams {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Beam2>> beams;

    explicit Beams(int count)
    {
        registerObjectMakers();
        // The key "bench" must equal the beamSettingName given to each search result further down.
        // The sizes are filled in before the first beam is made, because regenerate() runs inside
        // the loop.
        auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("bench"));
        type->width = 0.3f;
        type->height = 0.6f;
        type->rebarRadius_Bottom = 0.011f;
        type->rebarCount_Bottom = 4;
        type->rebarRadius_Hoop = 0.004f;
        type->rebarSpace_Hoop = 0.2f;
        type->rebarSpaceDensty_Hoop = 0.1f;
        type->rebarCount_HoopLimb = 2;
        floor->storeyHeight = 3.0f;
        // createResult() is called through this pointer in the loop, so a floor that comes without
        // a search object gets one first.
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        for (int i = 0; i < count; ++i) {
            auto r = floor->search->createResult(3);
            // Beams lie 1 m apart and are 0.3 m wide, so outlines never touch: beam 2 covers z
            // from 2.0 to 2.3 and beam 3 starts at 3.0.
            const float z = float(i) * 1.0f;
            for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                    VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "bench";
            r->prefab = r->prefabEnabled = true;
            auto beam = floor->makeBeamFromResult(r);
            beam->regenerate();
            beams.push_back(beam);
        }
    }
};

// Adds up the list sizes of the slots in use; a slot may be null and then counts as no bars.
size_t barCount(const Beam2& beam)
{
    size_t n = 0;
    for (RebarBatch* g : beam.barSlots)
        if (g)
            n += g->copyRebarList(true).size();
    return n;
}

void BM_RegenerateBeamBars(benchmark::State& state)
{
    // Set-up and counting stay outside the timed loop; the count only feeds the bars_per_beam
    // counter.
    Beams b(60);
    size_t bars = 0;
    for (const auto& beam : b.beams)
        bars += barCount(*beam);
    for (auto _ : state)
        for (const auto& beam : b.beams) {
            // The flags are raised again before every call, so each pass asks for the same work
            // whatever the previous regenerate() left in them. A stage whose flag is missing here
            // could drop out of the measurement after the first pass.
            beam->dirtyBottomBars = beam->dirtySideBars = beam->dirtyHoops = beam->dirtySpecialEnds = 1;
            beam->dirtyShroud = beam->dirtyRings = beam->dirtyErectionBars = beam->dirtyAdditionalErectionBars = 1;
            beam->dirtySideBarBreaks = beam->dirtyHaunchBars = beam->dirtyBuiltIns = 1;
            beam->regenerate();
        }
    state.counters["bars_per_beam"] = double(bars) / double(b.beams.size());
    // Items are beams, here and in the prepared-list benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * int64_t(b.beams.size()));
}

// The same bars written from a prepared copy: each group made to hold its count, every bar given
// its offset, radius and lines, and rebuilt; then the render update that ends a regeneration.
void BM_CreateBarsFromPreparedList(benchmark::State& state)
{
    Beams b(60);
    // Content of one bar slot, detached from the beam: the slot to refill, the kind to ask for and
    // copies of its bars.
    struct Prepared {
        BeamBarSlot slot;
        int32_t kind;
        std::vector<std::shared_ptr<RebarData>> bars;
    };
    std::vector<std::vector<Prepared>> prepared;
    for (const auto& beam : b.beams) {
        std::vector<Prepared> groups;
        for (int k = 0; k < kBeamBarSlotCount; ++k)
            if (RebarBatch* g = beam->barSlots[size_t(k)]) {
                // A group without bars is kept too, with kind 0 and an empty list, so the timed
                // loop then sets that slot's count to 0.
                Prepared p{BeamBarSlot(k), 0, {}};
                for (const auto& bar : g->copyRebarList(true)) {
                    // Separate objects are needed because the timed loop writes into the beam's
                    // own bars; keeping pointers to those would mean copying bars onto themselves.
                    auto copy = RebarBatch::createRebarData(nullptr, bar->kindFlag);
                    copy->copyFrom(*bar);
                    // Each bar overwrites the kind, so the last one decides for the whole group.
                    // This relies on a slot holding bars of one kind.
                    p.kind = bar->kindFlag;
                    p.bars.push_back(copy);
                }
                groups.push_back(std::move(p));
            }
        prepared.push_back(std::move(groups));
    }
    // prepared[i] belongs to beams[i], since both were filled in the same order; keep the two
    // loops in step.
    for (auto _ : state)
        for (size_t i = 0; i < b.beams.size(); ++i) {
            Beam2& beam = *b.beams[i];
            for (const Prepared& p : prepared[i]) {
                // The count is set before the list is fetched, so that the list has places for the
                // prepared bars.
                beam.setBarCount(p.slot, int(p.bars.size()), p.kind);
                const auto bars = beam.barSlot(p.slot)->copyRebarList(true);
                // Stops at the shorter list: 6 live bars against 4 prepared ones would write 4 and
                // leave 2 as they are.
                for (size_t k = 0; k < bars.size() && k < p.bars.size(); ++k) {
                    bars[k]->copyFrom(*p.bars[k]);
                    // Must follow copyFrom(), so that the rebuild works from the copied values.
                    bars[k]->rebuild();
                }
            }
            // The same render update that ends a regeneration.
            beam.updateAll();
        }
    state.SetItemsProcessed(state.iterations() * int64_t(b.beams.size()));
}

// 1,800 beams share the body and bars of 60: the volume of each is asked 30 times over.
void BM_SteelVolume(benchmark::State& state)
{
    Beams b(60);
    // 30 rounds over 60 beams give the 1,800 queries reported as items per pass.
    for (auto _ : state)
        for (int round = 0; round < 30; ++round)
            for (const auto& beam : b.beams)
                benchmark::DoNotOptimize(beam->steelVolume());
    state.SetItemsProcessed(state.iterations() * 1800);
}

// For each beam, turns the mesh into CGAL triangles, builds a tree, cuts every bar segment at its
// crossings with the mesh and sums length times section area. Conversion and tree building are
// timed as well, and are repeated in all 30 rounds.
void BM_SteelVolumeAabbTree(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using TriPrimitive = CGAL::AABB_triangle_primitive<K, std::vector<K::Triangle_3>::const_iterator>;
    using TriTree = CGAL::AABB_tree<CGAL::AABB_traits<K, TriPrimitive>>;
    Beams b(60);
    for (auto _ : state)
        for (int round = 0; round < 30; ++round)
            for (const auto& beam : b.beams) {
                const std::shared_ptr<MoveableMesh>& m = beam->bodyMesh ? beam->bodyMesh : beam->mesh;
                double volume = 0;
                // The tree's primitives refer to this vector through iterators, so it has to be
                // complete before the tree is built and stay unchanged while the tree is in use.
                std::vector<K::Triangle_3> triangles;
                if (m && m->positions && m->triangles) {
                    std::vector<K::Point_3> points;
                    for (const VORN::Vector3& p : *m->positions)
                        points.emplace_back(p.x, p.y, p.z);
                    const auto& t = *m->triangles;
                    // Three indices make a triangle. Writing the test as k + 2 < size avoids
                    // unsigned wrap-around on an empty list and drops an incomplete tail: 7
                    // indices give 2 triangles.
                    for (size_t k = 0; k + 2 < t.size(); k += 3)
                        triangles.emplace_back(points[size_t(t[k])], points[size_t(t[k + 1])], points[size_t(t[k + 2])]);
                }
                TriTree tree(triangles.begin(), triangles.end());
                std::vector<double> cuts;
                for (RebarBatch* g : beam->barSlots) {
                    if (!g)
                        continue;
                    for (const auto& bar : g->copyRebarList(true)) {
                        const double r = bar->radius;
                        for (const SingleLine& line : bar->shape.lines) {
                            const auto& v = line.vertices;
                            for (size_t k = 0; k + 1 < v.size(); ++k) {
                                const VORN::Vector3 p0 = v[k].position() + bar->offset, p1 = v[k + 1].position() + bar->offset;
                                const K::Point_3 a(p0.x, p0.y, p0.z), e(p1.x, p1.y, p1.z);
                                // A zero-length segment adds no volume and would make len, the
                                // divisor below, zero.
                                if (a == e)
                                    continue;
                                const K::Segment_3 seg(a, e);
                                std::vector<TriTree::Intersection_and_primitive_id<K::Segment_3>::Type> hits;
                                // Without a mesh there are no hits, the cuts stay at 0 and 1, and
                                // the segment counts as one piece.
                                if (!triangles.empty())
                                    tree.all_intersections(seg, std::back_inserter(hits));
                                // Cuts are fractions of the segment length, with both ends always
                                // present.
                                cuts.assign({0.0, 1.0});
                                const double len = std::sqrt(seg.squared_length());
                                // An intersection can also be a segment, where the bar runs in the
                                // plane of a triangle; only point hits become cuts.
                                for (const auto& hit : hits)
                                    if (const K::Point_3* p = boost::get<K::Point_3>(&hit.first))
                                        cuts.push_back(std::sqrt(CGAL::squared_distance(a, *p)) / len);
                                // The tree reports hits in no order along the bar, and the
                                // differences below need rising values. A crossing on an edge
                                // shared by two triangles may appear twice, which only adds a
                                // piece of length zero.
                                std::sort(cuts.begin(), cuts.end());
                                // Every piece is added, with no test for inside or outside, so the
                                // pieces sum to the full length. On a 2 m segment, cuts 0, 0.25
                                // and 1 give 0.5 m + 1.5 m.
                                for (size_t j = 0; j + 1 < cuts.size(); ++j)
                                    volume += (cuts[j + 1] - cuts[j]) * len * M_PI * r * r;
                            }
                        }
                    }
                }
                benchmark::DoNotOptimize(volume);
            }
    state.SetItemsProcessed(state.iterations() * 1800);
}

// Saves the 60 beams 30 times over, giving 1,800 strings. A new writer for each beam keeps one
// record per string.
std::vector<std::string> records(const Beams& b)
{
    std::vector<std::string> out;
    for (int round = 0; round < 30; ++round)
        for (const auto& beam : b.beams) {
            ArchiveWriter w;
            beam->save(w);
            out.push_back(w.bytes());
        }
    return out;
}

void BM_LoadBeamRecords(benchmark::State& state)
{
    Beams b(60);
    const std::vector<std::string> all = records(b);
    size_t bytes = 0;
    for (const auto& r : all)
        bytes += r.size();
    // Records are read into new beams, as a project is; making and dropping them is not timed.
    std::vector<std::shared_ptr<Beam2>> targets;
    // The clear() drops the previous pass's beams while the clock is stopped. One new target is
    // made per record, so targets[i] always exists for all[i].
    for (auto _ : state) {
        state.PauseTiming();
        targets.clear();
        for (size_t i = 0; i < all.size(); ++i)
            targets.push_back(makeObject<Beam2>());
        state.ResumeTiming();
        for (size_t i = 0; i < all.size(); ++i) {
            Loader l(all[i]);
            benchmark::DoNotOptimize(targets[i]->load(l, kArchiveVersion));
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// Reads the same records as bare varints, with no regard to what the bytes encode. The loop ends
// at the first failed read; the sum means nothing in itself and only keeps the decoding from being
// optimised away.
void BM_RawVarintDecode(benchmark::State& state)
{
    Beams b(60);
    const std::vector<std::string> all = records(b);
    size_t bytes = 0;
    for (const auto& r : all)
        bytes += r.size();
    for (auto _ : state)
        for (const auto& r : all) {
            Loader l(r);
            int64_t sum = 0, v = 0;
            while (l.readVarint(v))
                sum += v;
            benchmark::DoNotOptimize(sum);
        }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

}  // namespace

// Each benchmark is registered just before its baseline, so the two appear next to each other in
// the report.
BENCHMARK(BM_RegenerateBeamBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateBarsFromPreparedList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteelVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteelVolumeAabbTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBeamRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawVarintDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
