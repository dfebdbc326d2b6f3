// The slab check's reading of a panel: its outline, settings in force, bottom bars, truss bars
// with their chords, truss lifting points and lifting rings, as plain values.
#include "lifting/liftverify_plate.h"

#include <algorithm>
#include <cmath>

#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "lifting/LiftCheckRules.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// A null group comes back with exists false and no offsets, whereas a group without bars has
// exists true and an empty list, so the two cases stay distinguishable.
PlateLiftInput::BarGroup gatherPlateBars(const RebarBatch* group)
{
    PlateLiftInput::BarGroup bars;
    if (!group)
        return bars;
    bars.exists = true;
    for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
        // The radius is taken while offsets is still empty, so this test must come before the
        // push_back below; later bars with another radius do not change it.
        if (bars.offsets.empty())
            bars.firstRadius = bar->radius;
        bars.offsets.push_back(bar->offset);
    }
    return bars;
}

// Looks only at the bar's first line: a bar whose first line is empty yields null even if a later
// line has vertices. The pointer refers into the bar's own shape, so it must be used before that
// shape changes.
const SingleLine::Vertex* firstPlateVertex(const RebarData* bar)
{
    if (!bar || bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
        return nullptr;
    return &bar->shape.lines.front().vertices.front();
}

}  // namespace

// Copies everything into plain values, so compute works without the panel. It is not a pure read,
// though: each truss has its geometry updated on the way.
PlateLiftInput liftverify_plate::gather(subPlate& panel)
{
    PlateLiftInput in;
    in.name = makeQualifiedName(panel, false);
    if (panel.outline && !panel.outline->lines.empty())
        for (const SingleLine::Vertex& v : panel.outline->lines.front().vertices)
            in.outline.emplace_back(v.x, v.y, v.z);
    in.volume = panel.getVolume();
    in.weightKg = panel.getWeight();
    // Without a setting in force the defaults of PlateLiftInput stay, for example a 0.06 m panel
    // under a 0.07 m topping.
    if (const std::shared_ptr<plateSetting> s = panel.effectivePlateSetting()) {
        in.panelThickness = s->panelThickness;
        in.toppingThickness = s->toppingThickness;
        in.cover = s->coverThickness;
        in.concreteGrade = s->concreteGradeIndex;
        in.barGrade = s->steelGradeIndex;
        in.barSpacingX = s->bottomBarSpacingX;
        in.barSpacingZ = s->bottomBarSpacingZ;
        in.trussLiftBarLength = s->stiffenerLength;
        in.trussLiftBarRadius = s->stiffenerRadius;
    }
    in.barsX = gatherPlateBars(panel.rxBars);
    in.barsZ = gatherPlateBars(panel.rzBars);

    // Truss bars, unnamed for the grade lookups: the standard chord and web grades.
    in.topChordGrade = lookupWalkingChordGradeA(nullptr);
    in.bottomChordGrade = lookupWalkingChordGradeB(nullptr);
    in.webGrade = lookupWalkingWebGrade(nullptr);
    if (panel.trusses) {
        in.hasTrussGroup = true;
        for (const std::shared_ptr<walkingReinforcement>& truss : panel.trusses->copyWalkingList()) {
            PlateLiftInput::Truss t;
            // The update precedes the chord read below, so that the shapes, radii and vertices
            // come from the refreshed geometry.
            truss->updateGeometry();
            const auto& chords = truss->getChordShape();
            t.reference = truss->getPosition();
            t.specName = truss->getSpecificationName();
            const std::string* name = t.specName.empty() ? nullptr : &t.specName;
            t.width = truss->customSize ? truss->customWidth
                                        : lookupWalkingWidth(truss->typeIndex, name, truss->steelPipe);
            // Slots 0, 1, 2 and 4 hold the top chord, the web bar and the two bottom chords; slot
            // 3 is not read.
            const RebarData* top = chords[0].get();
            const RebarData* web = chords[1].get();
            const RebarData* bottom = chords[2].get();
            const RebarData* bottom2 = chords[4].get();
            const SingleLine::Vertex* topV = firstPlateVertex(top);
            const SingleLine::Vertex* bottomV = firstPlateVertex(bottom);
            const SingleLine::Vertex* bottom2V = firstPlateVertex(bottom2);
            // The web bar only has to exist, since just its radius is used; the three chords also
            // need a first vertex.
            t.hasChords = topV && bottomV && bottom2V && web;
            if (t.hasChords) {
                t.topRadius = top->radius;
                t.webRadius = web->radius;
                t.bottomRadius = bottom->radius;
                t.topFirst = {topV->x, topV->y, topV->z};
                t.bottomFirst = {bottomV->x, bottomV->y, bottomV->z};
                t.secondBottomFirst = {bottom2V->x, bottom2V->y, bottom2V->z};
                for (const SingleLine& line : bottom->shape.lines)
                    for (const SingleLine::Vertex& v : line.vertices)
                        t.bottomVertexY.push_back(v.y);
            }
            // A truss with incomplete chords is still added, with hasChords false and zero radii,
            // so the list keeps the order and count of the group.
            in.trusses.push_back(std::move(t));
        }
    }

    std::vector<BaseObject*> points;
    panel.trussLines(points);
    for (BaseObject* point : points)
        in.trussLiftPoints.push_back(point->getPosition());
    // The panel's own capacities list its truss lifting points first, then its rings.
    const std::vector<float> capacities = panel.getLiftingCapacities();
    // The smaller count keeps the split inside the list. Four points and six capacities give four
    // point and two ring values; four points and three capacities give three and none. Both
    // optionals end up set, even when their list is empty.
    const size_t pointCount = std::min(points.size(), capacities.size());
    in.pointCapacities.emplace(capacities.begin(), capacities.begin() + std::ptrdiff_t(pointCount));
    in.ringCapacities.emplace(capacities.begin() + std::ptrdiff_t(pointCount), capacities.end());

    // The flag spans both groups, so the radius and extent come from the first ring of
    // liftingBars, or from liftPointBars if the former is null, removed or has no rings.
    bool firstRing = true;
    for (const RebarBatch* group : {panel.liftingBars, panel.liftPointBars}) {
        if (!group || group->isRemoved())
            continue;
        for (const std::shared_ptr<RebarData>& ring : group->copyRingRebarList()) {
            in.ringOffsets.push_back(ring->offset);
            if (!firstRing)
                continue;
            firstRing = false;
            in.firstRingRadius = ring->radius;
            // The box starts inverted, so the first vertex sets both corners whatever its sign.
            VORN::Vector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
            bool any = false;
            for (const SingleLine& line : ring->shape.lines)
                for (const SingleLine::Vertex& v : line.vertices) {
                    lo.makeFloor(VORN::Vector3(v.x, v.y, v.z));
                    hi.makeCeil(VORN::Vector3(v.x, v.y, v.z));
                    any = true;
                }
            // A ring with lines but no vertices gets extent 0, and one without lines keeps -1. A
            // box of 0.10 by 0.25 by 0.014 m gives 0.25.
            if (!ring->shape.lines.empty())
                in.firstRingExtent = any ? std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) : 0.0f;
        }
    }
    return in;
}

int32_t liftverify_plate::verify(subPlate* panel, int32_t* templateKey)
{
    // Set before the null test, so the caller's key is defined on every return path.
    if (templateKey)
        *templateKey = -1;
    if (!panel)
        return 0;
    return compute(gather(*panel), LiftCheckSettings::current(), templateKey);
}

}  // namespace zel
