// Lifting of a slab panel: hand rings cast into the panel in a grid, lifting points on the nodes
// of its truss bars near fixed fractions of its length, extra rings on the longest truss bar of a
// four-truss panel, and the ring summary the schedules read.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "catalogue/RingRebarProperty.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"
#include "geometry/PlaneClassification.h"
#include "model/UndoBase.h"
#include "stair/LiftRing.h"

namespace zel {

using VORN::Vector3;

namespace {

// The two layout methods run when their dirty flag in steps is set, drop their earlier result and
// start again from the outline and the effective setting. Choosing places is kept apart from
// making objects: bounds become LiftWindows, these go into a LiftRule, and chooseLiftNodes picks
// among a truss's chord nodes sorted by X. The same choice serves lifting points on a truss and,
// as bare X values, rings between trusses. For placing by hand, a show method fills a marker list,
// an add method turns the marker under a point into a real object after recording undo, and a
// clear method retires the markers; liftRingLists[0] is for points, [1] for rings.
constexpr uint32_t kLiftPointType = 0x80;

// Bounds of the outer loop and the lifting windows along X derived from them.
struct LiftWindows {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    float length = 0, width = 0, mid = 0;
    // These stay zero until setWindows has run; outerBounds fills the fields above them.
    float firstLow = 0, firstHigh = 0, lastLow = 0, lastHigh = 0;
    bool three = false;
};

bool outerBounds(const MultiLine& outline, LiftWindows& w)
{
    if (outline.lines.empty() || outline.lines.front().vertices.empty())
        return false;
    // The maximum comes first in getBounds. Only the outer loop is measured, so openings have no
    // influence.
    Vector3 max, min;
    outline.lines.front().getBounds(max, min);
    w.minX = min.x, w.maxX = max.x, w.minZ = min.z, w.maxZ = max.z;
    w.length = max.x - min.x;
    w.width = max.z - min.z;
    w.mid = (min.x + max.x) / 2;
    return true;
}

// Panels long (or long and wide) enough to be lifted at three places.
bool sizeRule(const LiftWindows& w)
{
    // The limits lie half a millimetre off 3.9, 4.5 and 2.0, so rounding noise does not decide. A
    // panel 4.2 long qualifies at width 2.4 but not at 1.8, one of exactly 4.5 still depends on
    // its width, and one of 4.6 qualifies at any width.
    return (w.length > 3.8995f && w.length < 4.5005f && w.width > 1.9995f) || w.length >= 4.5005f;
}

bool autoRule(const plateSetting& s, const LiftWindows& w)
{
    // A panel up to half a millimetre short of the limit counts as reaching it.
    return s.autoLiftPoints && w.length + 0.0005f >= s.liftPointMaxLength;
}

// Two windows, [minX + 0.2 L, minX + 0.25 L + 0.2) and (maxX - 0.25 L - 0.2, maxX - 0.2 L]; with
// three points both windows move towards their panel end by 0.05 L and a middle one is added.
void setWindows(LiftWindows& w, bool three)
{
    // For a panel from X 0 to 4 the windows are 0.8 to 1.2 and 2.8 to 3.2; with three points they
    // become 0.6 to 1.0 and 3.0 to 3.4.
    const float L = w.length, shift = three ? 0.05f * L : 0.0f;
    w.three = three;
    w.firstLow = w.minX + 0.2f * L - shift;
    w.firstHigh = w.minX + 0.25f * L + 0.2f - shift;
    w.lastLow = w.maxX - 0.25f * L - 0.2f + shift;
    w.lastHigh = w.maxX - 0.2f * L + shift;
}

// What decides where the lifting points of one truss go.
struct LiftRule {
    // 0 chooses by the windows, 1 by end points and count; with another value chooseLiftNodes
    // returns nothing.
    int32_t slabType = 0;
    LiftWindows windows;
    // Slab type 1: the end points, the count and the node search window.
    float firstPoint = 0, lastPoint = 0, wave = 0.2f;
    int32_t count = 2;
};

// The length sets both the number of points and their distance from the ends: 4.5 gives three
// points starting 0.6 from each end, 6.0 gives four starting 0.8 from it.
LiftRule pipeRule(const LiftWindows& w, float wave)
{
    LiftRule rule;
    rule.slabType = 1;
    rule.windows = w;
    rule.wave = wave;
    float end = 0.6f;
    const float L = w.length;
    if (L <= 3.9f)
        rule.count = 2;
    else if (L <= 4.8f)
        rule.count = 3;
    else if (L <= 5.4f)
        rule.count = 4;
    else if (L <= 7.2f)
        rule.count = 4, end = 0.8f;
    else
        rule.count = 5;
    rule.firstPoint = w.minX + end;
    rule.lastPoint = w.maxX - end;
    return rule;
}

// The truss bar's nodes that lie on its chord, sorted by X.
std::vector<Vector3> chordNodes(walkingReinforcement& truss)
{
    // The contact points are read from the truss geometry, so that has to be brought up to date
    // first.
    truss.updateGeometry();
    std::vector<Vector3> nodes;
    for (const Vector3& node : truss.topContactPoints)
        if (truss.isNodeOnChord(node))
            nodes.push_back(node);
    // firstFrom and lastUpTo stop at the first match and depend on this ascending order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
    return nodes;
}

// First node with X >= from, when its X lies below `below`.
const Vector3* firstFrom(const std::vector<Vector3>& nodes, float from, float below)
{
    // The order makes one test enough: if the first node at or after the start lies beyond the
    // window, so do the rest. Nodes 0.7, 0.95 and 1.3 with the window 0.8 to 1.2 give 0.95;
    // without 0.95 the result is null. The pointer leads into the vector, which must outlive it.
    for (const Vector3& n : nodes)
        if (n.x >= from)
            return n.x < below ? &n : nullptr;
    return nullptr;
}

// Last node with X <= upTo, when its X lies above `above`.
const Vector3* lastUpTo(const std::vector<Vector3>& nodes, float upTo, float above)
{
    // The mirror image of firstFrom, with the upper bound included and the lower one not: nodes
    // 2.9, 3.1 and 3.3 in the window 2.8 to 3.2 give 3.1.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->x <= upTo)
            return it->x > above ? &*it : nullptr;
    return nullptr;
}

// The nodes of one truss chosen for lifting, in the order the points are made.
std::vector<Vector3> chooseLiftNodes(const LiftRule& rule, const std::vector<Vector3>& nodes)
{
    std::vector<Vector3> out;
    const LiftWindows& w = rule.windows;
    if (rule.slabType == 0) {
        if (const Vector3* n = firstFrom(nodes, w.firstLow, w.firstHigh))
            out.push_back(*n);
        if (const Vector3* n = lastUpTo(nodes, w.lastHigh, w.lastLow))
            out.push_back(*n);
        // This takes the leftmost node within about 0.1 of the centre, not the nearest one.
        if (w.three)
            if (const Vector3* n = firstFrom(nodes, w.mid - 0.1005f, w.mid + 0.1005f))
                out.push_back(*n);
    } else if (rule.slabType == 1) {
        const float wave = rule.wave, half = wave / 2;
        // Each end point is searched one wave length inwards, plus half a millimetre against
        // rounding. A missing end node is left out and also rules out the inner points for counts
        // 4 and 5.
        const Vector3* start = firstFrom(nodes, rule.firstPoint, rule.firstPoint + wave + 0.0005f);
        const Vector3* end = lastUpTo(nodes, rule.lastPoint, rule.lastPoint - wave - 0.0005f);
        if (start)
            out.push_back(*start);
        if (end)
            out.push_back(*end);
        if (rule.count == 3 || rule.count == 5)
            if (const Vector3* n = firstFrom(nodes, w.mid - half - 0.0005f, w.mid + half + 0.0005f))
                out.push_back(*n);
        // The spacing is measured between the end nodes really found. With four points and ends at
        // 0.8 and 5.2, t is about 1.467, so nodes are sought around 2.267 and 3.733. With five, t
        // is a quarter of the distance and the centre point comes from the step above.
        if ((rule.count == 4 || rule.count == 5) && start && end) {
            const float t = std::fabs(end->x - start->x) / (rule.count == 4 ? 3.0f : 4.0f);
            if (const Vector3* n = firstFrom(nodes, start->x + t - half - 0.0005f, start->x + t + half + 0.0005f))
                out.push_back(*n);
            if (const Vector3* n = lastUpTo(nodes, end->x - t + half + 0.0005f, end->x - t - half - 0.0005f))
                out.push_back(*n);
        }
    }
    return out;
}

// Lifting points on the chosen nodes of one truss: children of the panel, linked to the truss.
void placeLiftPoints(subPlate& panel, const LiftRule& rule, walkingReinforcement& truss)
{
    for (const Vector3& node : chooseLiftNodes(rule, chordNodes(truss))) {
        auto lift = makeObjectByType(kLiftPointType);
        if (!lift)
            continue;
        panel.addChild(lift);
        lift->setPosition(node, false, false);
        // The next layout finds its old points through this link, so being a child of the panel is
        // not enough.
        truss.addLink(lift);
    }
}

// Just X is kept, because the callers set the rings between two trusses and work out Z themselves.
void collectLiftNodes(const LiftRule& rule, walkingReinforcement& truss, std::vector<float>& out)
{
    for (const Vector3& node : chooseLiftNodes(rule, chordNodes(truss)))
        out.push_back(node.x);
}

// Index of the first truss bar that runs along Z (the count of the leading trusses along X).
size_t leadingTrussCount(const std::vector<std::shared_ptr<walkingReinforcement>>& list)
{
    size_t i = 0;
    while (i < list.size() && !list[i]->alongZ)
        ++i;
    return i;
}

std::shared_ptr<RebarData_Ring> addRing(RebarBatch& group, const Vector3& offset, const std::string& name)
{
    auto ring = std::dynamic_pointer_cast<RebarData_Ring>(group.addRebar(RebarKind::Ring));
    if (!ring)
        return nullptr;
    ring->assignOffset(offset);
    ring->setRingName(name);
    // Offset and name have changed, so the ring is marked for rebuilding and its owner is told.
    ring->rebuildPending = true;
    ring->markOwnerDirty();
    return ring;
}

// The grid is 5 mm: 1.234 goes down to 1.230, or up to 1.235 with ceilToGrid. Callers shift the
// value by 0.0005 first, so that one a hair off a grid line is not moved a whole step.
float floorToGrid(float v) { return std::floor(v / 0.005f) * 0.005f; }
float ceilToGrid(float v) { return std::ceil(v / 0.005f) * 0.005f; }

}  // namespace

Vector3 subPlate::snapRingPosition(float ringWidth, const Vector3& position) const
{
    const float Z = position.z;
    float z = floorToGrid(Z + 0.0005f);
    if (trusses) {
        Vector3 max, min;
        activeOutline().getBounds(max, min);
        const float middle = (max.z + min.z) / 2;
        const float t = 2 * ringWidth;
        for (const auto& truss : trusses->copyWalkingList()) {
            // A truss without a drawn first chord has no band and is passed over.
            const auto& chords = truss->getChordShape();
            if (!chords[0] || chords[0]->shape.lines.empty())
                continue;
            const float p = truss->getPosition().z;
            const float lo = ceilToGrid(p - 0.04f - t - 0.0005f);
            const float hi = floorToGrid(p + 0.04f + t + 0.0005f);
            // The test is strict, so a ring already on the edge of the band stays where it is.
            if (!(lo < z && z < hi))
                continue;
            // Distances are taken from the position before rounding. On a tie the ring moves away
            // from the panel's middle, to the upper edge when it lies at or beyond it.
            const float toLo = std::fabs(Z - lo), toHi = std::fabs(Z - hi);
            if (toLo < toHi)
                z = lo;
            else if (toHi < toLo)
                z = hi;
            else
                z = middle <= Z ? hi : lo;
            // The first truss whose band holds the ring decides, so a ring is moved once at most.
            break;
        }
    }
    return Vector3(position.x, position.y, z);
}

// Lays either hand rings or lifting points in one run, never both: createHandRings is tested first
// and its branch returns before the truss rules.
void subPlate::layoutLiftingBars()
{
    traceStep(*this, "layoutLiftingBars");
    if (!steps.liftingBarsDirty)
        return;
    steps.liftingBarsDirty = 0;
    const StepListPool lists;
    // Without a truss group this is an empty list, so the loops below need no test of their own.
    const std::vector<std::shared_ptr<walkingReinforcement>> trussList =
        trusses ? trusses->copyWalkingList() : std::vector<std::shared_ptr<walkingReinforcement>>{};
    // The lifting points of the last layout go (kept, removed, for undo).
    for (const auto& truss : trussList) {
        std::vector<BaseObject*> linked;
        truss->collectLinkedObjects(linked);
        for (BaseObject* object : linked)
            if (object->getTypeFlag() == kLiftPointType)
                object->setRemoved(true, false, false);
    }
    if (liftingBars)
        liftingBars->clear();
    LiftWindows w;
    // Tested after the old points and rings are gone, so a removed panel or one without an outline
    // ends up with neither.
    if (isRemoved() || !outerBounds(activeOutline(), w))
        return;
    const auto setting = effectivePlateSetting();
    const plateSetting& S = *setting;

    if (S.createHandRings) {
        ensureBarGroup(liftingBars);
        if (!liftingBars)
            return;
        // Lines are spread across the width and rows along the length. The automatic layout has
        // two lines a quarter of the width from the sides, and a third row for panels that meet
        // sizeRule.
        int32_t lines = 2, rows = sizeRule(w) ? 3 : 2;
        float top = 0.25f * w.width, bottom = 0.25f * w.width;
        if (!S.autoHandRings) {
            lines = S.handRingLineCount;
            rows = S.handRingRowCount;
            top = w.width * S.handRingTopMargin;
            bottom = w.width * S.handRingBottomMargin;
        }
        // End margins are rounded down and side margins up: 20 percent of 3.33 is 0.666 and
        // becomes 0.665, while a quarter of 2.33 is 0.5825 and becomes 0.585.
        const float left = floorToGrid(float(S.handRingLeftMarginPercent) * w.length * 0.01f + 0.0005f);
        const float right = floorToGrid(float(S.handRingRightMarginPercent) * w.length * 0.01f + 0.0005f);
        top = ceilToGrid(top - 0.0005f);
        bottom = ceilToGrid(bottom - 0.0005f);
        // A grid needs two lines and two rows; fewer lay no rings (no division by zero).
        if (lines >= 2 && rows >= 2) {
            // There is one gap fewer than there are lines or rows: a length of 5 with margins of 1
            // and three rows gives steps of 1.5.
            const float across = (w.width - top - bottom) / float(lines - 1);
            const float along = (w.length - left - right) / float(rows - 1);
            const auto record = S.findHandRingProperty();
            // With no ring record the rings are still laid, with an empty name and width 0, so
            // snapRingPosition keeps just its fixed 0.04 from a truss.
            const std::string name = record ? record->name : std::string();
            const float ringWidth = record ? record->widthL1 : 0.0f;
            for (int32_t row = 0; row < rows; ++row) {
                const float x = w.minX + left + along * float(row);
                for (int32_t line = 0; line < lines; ++line) {
                    const float z = w.minZ + top + across * float(line);
                    addRing(*liftingBars, snapRingPosition(ringWidth, Vector3(x, 0, z)), name);
                }
            }
            const VORN::Quaternion turn =
                S.handRingsAlongLength ? VORN::Quaternion::IDENTITY
                                       : VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y);
            // The group was emptied above, so this pass turns the new rings and nothing older.
            for (const auto& bar : liftingBars->copyRingRebarList())
                if (auto* ring = dynamic_cast<RebarData_Ring*>(bar.get())) {
                    ring->ringOrientation = turn;
                    ring->rebuildPending = true;
                    ring->markOwnerDirty();
                }
        }
        // Raised even when the grid was too small for rings, because the earlier ones were cleared
        // all the same.
        steps.barHeightsDirty = 1;
        return;
    }
    if (S.noLiftPoints) {
        // Here the links themselves are taken off the trusses, while the ordinary layout just
        // marks the linked points as removed.
        for (const auto& truss : trussList)
            truss->detachLinks();
        return;
    }
    if (S.slabType == 2)
        return;
    LiftRule rule;
    if (S.slabType == 1) {
        // Slab type 1 reads nothing but mid from the windows; its number of points comes from
        // pipeRule.
        setWindows(w, false);
        rule = pipeRule(w, S.pipeTrussWaveLength);
    } else {
        // autoRule alone decides on a third point here; sizeRule is not asked, unlike for the
        // extra rings.
        setWindows(w, autoRule(S, w));
        rule.slabType = S.slabType;
        rule.windows = w;
    }
    // c = one past the last truss along X (all trusses when every one runs along Z).
    size_t c = trussList.size();
    // Searching from the back gives a different count from leadingTrussCount: for trusses along X,
    // X, Z, X this yields 4 and the other 2.
    for (size_t i = trussList.size(); i-- > 0;)
        if (!trussList[i]->alongZ) {
            c = i + 1;
            break;
        }
    std::vector<size_t> chosen;
    // With six trusses the points go on 0 and 5, or on 1 and 4 when the second ones are wanted;
    // with seven and midTrussLift 3, truss 3 is added. Below four the outermost are used whatever
    // liftOnSecond says, since with three trusses 1 and c - 2 would be the same one.
    if (c >= 4) {
        const bool second = S.liftOnSecond == 1;
        chosen.push_back(second ? 1 : 0);
        chosen.push_back(second ? c - 2 : c - 1);
        if (c >= 5 && c % 2 == 1 && S.midTrussLift == 3)
            chosen.push_back(c / 2);
    } else if (c >= 1) {
        chosen.push_back(0);
        if (c >= 2)
            chosen.push_back(c - 1);
    }
    for (const size_t i : chosen)
        placeLiftPoints(*this, rule, *trussList[i]);
}

void subPlate::layoutLiftPointBars()
{
    traceStep(*this, "layoutLiftPointBars");
    if (!steps.liftPointBarsDirty)
        return;
    steps.liftPointBarsDirty = 0;
    const StepListPool lists;
    if (liftPointBars)
        liftPointBars->clear();
    if (!trusses)
        return;
    const auto setting = effectivePlateSetting();
    const plateSetting& S = *setting;
    const auto trussList = trusses->copyWalkingList();
    // A count of 4 also guarantees that the indexes 0 to 3 used below exist and run along X.
    if (leadingTrussCount(trussList) != 4 || !S.extraRing)
        return;
    LiftWindows w;
    if (!outerBounds(activeOutline(), w))
        return;
    // Either rule is enough here for three places.
    setWindows(w, sizeRule(w) || autoRule(S, w));
    // The reference truss: the longest of the four (the first of equal ones).
    size_t reference = 0;
    float longest = -1.0f;
    for (size_t i = 0; i < 4; ++i) {
        trussList[i]->updateGeometry();
        const float length = trussList[i]->computeLength(-1);
        if (length > longest)
            longest = length, reference = i;
    }
    // The rings go midway between the two inner trusses: with these at 0.9 and 1.5, Z is 1.2.
    const float z = (trussList[1]->getPosition().z + trussList[2]->getPosition().z) / 2;
    LiftRule rule;
    rule.slabType = 0;
    rule.windows = w;
    std::vector<float> xs;
    collectLiftNodes(rule, *trussList[reference], xs);
    const auto record = S.findHandRingProperty();
    const std::string name = record ? record->name : std::string();
    for (const float x : xs) {
        // Asked for inside the loop, so no group is created when the reference truss offers no
        // node.
        ensureBarGroup(liftPointBars);
        if (!liftPointBars)
            break;
        addRing(*liftPointBars, Vector3(x, 0, z), name);
        steps.dimensionsDirty = 1;
        needsRefresh = 1;
    }
    steps.barHeightsDirty = 1;
}

HandRingBarSummary subPlate::liftingRingSummary() const
{
    std::vector<std::shared_ptr<RebarData>> rings;
    for (const RebarBatch* group : {liftingBars, liftPointBars}) {
        // Both bits of 0x101 must be set; a group with just one of them is left out of the
        // summary.
        if (!group || (group->displayFlags & 0x101u) != 0x101u)
            continue;
        for (auto& ring : group->copyRingRebarList())
            rings.push_back(std::move(ring));
    }
    if (rings.empty())
        return {};
    // The first ring stands for all of them: its record supplies the diameter and length for the
    // whole count.
    const auto* first = dynamic_cast<const RebarData_Ring*>(rings.front().get());
    const auto record = first ? getRingRebarProperty(first->ringName) : nullptr;
    if (!record || record->lengthL2 == 0)
        return {};
    // Each ring counts twice, so four rings are reported as 8, with the diameter taken as twice
    // the radius.
    return {int32_t(2 * rings.size()), 2 * record->rebarRadius, record->lengthL2};
}

// ---- lifting rings and points placed by hand -------------------------------------------------------

namespace {

// The marker's outline moved to its position, closed, every vertex with the arc value 0.4.
MultiLine candidateFootprint(const Shape3D& preview)
{
    MultiLine footprint;
    if (!preview.outline || preview.outline->lines.empty())
        return footprint;
    const Vector3 at = preview.MultiThreadSceneNodePack::getPosition();
    for (const auto& v : preview.outline->lines.front().vertices)
        footprint.addPoint(v.position() + at, 0.4f);
    footprint.closeCurrentLine(true);
    return footprint;
}

bool hasFootprint(const Shape3D& preview)
{
    return preview.outline && !preview.outline->lines.empty() && !preview.outline->lines.front().vertices.empty();
}

void clearCandidates(std::vector<subPlate::LiftCandidate>& list)
{
    // Emptying the list alone would leave the markers among the panel's children, so they are
    // marked removed first.
    for (auto& candidate : list)
        if (candidate.preview)
            candidate.preview->setRemoved(true, false, false);
    list.clear();
}

std::shared_ptr<Shape3D> makeCandidateMarker(subPlate& panel, uint32_t type, const Vector3& position)
{
    // Ring markers are not made by type flag (they are not saved).
    std::shared_ptr<Shape3D> marker = type == LiftRing::kTypeFlag
                                          ? std::static_pointer_cast<Shape3D>(makeObject<LiftRing>())
                                          : std::dynamic_pointer_cast<Shape3D>(makeObjectByType(type));
    if (!marker)
        return nullptr;
    panel.addChild(marker);
    marker->setPosition(position, false, false);
    // candidateFootprint does not apply this scale: it adds the position to the plain outline
    // vertices.
    marker->setScaleIfChanged(Vector3(0.5f, 1, 0.5f));
    return marker;
}

}  // namespace

// The strong pointers end with the loop, so the returned raw pointers are good only while
// something else keeps the objects alive.
std::vector<BaseObject*> subPlate::liveLinkedObjects() const
{
    std::vector<BaseObject*> out;
    std::lock_guard<VORN::LightweightMutex> guard(childLock);
    for (const auto& link : linkedObjects)
        if (auto object = link.lock(); object && !object->isRemoved())
            out.push_back(object.get());
    return out;
}

std::vector<BaseObject*> subPlate::trussLiftPoints() const
{
    std::vector<BaseObject*> out;
    const auto s = effectivePlateSetting();
    // Lifting points are listed unless they are switched off and no hand rings are asked for in
    // their place.
    if (s->noLiftPoints && !s->createHandRings)
        return out;
    trussLines(out);
    return out;
}

// Sets markers in each gap between neighbouring leading trusses, at the X values of the longest
// one: four trusses and three values give nine markers.
void subPlate::showRingCandidates()
{
    if (!trusses)
        return;
    const auto list = trusses->copyWalkingList();
    const size_t lead = leadingTrussCount(list);
    if (lead < 2)
        return;
    const auto setting = effectivePlateSetting();
    LiftWindows w;
    if (!outerBounds(baseOutline, w))
        return;
    setWindows(w, sizeRule(w) || autoRule(*setting, w));
    size_t reference = 0;
    float longest = -1.0f;
    for (size_t i = 0; i < lead; ++i) {
        list[i]->updateGeometry();
        const float length = list[i]->computeLength(-1);
        if (length > longest)
            longest = length, reference = i;
    }
    LiftRule rule;
    // The rule's slab type stays 0, so the window choice applies to panels of each type.
    rule.windows = w;
    std::vector<float> xs;
    collectLiftNodes(rule, *list[reference], xs);
    for (size_t i = 0; i + 1 < lead; ++i) {
        walkingReinforcement& truss = *list[i];
        const float z = (truss.getPosition().z + list[i + 1]->getPosition().z) / 2;
        const std::string* spec = truss.specName.empty() ? nullptr : &truss.specName;
        const float top = lookupWalkingHeight(truss.typeIndex, spec, truss.steelPipe) -
                          lookupWalkingChordDiameterA(truss.typeIndex, spec, truss.steelPipe);
        float y = top;
        bool first = true;
        for (const auto& chord : truss.getChordShape())
            if (chord) {
                // The marker goes to the highest chord. The first chord sets the value outright,
                // because with negative offsets a maximum against the start value would give a
                // place above all chords. With no chord, y stays at top.
                y = first ? top + chord->offset.y : std::max(y, top + chord->offset.y);
                first = false;
            }
        for (const float x : xs)
            if (auto marker = makeCandidateMarker(*this, LiftRing::kTypeFlag, Vector3(x, y, z)))
                liftRingLists[1].push_back({std::make_shared<bool>(false), marker});
    }
}

void subPlate::clearRingCandidates()
{
    clearCandidates(liftRingLists[1]);
}

void subPlate::showLiftPointCandidates()
{
    if (!trusses)
        return;
    // Starting with the points already in place keeps their nodes from getting a marker. The
    // comparison is exact, so it depends on points standing on the very coordinates of their
    // nodes.
    std::vector<Vector3> taken;
    for (BaseObject* point : trussLiftPoints())
        taken.push_back(point->MultiThreadSceneNodePack::getPosition());
    for (const auto& truss : trusses->copyWalkingList()) {
        if (truss->alongZ)
            continue;
        for (const Vector3& node : chordNodes(*truss)) {
            // A node listed twice (both top contacts) gets one candidate.
            if (std::find(taken.begin(), taken.end(), node) != taken.end())
                continue;
            taken.push_back(node);
            if (auto marker = makeCandidateMarker(*this, kLiftPointType, node))
                liftRingLists[0].push_back({std::make_shared<bool>(false), marker});
        }
    }
}

void subPlate::clearLiftPointCandidates()
{
    clearCandidates(liftRingLists[0]);
}

// Goes through all ring markers and adds a ring at each free one whose footprint holds the point,
// whereas addLiftPointAt stops after its first success.
void subPlate::addLiftRingAt(UndoBase*& undoGroup, const Vector3& point)
{
    std::vector<Vector3> rings;
    if (liftPointBars) {
        // Both lists of the group are read and Y is set to zero, since occupied places are judged
        // in plan.
        for (const auto& bar : liftPointBars->copyRebarList(true))
            rings.emplace_back(bar->offset.x, 0, bar->offset.z);
        for (const auto& ring : liftPointBars->copyRingRebarList())
            rings.emplace_back(ring->offset.x, 0, ring->offset.z);
    }
    const auto setting = effectivePlateSetting();
    for (const auto& candidate : liftRingLists[1]) {
        if (!candidate.preview || !hasFootprint(*candidate.preview))
            continue;
        // A result of -1 is taken as outside; any other counts as a hit.
        if (pointInMultiLine2D(point, candidateFootprint(*candidate.preview)) == -1)
            continue;
        const Vector3 at = candidate.preview->MultiThreadSceneNodePack::getPosition();
        // Rings less than 1 mm apart in plan count as the same place, so choosing a marker again
        // adds no second ring.
        const bool occupied = std::any_of(rings.begin(), rings.end(), [&at](const Vector3& r) {
            return VORN::Vector2(r.x - at.x, r.z - at.z).length() < 0.001f;
        });
        if (occupied)
            continue;
        // The group exists before its state is recorded, so that undo takes the ring out.
        ensureBarGroup(liftPointBars);
        if (!liftPointBars)
            break;
        PanelUndoScope scope;
        scope.liftPointBars = 1;
        // Recorded before addRing, so that the stored state does not yet hold the new ring.
        recordStateUndo(undoGroup, scope);
        const auto record = setting->findHandRingProperty();
        addRing(*liftPointBars, Vector3(at.x, 0, at.z), record ? record->name : std::string());
        // Added to the list at once, so that another marker at the same place is found occupied in
        // this same call.
        rings.emplace_back(at.x, 0, at.z);
        steps.dimensionsDirty = 1;
        needsRefresh = 1;
    }
    steps.barHeightsDirty = 1;
}

void subPlate::addLiftPointAt(UndoBase*& undoGroup, const Vector3& point)
{
    if (!trusses)
        return;
    for (auto& candidate : liftRingLists[0]) {
        // A marker without a flag counts as unused.
        if (!candidate.preview || (candidate.used && *candidate.used) || !hasFootprint(*candidate.preview))
            continue;
        if (pointInMultiLine2D(point, candidateFootprint(*candidate.preview)) == -1)
            continue;
        const Vector3 at = candidate.preview->MultiThreadSceneNodePack::getPosition();
        for (const auto& truss : trusses->copyWalkingList()) {
            // The truss is found by exact comparison, which works because the marker was placed on
            // a node's own coordinates. If the geometry has changed since and no node matches, the
            // marker is passed over.
            const auto nodes = chordNodes(*truss);
            if (std::find(nodes.begin(), nodes.end(), at) == nodes.end())
                continue;
            PanelUndoScope scope;
            scope.trussLiftPoints = 1;
            // The state is stored before the point is made and linked, so it describes the panel
            // without it.
            recordStateUndo(undoGroup, scope);
            auto lift = makeObjectByType(kLiftPointType);
            if (!lift)
                return;
            addChild(lift);
            lift->setPosition(at, false, false);
            truss->addLink(lift);
            lift->setRemoved(false, false, false);
            if (candidate.used)
                *candidate.used = true;
            // The marker stays in the list, hidden and flagged as used, until
            // clearLiftPointCandidates retires it.
            candidate.preview->setVisible(false);
            steps.dimensionsDirty = 1;
            needsRefresh = 1;
            // updateLabels does nothing without this request.
            regenerateRequested = 1;
            return;
        }
    }
}

}  // namespace zel
