// The panel's object operations: lifting capacities, weight and volume, the refresh that rebuilds
// its problem markers and warning colour, label visibility and the hand-over of a freshly laid-out
// panel to regeneration.
#include <algorithm>
#include <cmath>

#include "catalogue/RingRebarProperty.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/PlaneClassification.h"
#include "model/CheckMarks.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

using VORN::Vector3;

constexpr float kMarkerHalfSize = 0.05f;

// The object manager's values, or their defaults without a manager (tests, tools).
struct ManagerValues {
    float concreteDensity = 2500.0f;
    float lightSlabDensity = 1450.0f;
    float steelDensity = 7850.0f;
    float weightFactor = 1.0f;
    bool includeBarWeight = false;
    // Lifting capacity of one lifting point on a truss bar, kilograms.
    float trussLiftingCapacity = 600.0f;
};

// The manager is read anew on each call, so a changed density or factor takes effect with the next
// weight or capacity query.
ManagerValues managerValues()
{
    ManagerValues m;
    if (const ObjectManager* om = ObjectManager::getSingletonPtr()) {
        m.concreteDensity = om->concreteDensity;
        m.lightSlabDensity = om->lightSlabDensity;
        m.steelDensity = om->steelDensity;
        m.weightFactor = om->rebarWeightFactor;
        m.includeBarWeight = om->includeBarWeight != 0;
        // The capacity comes from the manager's liftLength, which is used here as a load in spite
        // of its name.
        m.trussLiftingCapacity = om->liftLength;
    }
    return m;
}

// The bars a marker step looks at: not removed, not hoops, with a shape.
std::vector<std::shared_ptr<RebarData>> listedBars(const RebarBatch* group)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group)
        return out;
    // The loop runs over a copy of the group's list, so moving the pointers out leaves the group
    // intact, and the returned pointers keep the bars alive while a marker step works on them.
    for (auto& bar : group->copyRebarList(false))
        if (bar && !bar->removed && uint32_t(bar->kindFlag) != uint32_t(RebarKind::Hoop) && !bar->shape.lines.empty())
            out.push_back(std::move(bar));
    return out;
}

// Flattens the line to Y = 0 for the plan overlap test; vectorOf keeps the height.
VORN::FastArray<Vector3> pointsOf(const SingleLine& line)
{
    VORN::FastArray<Vector3> out;
    for (const auto& v : line.vertices)
        out.push_back(Vector3(v.x, 0.0f, v.z));
    return out;
}

std::vector<Vector3> vectorOf(const SingleLine& line)
{
    std::vector<Vector3> out;
    for (const auto& v : line.vertices)
        out.emplace_back(v.x, v.y, v.z);
    return out;
}

// The tolerance applies to each axis separately, so the accepted region is a cube and not a
// sphere.
bool near2(const SingleLine::Vertex& a, const SingleLine::Vertex& b, float tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

}  // namespace

// ---- lifting, weight, volume ---------------------------------------------------------------------

void subPlate::trussLines(std::vector<BaseObject*>& out) const
{
    // Appends to out without clearing it. The entries are borrowed pointers, and their number is
    // what the capacity list and the stiffener weight use as the count of truss lifting points.
    if (!trusses)
        return;
    for (const auto& truss : trusses->copyWalkingList()) {
        std::vector<BaseObject*> linked;
        truss->collectLinkedObjects(linked);
        for (BaseObject* o : linked)
            if (o && !o->isRemoved())
                out.push_back(o);
    }
}

// Returns one entry per lifting point, those on trusses first and then the rings. Four truss
// points and two rings give six values, the first four equal to the truss capacity.
std::vector<float> subPlate::getLiftingCapacities()
{
    const ManagerValues m = managerValues();
    std::vector<BaseObject*> points;
    trussLines(points);
    std::vector<float> out(points.size(), m.trussLiftingCapacity);
    size_t rings = 0;
    for (const RebarBatch* group : {liftingBars, liftPointBars})
        if (group)
            rings += group->copyRingRebarList().size();
    if (rings > 0) {
        // The ring property is looked up only if there are rings. Without a matching property the
        // rings still get their entries, with capacity 0, so the length of the list remains the
        // number of points.
        const auto table = effectivePlateSetting()->findHandRingProperty();
        out.insert(out.end(), rings, table ? table->liftingCapacity() : 0.0f);
    }
    return out;
}

float subPlate::trussGroupWeight(const RebarBatch* group)
{
    if (!group)
        return 0.0f;
    float total = 0.0f;
    for (const auto& truss : group->copyWalkingList())
        total += truss->computeWeight(-1);
    return total;
}

float subPlate::liftPointStiffenerWeight() const
{
    const ManagerValues m = managerValues();
    const auto s = effectivePlateSetting();
    std::vector<BaseObject*> points;
    trussLines(points);
    const double r = s->stiffenerRadius;
    // Two round bars per lifting point, each of volume length times pi r squared. With 4 points,
    // length 0.28, radius 0.004, density 7850 and factor 1 this gives about 0.88 kg.
    return float(2.0 * double(points.size()) * double(s->stiffenerLength) * 3.14159265358979 * r * r *
                 double(m.steelDensity) * double(m.weightFactor));
}

float subPlate::getVolume() { return getVolume(false, false); }

float subPlate::getVolume(bool includeHoles, bool onlyLargeHoles)
{
    MultiLine outline;
    {
        // The outline is copied under the lock and measured afterwards, so the lock is not held
        // during the area calculation.
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        outline = activeOutline();
    }
    if (outline.lines.empty())
        return 0.0f;
    // The absolute value keeps the volume positive if the thickness is stored as negative.
    return outline.getArea(includeHoles, onlyLargeHoles) * std::fabs(thickness);
}

float subPlate::getWeight() { return getWeight(false, false); }

float subPlate::getWeight(bool includeHoles, bool onlyLargeHoles)
{
    return weightOfVolume(getVolume(includeHoles, onlyLargeHoles));
}

float subPlate::weightOfVolume(float volume) { return weightOfVolume(volume, trussGroupWeight(trusses)); }

// Takes the truss weight as an argument, so a caller can supply its own figure instead of having
// the present trusses weighed.
float subPlate::weightOfVolume(float volume, float trussWeight)
{
    const ManagerValues m = managerValues();
    const bool lightSlab = effectivePlateSetting()->slabType == 2;
    float weight = volume * (lightSlab ? m.lightSlabDensity : m.concreteDensity);
    weight += trussWeight;
    // The truss weight is added in every case, while the other bars count only if the manager asks
    // for it or the slab is a light one. The trusses are absent from the list below because they
    // are already in the sum.
    if (m.includeBarWeight || lightSlab) {
        for (const RebarBatch* group : {rxBars, rzBars, rxcBars, rzcBars, cxBars, czBars, regionBars,
                                        edgeStiffenerBars, liftingBars, liftPointBars, ccBars})
            if (group)
                weight += group->totalRebarWeight();
        weight += liftPointStiffenerWeight();
    }
    return weight;
}

// ---- regeneration hand-over --------------------------------------------------------------------------

void subPlate::regenerateOrDiscard()
{
    {
        // The guard ends before regenerate() is called. A std::mutex cannot be locked twice by one
        // thread, so keeping it would block any step that takes the same lock.
        std::lock_guard<std::mutex> guard(regenerateLock);
        uint8_t* b = steps.bytes();
        // The steps are addressed by byte position, so this list depends on the order of the
        // fields in the steps structure. Inserting or moving a field there changes which steps run
        // here.
        for (int i : {0, 1, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17})
            b[i] = 1;
    }
    needsRefresh = 1;
    regenerateRequested = 1;
    regenerate();
    // A light slab panel is kept whatever bars it has; the other types are discarded when either
    // bottom bar direction came out empty.
    if (effectivePlateSetting()->slabType == 2)
        return;
    const bool emptyX = !rxBars || rxBars->copyRebarList(true).empty();
    const bool emptyZ = !rzBars || rzBars->copyRebarList(true).empty();
    if (!emptyX && !emptyZ)
        return;
    // The shared pointer keeps the region alive until the panel has been taken out of it. A panel
    // without a region cannot be removed this way and stays.
    const auto plate = region();
    if (!plate)
        return;
    std::vector<Vector3> points;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        const MultiLine& outline = activeOutline();
        if (!outline.lines.empty())
            points = vectorOf(outline.lines[0]);
    }
    if (!points.empty()) {
        const VORN::Quaternion turn = getOrientation();
        const Vector3 at = getPosition();
        for (Vector3& p : points) {
            // Moves the panel's outer boundary from its own frame into the frame of its position,
            // then flattens it at the height of the thickness, since the marker will belong to the
            // region and not to the panel.
            p = turn * p + at;
            p.y = thickness;
        }
        // Kind 64 on the region records the area this panel leaves uncovered. refreshIfDirty of
        // the region's panels later reads these boxes back and shows them in its step 6.
        addCheckMarkBox(*plate, 64, points);
    }
    // Must stay the last statement: the region gives up the panel here, and no member should be
    // touched once it may have been released.
    plate->removeChild(this, true);
}

// ---- problem markers ----------------------------------------------------------------------------

std::vector<int32_t> subPlate::findSpacingViolations(std::vector<float> p, float spacing)
{
    // Only the inner gaps are judged (the first and last bar sit at the edge margins): a wrong
    // gap reports the bars on both its sides. Two or three bars have no inner gap.
    std::vector<int32_t> out;
    // Sorts its own copy, so the returned indices refer to ascending order. A caller that looks up
    // positions with them has to sort its list too.
    std::sort(p.begin(), p.end());
    const int32_t n = int32_t(p.size());
    // With positions 0.03, 0.2, 0.4, 0.65, 0.8 and spacing 0.2, only the gaps 0.2 to 0.4 and 0.4
    // to 0.65 are judged. The second is 0.25, so indices 2 and 3 are returned.
    for (int32_t k = 1; k + 2 < n; ++k)
        if (std::fabs((p[size_t(k + 1)] - p[size_t(k)]) - spacing) > 0.001f) {
            // When neighbouring gaps are both wrong, the bar between them was already added by the
            // previous round. The test keeps it from being listed twice, so the result stays
            // strictly ascending.
            if (out.empty() || out.back() != k)
                out.push_back(k);
            out.push_back(k + 1);
        }
    return out;
}

uint32_t subPlate::problemMask() const { return checkMarkKindsMask(*this); }

Colour3 subPlate::problemTint(uint32_t mask)
{
    // The groups are tested in order of precedence, so one colour stands for a mixed mask: kinds 4
    // and 8 together give the dark red of 4. Kind 1024 is cut off by the ten-bit mask and, like
    // 256 alone, ends at the blue of the last line.
    const uint32_t low = mask & 0x3FF;
    if (low & 0x74)
        return {0.5f, 0.0f, 0.0f};
    if (low & 0x283)
        return {1.0f, 0.0f, 0.51f};
    if (low & 0x8)
        return {1.0f, 0.51f, 0.0f};
    return {0.0f, 0.0f, 0.804f};
}

void subPlate::refreshIfDirty()
{
    if (!needsRefresh)
        return;
    // Cleared before the work starts, so a change that sets the flag again during the refresh
    // leads to another one instead of being lost.
    needsRefresh = 0;
    MultiLine outline;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        outline = activeOutline();
    }
    if (outline.lines.empty())
        return;
    const std::shared_ptr<Plate> plate = region();
    const auto s = effectivePlateSetting();
    const int32_t t = s->slabType;

    // 1. Openings overlapping each other (key 2).
    removeCheckMarkKind(*this, 2);
    {
        std::vector<VORN::FastArray<Vector3>> items;
        for (size_t i = 1; i < outline.lines.size(); ++i)
            items.push_back(pointsOf(outline.lines[i]));
        // Marking first and drawing afterwards gives each opening one box at most. If the first
        // overlaps the second and the second the third, three boxes appear, not four.
        std::vector<bool> marked(items.size(), false);
        const float tolerance = 0.0015f;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (classifyPolygonOverlapXZ(items[i], items[j], &tolerance) >= 1)
                    marked[i] = marked[j] = true;
        for (size_t i = 0; i < items.size(); ++i)
            if (marked[i]) {
                std::vector<Vector3> points(items[i].begin(), items[i].end());
                addCheckMarkBox(*this, 2, points);
            }
    }

    // 2. Boundary vertices on each other or on other edges (key 512).
    removeCheckMarkKind(*this, 512);
    {
        const auto& v = outline.lines[0].vertices;
        const size_t n = v.size();
        constexpr float kTol = 4e-5f;
        if (n >= 3)
            for (size_t i = 0; i < n; ++i) {
                const Vector3 at(v[i].x, v[i].y, v[i].z);
                bool repeated = false;
                // Only later vertices are compared, so the earlier one of a coinciding pair is
                // marked here and skips the edge test, while the later one goes on to it.
                for (size_t k = i + 1; k < n && !repeated; ++k)
                    repeated = near2(v[i], v[k], 0.002f);
                if (repeated) {
                    addCheckMarkCube(*this, 512, at, kMarkerHalfSize);
                    continue;
                }
                for (size_t e = 0; e < n; ++e) {
                    const size_t f = (e + 1) % n;
                    // A vertex lies on the two edges that start or end at it, so these are left
                    // out; otherwise every corner would be marked.
                    if (e == i || f == i)
                        continue;
                    const Vector3 p(v[e].x, v[e].y, v[e].z), q(v[f].x, v[f].y, v[f].z);
                    const Vector3 edge = q - p;
                    const float length = edge.length();
                    if (length < kTol)
                        continue;
                    bool hit = (at - p).length() <= kTol || (at - q).length() <= kTol;
                    if (!hit) {
                        const Vector3 toEnd = q - at;
                        const float distance = toEnd.length();
                        const Vector3 u = edge / length;
                        const Vector3 w = distance > 0.0f ? toEnd / distance : Vector3::ZERO;
                        // The signed distance in plan from the vertex to the line through the
                        // edge. For an edge from (0, 0) to (2, 0) and a vertex at (1, 0.00003) it
                        // is -0.00003, within the tolerance.
                        const float cross = (u.x * w.z - u.z * w.x) * distance;
                        // Being near the infinite line is not enough; the vertex must also lie
                        // between the ends. This is compared on the axis where the edge is longer,
                        // as the other extent can be close to zero.
                        const bool alongX = std::fabs(edge.x) >= std::fabs(edge.z);
                        const float lo = alongX ? std::min(p.x, q.x) : std::min(p.z, q.z);
                        const float hi = alongX ? std::max(p.x, q.x) : std::max(p.z, q.z);
                        const float c = alongX ? at.x : at.z;
                        hit = std::fabs(cross) <= kTol && c >= lo - kTol && c <= hi + kTol;
                    }
                    if (hit)
                        addCheckMarkCube(*this, 512, at, kMarkerHalfSize);
                }
            }
    }

    // 3. Redundant bend points (key 4).
    removeCheckMarkKind(*this, 4);
    // Light slabs get none of the bar checks, but marks of these kinds are still cleared so that
    // none remain from an earlier slab type.
    if (t == 2) {
        removeCheckMarkKind(*this, 8);
        removeCheckMarkKind(*this, 256);
    } else {
        for (RebarBatch* group :
             {rxBars, rzBars, rxcBars, rzcBars, cxBars, trusses, czBars, regionBars, edgeStiffenerBars})
            for (const auto& bar : listedBars(group)) {
                bool dropped = false;
                for (const SingleLine& line : bar->shape.lines) {
                    // A line with fewer than two vertices has no extent. One such line condemns
                    // the whole bar, but the removal waits until the loop over its lines has
                    // finished.
                    if (line.vertices.size() < 2) {
                        dropped = true;
                        continue;
                    }
                    const auto& pv = line.vertices;
                    for (size_t k = 1; k + 1 < pv.size(); ++k) {
                        Vector3 a(pv[k].x - pv[k - 1].x, pv[k].y - pv[k - 1].y, pv[k].z - pv[k - 1].z);
                        Vector3 b(pv[k + 1].x - pv[k].x, pv[k + 1].y - pv[k].y, pv[k + 1].z - pv[k].z);
                        // A segment of zero length has no direction to compare, so the bend test
                        // passes over it.
                        if (a.length() <= 0.0f || b.length() <= 0.0f)
                            continue;
                        a.normalise();
                        b.normalise();
                        // Two segments that continue within about 2.5 degrees make the vertex
                        // between them superfluous: (0,0,0), (1,0,0), (2,0,0.01) marks the middle
                        // one. A bar that folds back has a product near -1 and is not marked.
                        // Adding the offset brings the point into the panel's frame.
                        if (a.dotProduct(b) > 0.999f)
                            addCheckMarkCube(*this, 4, Vector3(pv[k].x, pv[k].y, pv[k].z) + bar->offset,
                                             kMarkerHalfSize);
                    }
                }
                if (dropped) {
                    bar->setRemoved(true, true);
                    regenerateRequested = 1;
                }
            }

        // Slab type 1 gets the bend check above but neither the end check nor the spacing check,
        // so only the old marks are cleared.
        if (t == 1) {
            removeCheckMarkKind(*this, 8);
            removeCheckMarkKind(*this, 256);
        } else {
            // 4. Bar ends on the boundary or too many inside it (key 8).
            removeCheckMarkKind(*this, 8);
            const bool crosses = crossesRegionSplitAxis();
            // The order matters below: the first group is always judged on how many ends stay
            // inside, the second only when both directions are meant to project.
            RebarBatch* first = crosses ? rxBars : rzBars;
            RebarBatch* second = crosses ? rzBars : rxBars;
            const SingleLine& boundary = outline.lines[0];
            struct Ends {
                // Points on the boundary are put in both lists, so insideOrOn contains all of
                // onBoundary.
                std::vector<Vector3> onBoundary, insideOrOn;
                bool mostlyProjecting = true;
            };
            const auto endsOf = [&](RebarBatch* group) {
                Ends e;
                const auto bars = listedBars(group);
                size_t startsIn = 0, endsIn = 0;
                for (const auto& bar : bars) {
                    // The base lines are preferred, and the shape lines serve only if there are
                    // none. The bar's two ends are the first vertex of the first line and the last
                    // vertex of the last.
                    const SingleLineList& lines = bar->baseLines.empty() ? bar->shape.lines : bar->baseLines;
                    if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
                        continue;
                    const auto& sv = lines.front().vertices.front();
                    const auto& ev = lines.back().vertices.back();
                    const Vector3 ends[2] = {Vector3(sv.x, sv.y, sv.z) + bar->offset,
                                             Vector3(ev.x, ev.y, ev.z) + bar->offset};
                    for (int k = 0; k < 2; ++k) {
                        // As used here, 0 means on the boundary, a positive value inside and a
                        // negative one outside.
                        const int where = pointInSingleLine2D(ends[k], boundary);
                        if (where == 0)
                            e.onBoundary.push_back(ends[k]);
                        if (where >= 0) {
                            e.insideOrOn.push_back(ends[k]);
                            (k == 0 ? startsIn : endsIn) += 1;
                        }
                    }
                }
                // Start and end points are counted apart, and each may have up to half of the bars
                // inside, rounded down. With five bars two are tolerated and a third makes the
                // group fail; a single bar must have both ends outside. An empty group passes.
                const size_t half = bars.size() / 2;
                e.mostlyProjecting = startsIn <= half && endsIn <= half;
                return e;
            };
            // All four groups are marked for ends lying exactly on the boundary. Only entries 0
            // and 1 can reach the second loop, so cxBars and czBars are never judged on
            // projection.
            const Ends ends[4] = {endsOf(first), endsOf(second), endsOf(cxBars), endsOf(czBars)};
            for (const Ends& e : ends)
                for (const Vector3& p : e.onBoundary)
                    addCheckMarkCube(*this, 8, p, kMarkerHalfSize);
            bool both = s->bottomBarExtendType == 1;
            // A region whose two extents agree within 0.0001 has no shorter direction to single
            // out, so both bottom bar groups are checked.
            if (!both && plate && plate->splitData)
                both = std::fabs(plate->splitData->extentX - plate->splitData->extentZ) <= 1e-4f;
            for (int k = 0; k < (both ? 2 : 1); ++k)
                if (!ends[k].mostlyProjecting)
                    for (const Vector3& p : ends[k].insideOrOn)
                        addCheckMarkCube(*this, 8, p, kMarkerHalfSize);

            // 5. Bottom bars off the set spacing (key 256).
            removeCheckMarkKind(*this, 256);
            float spacingX = s->bottomBarSpacingX, spacingZ = s->bottomBarSpacingZ;
            const Vector3 worldX = getOrientation() * Vector3::UNIT_X;
            // The set spacings follow the world axes while the bars are measured in the panel's
            // frame. If the panel's X axis lies closer to world Z, the two values trade places.
            if (std::fabs(worldX.z) > std::fabs(worldX.x))
                std::swap(spacingX, spacingZ);
            std::vector<float> zs, xs;
            for (const auto& bar : listedBars(rxBars))
                zs.push_back(bar->offset.z);
            // Where bars are left out under trusses, the truss positions stand in for them.
            // Otherwise each omitted bar would leave a double gap, 0.4 at a spacing of 0.2, and
            // mark its neighbours.
            if (s->removeBottomBarsUnderTruss && trusses)
                for (const auto& truss : trusses->copyWalkingList())
                    if (!truss->alongZ)
                        zs.push_back(truss->position.z);
            for (const auto& bar : listedBars(rzBars))
                xs.push_back(bar->offset.x);
            // The indices returned by findSpacingViolations are used on these lists directly, so
            // they must be in the same ascending order.
            std::sort(zs.begin(), zs.end());
            std::sort(xs.begin(), xs.end());
            for (int32_t i : findSpacingViolations(zs, spacingX))
                addCheckMarkCube(*this, 256, Vector3(0.0f, 0.03f, zs[size_t(i)]), kMarkerHalfSize);
            for (int32_t i : findSpacingViolations(xs, spacingZ))
                addCheckMarkCube(*this, 256, Vector3(xs[size_t(i)], 0.03f, 0.0f), kMarkerHalfSize);
        }
    }

    // 6. Leftover areas of the region over this panel (key 64).
    removeCheckMarkKind(*this, 64);
    if (plate) {
        std::vector<VORN::Aabb> boxes;
        {
            // The boxes are copied under the region's childLock, and the markers are then added
            // without holding it.
            std::lock_guard<VORN::LightweightMutex> guard(plate->childLock);
            auto it = plate->checkMarks.find(64);
            if (it != plate->checkMarks.end())
                boxes = it->second;
        }
        const VORN::Quaternion inverse = getOrientation().Inverse();
        const Vector3 at = getPosition();
        for (const VORN::Aabb& box : boxes) {
            const Vector3 lo = box.getMinimum(), hi = box.getMaximum();
            std::vector<Vector3> corners = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
            for (Vector3& c : corners)
                c = inverse * (c - at);
            addCheckMarkBox(*this, 64, corners);
        }
    }

    // 7. A light slab panel of non-standard width wider than 0.301 (key 1024).
    removeCheckMarkKind(*this, 1024);
    if (t == 2 && isNonStandardWidth()) {
        Vector3 high, low;
        outline.getBounds(high, low);
        // The extra millimetre lets a panel of exactly 0.3 pass in spite of rounding.
        if (high.x - low.x > 0.301f) {
            Vector3 position, scale;
            VORN::Quaternion turn;
            worldTransform(position, turn, scale);
            std::vector<Vector3> points = vectorOf(outline.lines[0]);
            for (Vector3& p : points)
                p = turn * (p * scale) + position;
            addCheckMarkBox(*this, 1024, points);
        }
    }

    // 8. Warning mark and tint.
    const uint32_t mask = problemMask();
    // Works on a snapshot of the label's elements, and a panel without a label simply has none.
    // The mark is switched only when at least six elements exist, so a shorter list is left alone.
    const auto elements = labelBatch ? labelBatch->snapshot() : std::vector<std::shared_ptr<TextElement>>{};
    if (mask != 0) {
        if (elements.size() >= 6 && elements[2])
            elements[2]->setVisible(true);
        // The mask is taken after all the steps, so it covers the marks just placed as well as
        // other kinds still on the panel. The colour is set before the flag that turns it on.
        setSecondCustomColour(problemTint(mask));
        addColourFlags(0x1, true);
    } else {
        removeColourFlags(0x1, true);
        if (elements.size() >= 6 && elements[2])
            elements[2]->setVisible(false);
    }

    // 9. The marker display follows this panel's markers (a scene object: application thread).
    if (checkMarkTarget() == this && onApplicationThread())
        showCheckMarks(this, checkMarkKind());
}

uint32_t subPlate::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t mask = SimpleMesh::updateVisibilityMask(viewMask, recurse);
    if (labelBatch && labelBatch->visible) {
        // Clamping to 1..32 keeps the shift between 0 and 31, valid for 32 bits. Layer 3 gives the
        // flag 4; a panel hidden in this view gives 0.
        const int32_t layer = std::clamp(labelBatch->layerIndex, 1, 32);
        const uint32_t flags = (mask & viewMask) != 0 ? (1u << (layer - 1)) : 0u;
        constexpr uint32_t kReserved = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
        for (DynamicRenderable* r :
             {labelBatch->textRenderable(), labelBatch->frameRenderable(), labelBatch->cursorRenderable()})
            if (r)
                r->setVisibilityFlags((r->getVisibilityFlags() & ~kReserved) | (flags & kReserved));
    }
    return mask;
}

}  // namespace zel
