// Sorting 3,750 beams of three floors with numbering areas into member order: keys computed once
// per member (sortByMemberOrder) against the literal comparator, which asks every comparison for
// both members' floor, numbering area and qualified name. Both give the same order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <random>
#include <stdexcept>

#include "beam/Beam2.h"
#include "building/BuildingHelpers.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"

namespace {

using namespace zel;

// The rule as written: both members' floor, area and qualified name asked again at every
// comparison, names compared in natural order, then byte by byte, then identity.
bool literalLess(BaseObject* a, BaseObject* b)
{
    auto floorOf = [](BaseObject* m) { return static_cast<FloorLayer*>(m->findFloorLayer()); };
    FloorLayer* fa = floorOf(a);
    FloorLayer* fb = floorOf(b);
    // A member without a floor gets INT_MAX and so sorts behind members whose floor has a smaller
    // id.
    const int32_t ia = fa ? fa->floorId : INT_MAX, ib = fb ? fb->floorId : INT_MAX;
    if (ia != ib)
        return ia < ib;
    // Two members without a floor both get -1 here and are separated by name.
    const int aa = fa ? fa->findNumberingAreaIndex(*a) : -1, ab = fb ? fb->findNumberingAreaIndex(*b) : -1;
    if (aa != ab)
        return aa < ab;
    // The names are built only once floor and area tie, as this is a string construction for both
    // members at every such comparison.
    const std::string na = makeQualifiedName(*a, false), nb = makeQualifiedName(*b, false);
    // Asked in both directions: if neither name is less, natural order ranks them equal, and the
    // byte comparison below decides between different spellings.
    if (naturalOrderLess(na, nb))
        return true;
    if (naturalOrderLess(nb, na))
        return false;
    if (na != nb)
        return na < nb;
    // std::less orders even unrelated pointers. With this last step no two different members tie,
    // so two unstable sorts must give the same list, which the check in Members relies on.
    return std::less<BaseObject*>()(a, b);
}

// Builds the input and proves the two orders equal before anything is timed. The list holds raw
// pointers, so the manager has to keep the floors and their beams alive as long as the list is
// used.
struct Members {
    ObjectManager manager;
    std::vector<BaseObject*> list;

    Members()
    {
        // A fixed seed gives the generator the same sequence in every run.
        std::mt19937 rng(12);
        for (int f = 0; f < 3; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            for (int a = 0; a < 6; ++a) {
                auto area = makeShape3D();
                if (!area->outline)
                    area->outline = std::make_shared<MultiLine>();
                // Six squares of side 20 stand side by side, covering x from 0 to 120. Beams are
                // placed at x up to 129.9, so one at 125 lies outside all six outlines.
                const float x0 = float(a) * 20;
                for (auto [x, z] : {std::pair{x0, 0.f}, {x0 + 20, 0.f}, {x0 + 20, 20.f}, {x0, 20.f}})
                    area->outline->addPoint({x, 0, z});
                area->outline->closeCurrentLine(true);
                floor->numberingAreas[FloorLayer::kBeamAreas].push_back(area);
            }
            for (int i = 0; i < 1250; ++i) {
                auto beam = makeObject<Beam2>();
                floor->addChild(beam);
                // At most 800 different names (400 numbers, with or without "a") are shared by
                // 1,250 beams on a floor, so equal names are certain and the later tie-breaks are
                // exercised.
                beam->name = "KL" + std::to_string(rng() % 400) + (rng() % 3 == 0 ? "a" : "");
                beam->verbatimName = 1;
                beam->setPositionPlain({float(rng() % 1300) / 10.0f, 0, float(rng() % 200) / 10.0f});
                list.push_back(beam.get());
            }
        }
        std::shuffle(list.begin(), list.end(), rng);
        std::vector<BaseObject*> a = list, b = list;
        sortByMemberOrder(a);
        std::sort(b.begin(), b.end(), literalLess);
        if (a != b)
            throw std::runtime_error("the two sorts disagree");
    }
};

Members& members()
{
    // Built on the first call, which both benchmarks make ahead of their loops.
    static Members m;
    return m;
}

void BM_MemberOrderPrecomputedKeys(benchmark::State& state)
{
    Members& m = members();
    for (auto _ : state) {
        // Sorting works in place, so each pass takes a fresh copy of the shuffled list; otherwise
        // later passes would sort sorted input. The other benchmark copies too, so both times
        // include it.
        std::vector<BaseObject*> list = m.list;
        sortByMemberOrder(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_MemberOrderPrecomputedKeys)->Unit(benchmark::kMillisecond);

void BM_MemberOrderLiteralComparator(benchmark::State& state)
{
    Members& m = members();
    for (auto _ : state) {
        std::vector<BaseObject*> list = m.list;
        std::sort(list.begin(), list.end(), literalLess);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_MemberOrderLiteralComparator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
