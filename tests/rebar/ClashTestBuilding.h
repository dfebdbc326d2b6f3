// A generated multi-floor building for the clash check: slab regions with one panel per bay
// (bars both ways, some with holes), beams along the grid lines (longitudinal bars, some with
// anchor plates and a cranked bar with arcs, hoops), columns at the grid nodes (vertical bars and
// hoops). Positions carry seeded jitter so that some bars clash and others just miss. The same
// seed gives the same building whatever order its objects are allocated in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarConflictProcessor.h"
#include "rebar/walkingReinforcement.h"
#include "slab/subPlate.h"

namespace zel::clashtest {

// A member of a given type flag holding bar groups.
class Member : public BaseObject {
public:
    // The flag is kept as a field because getTypeFlag returns a reference, which stays valid only
    // as long as this member lives.
    explicit Member(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    // Nothing is computed here or in updateCollisionDataEx; each just clears its own dirty flag,
    // slot 0 here and slot 1 there.
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

private:
    uint32_t flag_;
};

// Arc values are matched to points by index. A shorter arcs list is fine: points beyond its end
// get 0, so leaving it out gives a straight polyline.
inline SingleLine polyline(const std::vector<VORN::Vector3>& points, const std::vector<float>& arcs = {})
{
    SingleLine line;
    for (size_t i = 0; i < points.size(); ++i)
        line.addPoint(points[i], i < arcs.size() ? arcs[i] : 0.0f);
    return line;
}

inline void setLines(RebarData& bar, SingleLineList lines)
{
    bar.editShape().lines = std::move(lines);
}

struct BuildingSpec {
    int floors = 2;
    int baysX = 2, baysZ = 2;
    float bay = 6.0f;
    float storey = 3.0f;
    // This and hoopPitch are loop steps in makeBuilding, so both must be greater than zero or the
    // loops do not end.
    float slabBarPitch = 0.2f;
    float hoopPitch = 0.2f;
    uint32_t seed = 1;
    // Allocation order of members and bars: 0 as built, otherwise a shuffle seed.
    uint32_t allocationShuffle = 0;
};

// The lists share ownership of the members, and makeBuilding relies on that when it keeps raw
// member pointers. Regions are held here but are visited by neither items() nor queue(); their
// panels are listed separately.
struct Building {
    std::vector<std::shared_ptr<BaseObject>> regions, panels, beams, columns;
    std::vector<std::pair<std::shared_ptr<BaseObject>, std::shared_ptr<BaseObject>>> neighbours;
    std::vector<std::shared_ptr<void>> ballast;  // allocations that only shift addresses
    // Counted in makeBuilding as bars and plates are made, independently of what items() collects.
    size_t itemCount = 0;

    // Every item of every member, in building order.
    std::vector<std::shared_ptr<ConflicData_Base>> items() const
    {
        // The order is panels, beams, columns, which differs from the order of creation. Within a
        // group each bar is followed by its start plate and then its end plate, with null plates
        // skipped, and the walking entries come last. Indices into this list are comparable
        // between two buildings only while this order holds.
        std::vector<std::shared_ptr<ConflicData_Base>> out;
        for (const auto* list : {&panels, &beams, &columns})
            for (const auto& m : *list)
                for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*m)) {
                    for (const auto& bar : g->copyRebarList(true)) {
                        out.push_back(bar);
                        for (const auto& p : {bar->startPlate, bar->endPlate})
                            if (p)
                                out.push_back(p);
                    }
                    for (const auto& w : g->copyWalkingList())
                        out.push_back(w);
                }
        return out;
    }

    // Queues the whole building: each member against itself and the neighbour pairs.
    void queue(RebarConflictProcessor& p) const
    {
        // Entries are appended to whatever the processor already holds, so queueing twice on one
        // processor adds the members twice.
        for (const auto* list : {&panels, &beams, &columns})
            for (const auto& m : *list)
                p.selfObjects.push_back(m);
        for (const auto& [a, b] : neighbours)
            p.addPair(a, b, false, true);
    }
};

// Bars are described first, then made: allocation can follow a shuffled order while the
// building (lists, child order) stays the same.
struct BarPlan {
    // Not owning: the group is kept alive by the shared pointers in makeBuilding until it is
    // attached to its member.
    RebarBatch* group = nullptr;
    int32_t kind = RebarKind::Plain;
    float radius = 0.006f;
    // Moved into the bar in the second pass, so the plan's lines must not be read after that.
    SingleLineList lines;
    bool plates = false;
    std::shared_ptr<RebarData> bar;
};

// Works in three stages: plan all geometry and draw the jitter, allocate the bars in plain or
// shuffled order, then fill and list them in plan order. Since random positions are fixed before
// the first bar is allocated, the shuffle cannot change them.
inline Building makeBuilding(const BuildingSpec& spec)
{
    Building b;
    std::mt19937 rng(spec.seed);
    std::uniform_real_distribution<float> jitter(-0.012f, 0.012f);
    std::vector<BarPlan> plans;
    std::vector<std::shared_ptr<RebarBatch>> groups;
    // Creates a group without attaching it. The pair goes into groupOwners, and the group becomes
    // a child of its member only at the end, once its bars are listed.
    auto newGroup = [&](BaseObject& member) {
        auto g = makeObject<RebarBatch>();
        groups.push_back(g);
        return std::make_pair(g, &member);
    };
    std::vector<std::pair<std::shared_ptr<RebarBatch>, BaseObject*>> groupOwners;
    auto addBar = [&](RebarBatch* g, int32_t kind, float r, SingleLineList lines, bool plates = false) {
        BarPlan plan;
        plan.group = g;
        plan.kind = kind;
        plan.radius = r;
        plan.lines = std::move(lines);
        plan.plates = plates;
        plans.push_back(std::move(plan));
    };
    using V = VORN::Vector3;
    const float bay = spec.bay;
    for (int f = 0; f < spec.floors; ++f) {
        const float y0 = static_cast<float>(f + 1) * spec.storey;
        // Indexed [i][k] by grid node, one more than the bays each way, so that beams can look up
        // the columns at their ends.
        std::vector<std::vector<std::shared_ptr<BaseObject>>> cols(spec.baysX + 1,
                                                                   std::vector<std::shared_ptr<BaseObject>>(spec.baysZ + 1));
        // Columns at grid nodes.
        for (int i = 0; i <= spec.baysX; ++i)
            for (int k = 0; k <= spec.baysZ; ++k) {
                auto col = makeObject<Member>(RebarConflictProcessor::kColumnFlag);
                auto gp = newGroup(*col);
                groupOwners.push_back(gp);
                const float cx = i * bay, cz = k * bay;
                for (int s = 0; s < 8; ++s) {
                    // Steps of an eighth of a turn place the eight bars on a circle of radius 0.2
                    // around the node.
                    const float a = static_cast<float>(s) * 0.785398f;
                    // x and z are separate declarators, so their jitter draws happen in a fixed
                    // order. Drawn inside one argument list, the order could vary and the same
                    // seed could give another building.
                    const float x = cx + 0.2f * std::cos(a) + jitter(rng), z = cz + 0.2f * std::sin(a) + jitter(rng);
                    addBar(gp.first.get(), RebarKind::Plain, 0.01f, {polyline({V(x, y0 - spec.storey, z), V(x, y0, z)})});
                }
                // With a storey of 3.0 the hoops sit at 0.1, 0.35 and so on up to 2.85 above the
                // column foot, twelve in all.
                for (float y = y0 - spec.storey + 0.1f; y < y0; y += 0.25f) {
                    const float h = 0.24f;
                    addBar(gp.first.get(), RebarKind::Hoop, 0.005f,
                           {polyline({V(cx - h, y, cz - h), V(cx + h, y, cz - h), V(cx + h, y, cz + h), V(cx - h, y, cz + h),
                                      V(cx - h, y, cz - h)})});
                }
                cols[i][k] = col;
                b.columns.push_back(col);
            }
        // Beams along the grid lines.
        auto beam = [&](V from, V to, const std::shared_ptr<BaseObject>& c0, const std::shared_ptr<BaseObject>& c1) {
            auto m = makeObject<Member>(RebarConflictProcessor::kBeamFlag);
            auto gp = newGroup(*m);
            groupOwners.push_back(gp);
            // The ends must differ, or this divides by zero; a bay of 0 would do that.
            const V dir = (to - from) / (to - from).length();
            // Horizontal and perpendicular to the beam: direction (1,0,0) gives (0,0,1), and
            // (0,0,1) gives (-1,0,0).
            const V side(-dir.z, 0, dir.x);
            for (int s = 0; s < 4; ++s) {
                // Odd s lies on the positive side and even s on the negative; s below 2 is the
                // lower layer. So s = 1 is the lower bar at +0.12, before jitter.
                const float off = (s % 2 ? 0.12f : -0.12f) + jitter(rng);
                const float y = y0 - (s < 2 ? 0.45f : 0.05f) + jitter(rng);
                // Both ends run 0.3 past the grid node, into the column cage. Adding y - from.y
                // replaces the node's height with the bar's own.
                const V a = from - dir * 0.3f + side * off + V(0, y - from.y, 0);
                const V e = to + dir * 0.3f + side * off + V(0, y - to.y, 0);
                addBar(gp.first.get(), s < 2 ? RebarKind::Bend : RebarKind::Plain, 0.011f, {polyline({a, e})}, s < 2);
            }
            // A cranked bar with two arcs, also a second line.
            {
                // The crank rises 0.2 between 1.5 and 2.0 along the beam. These distances do not
                // scale with the bay, and the bar ends 3.0 from the start.
                const V a = from + dir * 0.5f + V(0, y0 - 0.3f - from.y, 0);
                const V m1 = from + dir * 1.5f + V(0, y0 - 0.3f - from.y, 0);
                const V m2 = from + dir * 2.0f + V(0, y0 - 0.1f - from.y, 0);
                const V e = from + dir * 3.0f + V(0, y0 - 0.1f - from.y, 0);
                // The arc value 0.4 belongs to m2, the third point; the others get 0. The second
                // line is straight from a to e, shifted sideways by 0.05.
                addBar(gp.first.get(), RebarKind::BendStructural, 0.008f,
                       {polyline({a, m1, m2, e}, {0, 0, 0.4f, 0}), polyline({a + side * 0.05f, e + side * 0.05f})});
            }
            const float len = (to - from).length();
            for (float t = 0.1f; t < len; t += spec.hoopPitch) {
                const V c = from + dir * t;
                const V s1 = side * 0.15f;
                // The hoop spans y0 - 0.5 to y0 - 0.02 and 0.15 to each side, so it encloses the
                // longitudinal bars at 0.45 and 0.05 below y0 and 0.12 off the axis.
                const float top = y0 - 0.02f, bottom = y0 - 0.5f;
                addBar(gp.first.get(), RebarKind::Hoop, 0.004f,
                       {polyline({V(c.x, bottom, c.z) - s1, V(c.x, bottom, c.z) + s1, V(c.x, top, c.z) + s1,
                                  V(c.x, top, c.z) - s1, V(c.x, bottom, c.z) - s1})});
            }
            b.beams.push_back(m);
            b.neighbours.emplace_back(m, c0);
            b.neighbours.emplace_back(m, c1);
            return m;
        };
        std::vector<std::shared_ptr<BaseObject>> beamsX, beamsZ;  // by grid line
        // The loop nesting fixes the index: beamsX[k * baysX + i] here and beamsZ[i * baysZ + k]
        // below. The panel neighbours depend on both formulas.
        for (int k = 0; k <= spec.baysZ; ++k)
            for (int i = 0; i < spec.baysX; ++i)
                beamsX.push_back(beam(V(i * bay, y0, k * bay), V((i + 1) * bay, y0, k * bay), cols[i][k], cols[i + 1][k]));
        for (int i = 0; i <= spec.baysX; ++i)
            for (int k = 0; k < spec.baysZ; ++k)
                beamsZ.push_back(beam(V(i * bay, y0, k * bay), V(i * bay, y0, (k + 1) * bay), cols[i][k], cols[i][k + 1]));
        // One slab region per floor, one panel per bay; panels sit at the bay corner.
        auto region = makeObject<Member>(RebarConflictProcessor::kRegionFlag);
        b.regions.push_back(region);
        for (int i = 0; i < spec.baysX; ++i)
            for (int k = 0; k < spec.baysZ; ++k) {
                auto panel = makeObject<subPlate>();
                region->addChild(panel);
                // The outline, hole and bars of a panel are given relative to this corner, while
                // beam and column bars use building coordinates directly.
                panel->setPositionPlain(V(i * bay, y0, k * bay));
                SingleLine edge = polyline({V(0, 0, 0), V(bay, 0, 0), V(bay, 0, bay), V(0, 0, bay)});
                for (auto& v : edge.vertices)
                    v.edgeFlags = 0x100;
                panel->baseOutline.lines.push_back(edge);
                // On a 2 by 2 grid, floor 0 has a hole only in bay (0,0) and floor 1 only in bay
                // (1,1). The bars below are not cut at the hole.
                if ((i + k + f) % 3 == 0) {
                    SingleLine hole = polyline({V(2.0f, 0, 2.0f), V(2.7f, 0, 2.0f), V(2.7f, 0, 2.9f), V(2.0f, 0, 2.9f)});
                    hole.kind = 1;
                    panel->baseOutline.lines.push_back(hole);
                }
                auto gp = newGroup(*panel);
                groupOwners.push_back(gp);
                for (float t = 0.1f; t < bay; t += spec.slabBarPitch) {
                    // Scaled down to at most 0.0006 and applied with opposite signs to the two
                    // layers. Their axes are 0.01 - 2j apart, from 0.0088 to 0.0112, which stays
                    // above the 0.008 of two radii, so crossing bars just miss.
                    const float j = jitter(rng) * 0.05f;
                    addBar(gp.first.get(), RebarKind::Plain, 0.004f, {polyline({V(-0.15f, 0.02f + j, t), V(bay + 0.15f, 0.02f + j, t)})});
                    addBar(gp.first.get(), RebarKind::Plain, 0.004f, {polyline({V(t, 0.03f - j, -0.15f), V(t, 0.03f - j, bay + 0.15f)})});
                }
                b.panels.push_back(panel);
                // The four beams around the bay. With 2 by 2 bays, i = 1 and k = 0 pick beamsX 1
                // and 3 and beamsZ 2 and 4.
                b.neighbours.emplace_back(panel, beamsX[k * spec.baysX + i]);
                b.neighbours.emplace_back(panel, beamsX[(k + 1) * spec.baysX + i]);
                b.neighbours.emplace_back(panel, beamsZ[i * spec.baysZ + k]);
                b.neighbours.emplace_back(panel, beamsZ[(i + 1) * spec.baysZ + k]);
            }
    }
    // Make the bars, in building order or shuffled, then list them in building order.
    std::vector<size_t> order(plans.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (spec.allocationShuffle) {
        std::mt19937 shuffle(spec.allocationShuffle);
        std::shuffle(order.begin(), order.end(), shuffle);
    }
    std::mt19937 ballastRng(spec.allocationShuffle + 7);
    for (size_t i : order) {
        BarPlan& plan = plans[i];
        plan.bar = RebarBatch::createRebarData(plan.group, plan.kind);
        // With shuffle 0 the test stops early and no ballast is made. Otherwise about one bar in
        // three is followed by a block of 1 to 200 bytes, kept in the building so its memory is
        // not reused.
        if (spec.allocationShuffle && ballastRng() % 3 == 0)
            b.ballast.push_back(std::make_shared<std::vector<char>>(ballastRng() % 200 + 1));
    }
    // Runs in plan order whatever the allocation order was, which keeps the bar order within each
    // group the same.
    for (BarPlan& plan : plans) {
        plan.bar->assignRadius(plan.radius);
        setLines(*plan.bar, std::move(plan.lines));
        plan.group->addExistingRebar(plan.bar);
        ++b.itemCount;
        if (plan.plates) {
            for (bool atStart : {true, false}) {
                auto plate = makeAnchorPlate();
                plate->owner = plan.group;
                // Read from the bar because the plan's lines have been moved out; setLines must
                // therefore come first, and the line needs at least one vertex.
                const SingleLine& line = plan.bar->shape.lines.front();
                plate->position = atStart ? line.vertices.front().position() : line.vertices.back().position();
                plate->type = 0;
                plate->barRadius = plan.radius;
                plan.bar->editEndPlate(atStart) = plate;
                ++b.itemCount;
            }
        }
    }
    // The raw owner pointers are still valid here because the building's lists hold the members.
    for (auto& [g, owner] : groupOwners)
        owner->addChild(g);
    return b;
}

}  // namespace zel::clashtest
