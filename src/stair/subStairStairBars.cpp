// The flight's reinforcement: the shared rules of its bar steps (guard, bar reuse, key-hole
// avoidance, cutting at openings) and the end-block bars.
#include <algorithm>
#include <cmath>

#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SpatialTests.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "catalogue/RingRebarProperty.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

// ---- Shared rules ---------------------------------------------------------------------------------

namespace {

// The group's bars not flagged removed, in group order.
std::vector<std::shared_ptr<RebarData>> live(const RebarBatch* g)
{
    // A missing group counts as an empty one, so callers can pass group(slot) for a slot that was
    // never filled.
    return g ? g->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

}  // namespace

// Lets a step rebuild its group by reusing the bars already there. The constructor brings them all
// back, take hands them out one by one, and finish flags those not taken. Until finish has run,
// the leftovers still count as live, so a step must call it before reading the group through
// live() or copyRebarList(true).
struct subStairStair::BarStack {
    // Every bar of the group, removed ones brought back, the group's first bar taken first.
    explicit BarStack(RebarBatch* g) : group(g)
    {
        std::vector<std::shared_ptr<RebarData>> all;
        {
            // The mutex covers the copy of the list; the bars are unflagged after it is released.
            std::lock_guard<VORN::LightweightMutex> lock(g->mutex);
            all = g->rebars;
        }
        for (const auto& bar : all)
            bar->assignRemoved(false);
        // Stored back to front because take pops from the end: bars a, b, c are stacked as c, b, a
        // and a is handed out first. Reused bars thus keep their order in the group, which matters
        // where front() and back() of [TPL] stand for the bottom and the top block.
        stack.assign(all.rbegin(), all.rend());
    }
    // The kind applies to a newly added bar; a reused one comes back as it is. Callers that need a
    // hoop or a ring therefore test the result with dynamic_cast.
    std::shared_ptr<RebarData> take(int32_t kind)
    {
        if (!stack.empty()) {
            std::shared_ptr<RebarData> bar = stack.back();
            stack.pop_back();
            return bar;
        }
        return group->addRebar(kind);
    }
    // Bars no longer needed stay for undo, flagged removed.
    void finish()
    {
        for (const auto& bar : stack)
            bar->assignRemoved(true);
        stack.clear();
        group->markRenderDataDirty();
    }
    RebarBatch* group;
    std::vector<std::shared_ptr<RebarData>> stack;
};

// The flag is cleared only once the stair and a first profile line with points are known to exist.
// A flight that lacks them keeps its flag, so the step is tried again on a later call.
bool subStairStair::startBarStep(uint8_t& flag)
{
    if (!flag || !getStair() || !profile || profile->lines.empty() || profile->lines[0].vertices.empty())
        return false;
    flag = 0;
    return true;
}

// Starts from the regular row and moves all interior bars by one common shift; the first and last
// bar stay at the ends of the row. Where the shift would open a gap wider than the spacing s, one
// more bar fills that gap. Without settings, or when no key hole lies in the x range, the regular
// row is returned.
std::vector<float> subStairStair::avoidKeyHolePositions(float xFrom, float xTo, float zFrom, float zTo, float s,
                                                        float r) const
{
    std::vector<float> p = distributeBarPositions(zFrom, zTo, s, 0, 0);
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const stairSetting* st = getStairSetting();
    if (p.size() < 2 || !own || !st)
        return p;
    const std::vector<Vector3> holes = getKeyHolePositions(true);
    if (holes.size() != 4)
        return p;
    // r1 belongs to the top holes (entries 2 and 3) and r2 to the bottom ones (0 and 1); they
    // differ when the separate key hole setting is on and its radius is another.
    const float r1 = own->mEditBoxKeyHoleRadius2;
    const float r2 = own->mSeperateKeyHoleSetting ? own->mEditBoxKeyHoleRadius2_2 : own->mEditBoxKeyHoleRadius2;
    const bool bottom = holes[0].x >= xFrom - r2 && holes[0].x <= xTo + r2;
    const bool top = holes[2].x >= xFrom - r1 && holes[2].x <= xTo + r1;
    if (!bottom && !top)
        return p;
    std::vector<float> zones;
    if (bottom)
        zones.insert(zones.end(), {holes[0].z, holes[1].z});
    if (top)
        zones.insert(zones.end(), {holes[2].z, holes[3].z});
    // Half the width of the band around a hole's centre that must stay free of bar axes. Cover
    // 0.02, hole radius 0.03 and bar radius 0.005 give 0.055, so a hole at z = 0.22 bars the range
    // 0.165 to 0.275.
    const float c = st->coverThickness + std::max(r1, r2) + r;
    float up = 0, down = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i)
        for (float zk : zones)
            if (p[i] > zk - c && p[i] < zk + c) {
                // u is the way up out of the band and d the way down. In the band 0.165 to 0.275,
                // a bar at 0.20 needs 0.075 up or 0.035 down. The largest of each over all clashes
                // is kept; a way as long as the spacing or longer is not counted.
                const float u = zk + c - p[i], d = p[i] - (zk - c);
                if (u < s)
                    up = std::max(up, u);
                if (d < s)
                    down = std::max(down, d);
            }
    const size_t n = p.size();
    float shift = 0;
    int insertAt = -1;  // 0: between the first two, 1: between the last two
    // A shift up widens the first gap and a shift down the last one, so each is taken as it is
    // only while that gap stays within s. With s = 0.2, end gaps of 0.15, up = 0.075 and down =
    // 0.035, the slack is 0.05: up does not fit, down does, and the interior bars move by -0.035.
    // Without a clash both values are 0.
    if (up <= s - (p[1] - p[0]) + 1e-4f && down >= up) {
        shift = up;
    } else if (down <= s - (p[n - 1] - p[n - 2]) + 1e-4f && down <= up) {
        shift = -down;
    } else if (down > up) {
        // Neither way fits in the slack, so the shorter one is taken and the end gap it widens
        // gets an extra bar.
        shift = up;
        insertAt = 0;
    } else {
        shift = -down;
        insertAt = 1;
    }
    for (size_t i = 1; i + 1 < n; ++i)
        p[i] += shift;
    // The new bar goes in the middle of the widened gap, worked out from the positions after the
    // shift.
    if (insertAt == 0)
        p.insert(p.begin() + 1, (p[0] + p[1]) / 2);
    else if (insertAt == 1)
        p.insert(p.end() - 1, (p[n - 2] + p[n - 1]) / 2);
    return p;
}

std::vector<EdgeHole> subStairStair::grownOpenings() const
{
    std::vector<EdgeHole> out;
    const stairSetting* st = getStairSetting();
    if (!st)
        return out;
    const float c = st->coverThickness;
    // EdgeHole is filled in the order minX, maxZ, maxX, minZ. With a cover of 0.02, an opening of
    // x 1.0 to 1.2 and z 0 to 0.3 becomes x 0.98 to 1.22 and z -0.02 to 0.32, so a bar cut at the
    // grown edge keeps its cover to the real one.
    for (const EdgeHole& h : cutOuts)
        out.push_back(EdgeHole{h.minX - c, h.maxZ + c, h.maxX + c, h.minZ - c});
    return out;
}

namespace {

// t is the distance from the segment's start measured in plan; point is the place on the segment
// itself, height included.
struct Crossing {
    float t;
    Vector3 point;
};

// Where the segment's plan chord crosses the rectangles' edges, by distance from its start.
std::vector<Crossing> segmentOpeningCrossings(const std::vector<EdgeHole>& openings, const Vector3& from,
                                              const Vector3& to)
{
    std::vector<Crossing> out;
    const Vector2 a(from.x, from.z), b(to.x, to.z);
    const float length = (b - a).length();
    // A vertical segment has no length in plan and yields no crossings; this also keeps the
    // division below from running into zero.
    if (length <= 0)
        return out;
    const Vector2 d = (b - a) / length;
    for (const EdgeHole& h : openings) {
        const Vector2 c[4] = {{h.minX, h.minZ}, {h.maxX, h.minZ}, {h.maxX, h.maxZ}, {h.minX, h.maxZ}};
        for (int e = 0; e < 4; ++e) {
            const RayHit2D hit = rayHitSegment2D(a, d, c[e], c[(e + 1) % 4], kRayTolerance);
            // The ray runs on past the segment, so hits at or beyond its length are dropped. The
            // point is taken by the share t / length, which keeps the slope: from (0, 0, 0) to (4,
            // 2, 0), an edge at x = 1 gives t = 1 of 4 and the point (1, 0.5, 0).
            if (hit.kind == 1 && hit.t < length)
                out.push_back({hit.t, from + (to - from) * (hit.t / length)});
        }
    }
    // Hits were collected edge by edge and opening by opening; the caller inserts them as vertices
    // in running order, so they must be sorted along the segment.
    std::sort(out.begin(), out.end(), [](const Crossing& x, const Crossing& y) { return x.t < y.t; });
    return out;
}

// Points on the border do not count as inside, so a piece that runs along the edge of a grown
// opening is kept.
bool strictlyInside(const std::vector<EdgeHole>& openings, float x, float z)
{
    for (const EdgeHole& h : openings)
        if (x > h.minX && x < h.maxX && z > h.minZ && z < h.maxZ)
            return true;
    return false;
}

// Sums the straight distances between vertices; a bend counts as its chord.
float lineLength(const SingleLine& line)
{
    float l = 0;
    for (size_t i = 1; i < line.vertices.size(); ++i)
        l += (line.vertices[i].position() - line.vertices[i - 1].position()).length();
    return l;
}

}  // namespace

void subStairStair::cutBarsAtOpenings(RebarBatch* g) const
{
    if (!g || cutOuts.empty())
        return;
    for (const std::shared_ptr<RebarData>& bar : g->copyRebarList(true))
        cutBarAtOpenings(*bar);
}

// First adds a vertex wherever a line crosses the edge of a grown opening, then drops the
// stretches that lie inside one and keeps the rest as separate lines of the same bar. The test is
// made in plan (x and z), so the height of the bar plays no part.
void subStairStair::cutBarAtOpenings(RebarData& bar) const
{
    if (cutOuts.empty() || bar.removed)
        return;
    const std::vector<EdgeHole> openings = grownOpenings();
    bool rebuilt = false;
    SingleLineList pieces;
    for (const SingleLine& line : bar.shape.lines) {
        if (line.vertices.empty()) {
            pieces.push_back(line);
            continue;
        }
        SingleLine::VertexList refined{line.vertices.front()};
        for (size_t i = 1; i < line.vertices.size(); ++i) {
            // Openings are given in the flight's frame and vertices relative to the bar's offset.
            // The offset is added for the tests and taken off again before a crossing is stored as
            // a vertex.
            const Vector3 from = line.vertices[i - 1].position() + bar.offset;
            const Vector3 to = line.vertices[i].position() + bar.offset;
            for (const Crossing& c : segmentOpeningCrossings(openings, from, to)) {
                SingleLine::Vertex v;
                const Vector3 local = c.point - bar.offset;
                v.x = local.x;
                v.y = local.y;
                v.z = local.z;
                refined.push_back(v);
            }
            refined.push_back(line.vertices[i]);
        }
        // No vertex was added, so the line crosses no edge and is passed on unchanged.
        if (refined.size() <= line.vertices.size()) {
            pieces.push_back(line);
            continue;
        }
        rebuilt = true;
        SingleLine current;
        current.vertices.push_back(refined.front());
        for (size_t i = 1; i < refined.size(); ++i) {
            // Between two neighbouring points of the refined line there is no further crossing, so
            // the middle decides for the whole stretch. A bar from x = 0 to 4 with a grown opening
            // from 1 to 1.5 becomes 0, 1, 1.5, 4; the middles 0.5, 1.25 and 2.75 leave the pieces
            // 0 to 1 and 1.5 to 4.
            const Vector3 mid = (refined[i - 1].position() + refined[i].position()) * 0.5f + bar.offset;
            if (strictlyInside(openings, mid.x, mid.z)) {
                // A piece with a single point has not left its start yet, so the start is moved to
                // the far side of the stretch instead of closing a piece without length.
                if (current.vertices.size() == 1) {
                    current.vertices[0] = refined[i];
                } else {
                    pieces.push_back(current);
                    current = SingleLine();
                    current.vertices.push_back(refined[i]);
                }
            } else {
                current.vertices.push_back(refined[i]);
            }
        }
        pieces.push_back(current);
    }
    // A bar that was not cut keeps its shape and is not marked for rebuilding.
    if (!rebuilt)
        return;
    // Drops stubs under 5 cm, and with them the one-point pieces left when a line ends inside an
    // opening. A bar may end up with no lines at all.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const SingleLine& l) { return lineLength(l) < 0.05f; }),
                 pieces.end());
    for (SingleLine& l : pieces)
        l.cacheStale = true;
    bar.editShape().lines = std::move(pieces);
    bar.rebuildPending = true;
    bar.markOwnerDirty();
}

// Hoops are made smaller rather than cut open: the side that reaches into an opening is drawn back
// to its grown edge while the opposite side stays in place. Bars in the group that are not hoops
// are passed over.
void subStairStair::trimHoopsAtOpenings(RebarBatch* g) const
{
    if (!g || cutOuts.empty())
        return;
    const std::vector<EdgeHole> openings = grownOpenings();
    for (const std::shared_ptr<RebarData>& bar : g->copyRebarList(true)) {
        auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get());
        if (!hoop)
            continue;
        const Vector3 up = hoop->hoopUp, normal = hoop->hoopNormal;
        // The hoop's width runs along up x normal and its height along up. Two opposite corners of
        // that rectangle, ordered per axis and moved by the offset, give the box compared with the
        // openings.
        const Vector3 ax = up.crossProduct(normal).normalisedCopy();
        const Vector3 corners[2] = {ax * (-hoop->hoopWidth / 2) + up * (-hoop->hoopHeight / 2),
                                    ax * (hoop->hoopWidth / 2) + up * (hoop->hoopHeight / 2)};
        Vector3 lo = corners[0], hi = corners[0];
        lo.makeFloor(corners[1]);
        hi.makeCeil(corners[1]);
        lo += hoop->offset;
        hi += hoop->offset;
        for (const EdgeHole& h : openings) {
            if (h.maxX < lo.x || h.minX > hi.x || h.maxZ < lo.z || h.minZ > hi.z)
                continue;
            // The dimension to shorten is the one that lies flat. Flight hoops have their up along
            // z, so their height is trimmed across the flight; a hoop standing upright is trimmed
            // in its width. A hoop with both directions sloping is left as it is.
            bool trimHeight;
            Vector3 axis;
            if (std::abs(up.y) < 0.01f) {
                trimHeight = true;
                axis = std::abs(up.x) > std::abs(up.z) ? Vector3::UNIT_X : Vector3::UNIT_Z;
            } else if (std::abs(ax.y) < 0.01f) {
                trimHeight = false;
                axis = std::abs(ax.x) > std::abs(ax.z) ? Vector3::UNIT_X : Vector3::UNIT_Z;
            } else {
                continue;
            }
            const bool alongX = axis.x != 0;
            const float centre = alongX ? hoop->offset.x : hoop->offset.z;
            const float mid = alongX ? (h.minX + h.maxX) / 2 : (h.minZ + h.maxZ) / 2;
            const float boxLo = alongX ? lo.x : lo.z, boxHi = alongX ? hi.x : hi.z;
            // The hoop keeps the side on which its centre lies, seen from the middle of the
            // opening. A box of z 0.02 to 1.18 with its centre at 0.60 and an opening of -0.02 to
            // 0.32 (middle 0.15) lies beyond it, so the overlap o is 0.32 - 0.02 = 0.30.
            const bool beyond = centre > mid;
            const float o = beyond ? (alongX ? h.maxX : h.maxZ) - boxLo : boxHi - (alongX ? h.minX : h.minZ);
            float& dimension = trimHeight ? hoop->hoopHeight : hoop->hoopWidth;
            // Too little of the hoop would be left to be of use. It is flagged removed, and
            // further openings need not be looked at.
            if (dimension - o < 0.05f) {
                hoop->assignRemoved(true);
                break;
            }
            // The dimension shrinks by o and the centre moves by half of it, which holds the far
            // side still. In the example above the height goes from 1.16 to 0.86 and the centre
            // from 0.60 to 0.75, so the hoop now spans 0.32 to 1.18.
            dimension -= o;
            Vector3 offset = hoop->offset;
            (alongX ? offset.x : offset.z) += beyond ? o / 2 : -o / 2;
            hoop->setOffset(offset);
            hoop->rebuildPending = true;
        }
    }
}

// ---- End blocks ------------------------------------------------------------------------------------

void subStairStair::buildEndBlockBars()
{
    // Both blocks draw from the same two stacks, bottom block first. The bars are laid for the
    // unflipped flight, then mirrored if needed, and fitted to the openings last.
    if (!startBarStep(endBlockBarsDirty))
        return;
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const auto& v = profile->lines[0].vertices;
    // Both blocks need the profile up to the top block's back (vertex 6); a shorter one is damaged.
    if (!own || v.size() < 7)
        return;
    BarStack hoops(ensureGroup(TPH)), bars(ensureGroup(TPL));
    const float c = st->coverThickness, w = flightWidth();
    Vector3 lo, hi;
    getBottomBlockBox(lo, hi);
    const float xb = hi.x;
    // The cover added to xb cancels the one buildEndBlockHoops takes off, so the hoop's axis ends
    // one hoop radius short of xb. With cover 0.02, radius 0.004 and xb = 0.40 it ends at 0.42 -
    // 0.024 = 0.396. The returned box places the transverse bars, so the hoops come first.
    EndBox box = buildEndBlockHoops(hoops, v[0].x, xb + c, lo.y, hi.y, 0, w, false);
    buildEndBlockTransverseBars(bars, box, own->mBottomHooping_Radius, 0, w, false);
    getTopBlockBox(lo, hi);
    box = buildEndBlockHoops(hoops, lo.x, v[4].x, lo.y, hi.y, 0, w, true);
    buildEndBlockTransverseBars(bars, box, own->mTopHooping_Radius, 0, w, true);
    // Both stacks are finished before mirroring and cutting, because the cutting works on the live
    // bars and must not meet leftovers.
    hoops.finish();
    bars.finish();
    if (st->flipStartFlight) {
        mirrorRebarBatchZ(group(TPH));
        mirrorRebarBatchZ(group(TPL));
    }
    cutBarsAtOpenings(group(TPL));
    trimHoopsAtOpenings(group(TPH));
}

namespace {

// The side extension of an end block: only first pieces reach over the stairwell gap.
float endExtension(const subStairStair& f, const stairSetting& st, bool isTop)
{
    // A flight with another setting link gets no extension, nor does one whose shaft width equals
    // its gap.
    const float a = f.settingLink == 0 ? st.shaftWidth - st.shaftGap : 0.0f;
    // Bit 1 of the flags stands for the top block and bit 2 for the bottom one. With a shaft of
    // 0.15 and a gap of 0.02, flags of 1 give the top block 0.13 and the bottom block 0.
    return a != 0 && (f.sideExtensionFlags & (isTop ? 1 : 2)) ? a : 0.0f;
}

}  // namespace

// Lays one hoop at each depth between the two edge distances and returns the rectangle of the hoop
// axes. On a skewed end each hoop gets its own width.
subStairStair::EndBox subStairStair::buildEndBlockHoops(BarStack& stack, float x0, float x1, float y0, float y1,
                                                          float z0, float z1, bool isTop)
{
    const stairSetting& st = *getStairSetting();
    const subStairSetting& s = *getActiveSetting();
    const float c = st.coverThickness;
    const float rh = isTop ? s.mTopHooping_Radius : s.mBottomHooping_Radius;
    const float spacing = isTop ? s.mTopHooping_Space : s.mBottomHooping_Space;
    const float edgeSpace = isTop ? s.mTopHooping_EdgeSpace : s.mBottomHooping_EdgeSpace;
    const float shaftSpace = isTop ? s.mTopHooping_ShaftSpace : s.mBottomHooping_ShaftSpace;
    const float rf = s.mFlightLongitudinal_BottomRadius;
    const float l = c + rh;
    // In the bottom block the thicker of hoop and flight bar takes the cover, and the thinner is
    // raised until their upper sides are level. With cover 0.02, rh = 0.004 and rf = 0.006 the
    // hoop axis lies at 0.02 + 0.012 - 0.004 = 0.028, and both bars reach up to 0.032.
    // buildFlightBars applies the matching rule to its own bar, so change the two together.
    const float lower = isTop ? l : (rh >= rf ? c + rh : c + 2 * rf - rh);
    const float extension = endExtension(*this, st, isTop);
    const EndBox box{x0 + l, x1 - l, y0 + lower, y1 - l};
    // The extension lengthens the row on the shaft side: a width of 1.2, a shaft distance of 0.05
    // and an extension of 0.13 put the last hoop at 1.28.
    const float from = z0 + edgeSpace, to = z1 - (shaftSpace - extension);
    const std::vector<float> depths = s.mSetRebarAvoidKeyHole
                                          ? avoidKeyHolePositions(box.hx0, box.hx1, from, to, spacing, rh)
                                          : distributeBarPositions(from, to, spacing, 0, 0);
    // An end is skewed when its offsets at the edge and at the shaft differ; otherwise the skew
    // functions are not asked and k stays 0.
    const bool skewed = isTop ? std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f
                              : std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f;
    const Vector3 normal = isTop ? Vector3::UNIT_Z : Vector3::NEGATIVE_UNIT_Z;
    for (float z : depths) {
        const float k = skewed ? (isTop ? topEndSkewAt(z) : bottomEndSkewAt(z)) : 0.0f;
        std::shared_ptr<RebarData> bar = stack.take(RebarKind::Hoop);
        auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get());
        if (!hoop)
            continue;
        hoop->assignRadius(rh);
        hoop->hoopType = 6;
        const float height = box.hy1 - box.hy0;
        // The skew moves the outer side of the hoop and leaves the side towards the flight in
        // place, hence the opposite signs and a centre that moves by k / 2 for both blocks. A
        // bottom box from 0.10 to 0.40 with k = 0.02 gives a width of 0.28 around 0.26, that is
        // 0.12 to 0.40.
        const float width = isTop ? box.hx1 - box.hx0 + k : box.hx1 - box.hx0 - k;
        if (std::abs(hoop->hoopHeight - height) > 1e-4f)
            hoop->hoopHeight = height;
        if (std::abs(hoop->hoopWidth - width) > 1e-4f)
            hoop->hoopWidth = width;
        if (!hoop->hoopNormal.positionEquals(normal, 1e-4f))
            hoop->hoopNormal = normal;
        hoop->setOffset(Vector3((box.hx0 + box.hx1 + k) / 2, (box.hy0 + box.hy1) / 2, z));
        hoop->rebuildPending = true;
        hoop->markOwnerDirty();
    }
    // The box is returned without skew; the transverse bars add their own at both of their ends.
    return box;
}

// Spreads the bars over the block separately at the two ends za and zb and joins equal indices, so
// the bars of a skewed block fan out between its slanted end and its straight side.
void subStairStair::buildEndBlockTransverseBars(BarStack& stack, const EndBox& box, float rh, float z0, float z1,
                                                bool isTop)
{
    const stairSetting& st = *getStairSetting();
    const subStairSetting& s = *getActiveSetting();
    const float c = st.coverThickness;
    const float rl = isTop ? s.mTopLongitudinal_Radius : s.mBottomLongitudinal_Radius;
    const float spacing = isTop ? s.mTopLongitudinal_SpaceMax : s.mBottomLongitudinal_SpaceMax;
    const float extension = endExtension(*this, st, isTop);
    const float za = z0 + c, zb = z1 - c + extension;
    const bool skewed = isTop ? std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f
                              : std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f;
    auto skew = [&](float z) { return skewed ? (isTop ? topEndSkewAt(z) : bottomEndSkewAt(z)) : 0.0f; };
    // The rows keep five hoop radii from the hoop's sides. a1 to b1 is the x range at za and a2 to
    // b2 the one at zb; the skew changes the outer limit, b for the top block and a for the bottom
    // one.
    float a1 = box.hx0 + 5 * rh, b1 = box.hx1 - 5 * rh, a2 = a1, b2 = b1;
    if (isTop) {
        b1 += skew(za);
        b2 += skew(zb);
    } else {
        a1 += skew(za);
        a2 += skew(zb);
    }
    const float l1 = b1 - a1, l2 = b2 - a2;
    // The longer row gets the full spacing and the shorter one a spacing reduced in proportion, so
    // that both have the same number of gaps. Rows of 0.40 and 0.30 at a spacing of 0.20 use 0.20
    // and 0.15, two gaps each.
    const bool firstLonger = l1 >= l2;
    const float longer = firstLonger ? l1 : l2, shorter = firstLonger ? l2 : l1;
    if (!(longer > 0))
        return;
    const std::vector<float> p1 = distributeBarPositions(a1, b1, firstLonger ? spacing : spacing * shorter / longer, 0, 0);
    const std::vector<float> p2 = distributeBarPositions(a2, b2, firstLonger ? spacing * shorter / longer : spacing, 0, 0);
    // Rounding may still give one row a bar more than the other, so just the indices both rows
    // have are joined.
    const size_t n = std::min(p1.size(), p2.size());
    // The axes lie one bar radius plus one hoop radius inside the hoop's axis, so the bars touch
    // the hoop from within.
    const float yLow = box.hy0 + rl + rh, yHigh = box.hy1 - rl - rh;
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RebarData> bar = stack.take(RebarKind::Plain);
        bar->assignRadius(rl);
        bar->setOffset(Vector3(p1[i], 0, 0));
        const float dx = p2[i] - p1[i];
        // One bar object carries two lines, the lower one first. referenceOf and
        // resolveEndBlockClashes read lines[0] as the lower and lines[1] as the upper layer, so
        // the order must stay. The x of the first end is in the offset and the lines hold the
        // difference to the other end.
        SingleLine lower, upper;
        for (auto [line, y] : {std::pair<SingleLine*, float>{&lower, yLow}, {&upper, yHigh}}) {
            SingleLine::Vertex a, b;
            a.y = b.y = y;
            a.z = za;
            b.x = dx;
            b.z = zb;
            line->vertices = {a, b};
            line->cacheStale = true;
        }
        bar->editShape().lines = {lower, upper};
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
}

// ---- Flight bars -------------------------------------------------------------------------------------

namespace {

SingleLine openLine(std::initializer_list<Vector3> points)
{
    SingleLine line;
    for (const Vector3& p : points) {
        SingleLine::Vertex v;
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        line.vertices.push_back(v);
    }
    line.cacheStale = true;
    return line;
}

Vector3 at(const SingleLine::VertexList& v, size_t i) { return v[i].position(); }

}  // namespace

// Works out one bottom and one top line in the side plane and repeats them across the width, then
// sets the hoops between the two layers. The length of the bottom bar depends on the end-block
// bars present in [TPL], so those have to be built before.
void subStairStair::buildFlightBars()
{
    if (!startBarStep(flightBarsDirty))
        return;
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const auto& v = profile->lines[0].vertices;
    if (!own || v.size() < 6)
        return;
    const subStairSetting& s = *own;
    const float c = st->coverThickness, w = flightWidth(), t = s.mEditBoxStairThickness;
    const float rb = s.mFlightLongitudinal_BottomRadius, rt = s.mFlightLongitudinal_TopRadius;
    const float rh = s.mFlightHooping_Radius, rhb = s.mBottomHooping_Radius;
    const Vector3 v1 = at(v, 1), v2 = at(v, 2), v3 = at(v, 3), v4 = at(v, 4), v5 = at(v, 5);
    // d runs up the soffit from v2 to v3 and n stands on it, pointing into the slab: d = (0.8,
    // 0.6) gives n = (-0.6, 0.8). Heights in the slab are measured from the soffit along n.
    const Vector3 d = (v3 - v2).normalisedCopy();
    const Vector3 n = Vector3::UNIT_Z.crossProduct(d).normalisedCopy();
    ensureGroup(FTL);
    ensureGroup(FTLT);
    ensureGroup(FTH);

    // 2. The bottom bar: a leg in the bottom block, then up along the soffit.
    const float a = rb >= rhb ? c + rb : c + 2 * rhb - rb;
    const Vector3 p1(v1.x + c, v1.y + a, 0);
    const Vector3 u = (v1 - v2).normalisedCopy(), u2 = (v3 - v2).normalisedCopy();
    const Vector3 e = (u + u2).normalisedCopy();
    // The bend lies on the bisector of the corner at v2, at the distance a from both faces. For a
    // level seat and d = (0.8, 0.6) the bisector is (-0.316, 0.949) and the denominator 0.949, so
    // p2 is v2 + a * (-0.333, 1). Its distance from the soffit is 0.6 * 0.333a + 0.8a = a. When
    // the faces give no usable angle, p2 is set square to the soffit.
    const float denominator = e.x * u.y - e.y * u.x;
    const Vector3 p2 = std::abs(denominator) > 1e-6f ? v2 + e * (a / denominator) : v2 + n * a;
    // The bar runs until its end nears v4.x, less radius and cover. The height limit below v5
    // shortens it further when it is met earlier. A direction component close to zero is left out,
    // as it would be divided by.
    const float xe = v4.x - (rb + c);
    float runA = 0;
    if (std::abs(d.x) >= 4e-5f) {
        const float toEnd = (xe - p2.x) / d.x;
        if (toEnd >= 0)
            runA = toEnd;
    }
    if (std::abs(d.y) >= 4e-5f) {
        const float toTop = (v5.y - (rb + c) - p2.y) / d.y;
        if (toTop >= 0 && p2.x + d.x * toTop <= xe && toTop < runA)
            runA = toTop;
    }
    if (RebarBatch* ends = group(TPL)) {
        const auto endBars = live(ends);
        if (!endBars.empty() && !endBars.back()->shape.lines.empty() &&
            !endBars.back()->shape.lines.back().vertices.empty()) {
            const RebarData& last = *endBars.back();
            const Vector3 q = last.shape.lines.back().vertices.front().position() + last.offset;
            // q is the start of the upper line of the last end-block bar. If it lies ahead on the
            // bar's way and closer than the two radii, the bar stops one end-bar radius before it.
            const float along = (q - p2).dotProduct(d);
            const float away = (q - (along > 0 ? p2 + d * along : p2)).length();
            if (along > 0 && away < last.radius + rb && along - last.radius < runA)
                runA = along - last.radius;
        }
    }
    const Vector3 p3 = p2 + d * runA;
    SingleLine bottomLine = openLine({p1, p2, p3});
    // The bend is rounded to five bar radii, provided the leg is longer than that.
    if (5 * rb < (p1 - p2).length())
        bottomLine.roundCorner(1, 2, 5 * rb);

    // 3. The top bar, parallel to the soffit under the steps.
    const float h = t - c - rt;
    // Both points lie h from the soffit, which leaves the cover above the bar: a slab of 0.12, a
    // cover of 0.02 and a radius of 0.005 give h = 0.095.
    const Vector3 q2 = v2 + n * h, q3 = v3 + n * h;
    Vector3 upper = q3, lower = q2;
    if (std::abs(d.y) >= 4e-5f) {
        // The upper end is moved along the bar's direction to the height where cover and radius
        // remain below v5, unless that point lies past v5. The lower end is then found by going
        // back down to the same distance above v1, or stays at q2 if that would pass v1.
        const float k = (v5.y - (rt + c) - q2.y) / d.y;
        const Vector3 p = q2 + d * k;
        if (k >= 0 && p.x <= v5.x)
            upper = p;
        const float back = (upper.y - (v1.y + (rt + c))) / d.y;
        const Vector3 b = upper - d * back;
        lower = back >= 0 && b.x >= v1.x ? b : q2;
    }
    const SingleLine topLine = openLine({lower, upper});

    // 4. and 5. Rows across the flight.
    const std::vector<float> topDepths =
        distributeBarPositions(s.mFlightLongitudinal_TopEdgeSpace, w - s.mFlightLongitudinal_TopShaftSpace,
                               s.mFlightLongitudinal_TopSpace, 0, 0);
    const float from = s.mFlightLongitudinal_BottomEdgeSpace, to = w - s.mFlightLongitudinal_BottomShaftSpace;
    // Bottom bars can dodge key holes within their own x range from p1 to p3; top bars are spread
    // without regard to them.
    const std::vector<float> bottomDepths =
        s.mStairRebarAvoidKeyHole
            ? avoidKeyHolePositions(p1.x, p3.x, from, to, s.mFlightLongitudinal_BottomSpace, rb)
            : distributeBarPositions(from, to, s.mFlightLongitudinal_BottomSpace, 0, 0);
    BarStack bottoms(group(FTL)), tops(group(FTLT));
    for (float z : bottomDepths) {
        std::shared_ptr<RebarData> bar = bottoms.take(RebarKind::Plain);
        bar->editShape().lines = {bottomLine};
        bar->setOffset(Vector3(0, 0, z));
        bar->assignRadius(rb);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
    for (float z : topDepths) {
        std::shared_ptr<RebarData> bar = tops.take(RebarKind::Plain);
        bar->editShape().lines = {topLine};
        bar->setOffset(Vector3(0, 0, z));
        bar->assignRadius(rt);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
    // Finished here because the skew loop below and the clash step read live bars.
    bottoms.finish();
    tops.finish();
    // 6. A skewed bottom end moves the bars' starts with it.
    if (std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f)
        for (const auto& bar : live(group(FTL)))
            for (SingleLine& line : bar->editShape().lines)
                if (!line.vertices.empty()) {
                    // The first vertex alone is moved, by the skew at the bar's own depth, so the
                    // leg in the bottom block follows the slanted end while the bend and the
                    // sloping part stay.
                    line.vertices.front().x += bottomEndSkewAt(bar->offset.z + line.vertices.front().z);
                    line.cacheStale = true;
                }

    // 7. Hoops across the slab.
    BarStack hoops(group(FTH));
    std::vector<float> along = distributeBarPositions(0, (v3 - v2).length(), s.mFlightHooping_Space, 0, 0);
    // The first and last positions lie at the ends of the soffit, v2 and v3, and get no hoop: 0,
    // 0.5 and 1 leave just 0.5.
    if (along.size() >= 2) {
        along.erase(along.begin());
        along.pop_back();
    } else {
        along.clear();
    }
    // Distances of the hoop's two long legs from the soffit, between the layers of bottom and top
    // bars. With t = 0.12, cover 0.02, rb = 0.006, rt = 0.005 and rh = 0.004 they are 0.036 and
    // 0.086, so the hoop is 0.05 wide. The hook lengths reach back over the bars of each layer.
    const float qa = 2 * rb + c + rh, qb = t - c - 2 * rt - rh;
    for (float p : along) {
        auto* hoop = dynamic_cast<RebarData_Hooping*>(hoops.take(RebarKind::Hoop).get());
        if (!hoop)
            continue;
        hoop->hoopType = 7;
        hoop->assignRadius(rh);
        auto set = [](float& field, float value) {
            if (std::abs(field - value) > 1e-4f)
                field = value;
        };
        set(hoop->hoopWidth, qb - qa);
        set(hoop->hoopHeight, w - 2 * (rh + c));
        if (!hoop->hoopNormal.positionEquals(d, 1e-4f))
            hoop->hoopNormal = d;
        // With up along z the hoop's height lies across the flight and its width through the slab,
        // which is what trimHoopsAtOpenings goes by.
        if (!hoop->hoopUp.positionEquals(Vector3::UNIT_Z, 1e-4f))
            hoop->hoopUp = Vector3::UNIT_Z;
        set(hoop->hookLengthA, 2 * rt + rh);
        set(hoop->hookLengthB, rh + 2 * rb);
        const Vector3 centre = v2 + n * ((qa + qb) / 2) + d * p;
        hoop->setOffset(Vector3(centre.x, centre.y, w / 2 + p * d.z));
        hoop->rebuildPending = true;
        hoop->markOwnerDirty();
    }
    hoops.finish();
    // 8. to 10.
    if (st->flipStartFlight) {
        mirrorRebarBatchZ(group(FTL));
        mirrorRebarBatchZ(group(FTLT));
        mirrorRebarBatchZ(group(FTH));
    }
    // Runs after the mirroring, since the bars in [TPL] have been mirrored by their own step, and
    // before the cutting, since it reads the last segment of lines[0], which after a cut may be
    // just one piece of the bar.
    resolveEndBlockClashes();
    cutBarsAtOpenings(group(FTL));
    cutBarsAtOpenings(group(FTLT));
    trimHoopsAtOpenings(group(FTH));
}

// Works on the finished groups in two parts: it moves end-block bars along x until they clear the
// flight bars, when the setting asks for it, then shortens the top flight bars that still run into
// an upper end-block bar.
void subStairStair::resolveEndBlockClashes()
{
    if (!getStair() || !profile || profile->lines.empty() || profile->lines[0].vertices.empty())
        return;
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const auto flightBars = live(group(FTL)), endBars = live(group(TPL)), topBars = live(group(FTLT));
    if (!own || flightBars.empty() || endBars.empty())
        return;
    // Gives the last two points of a bar's first line in the flight's frame, or false when the bar
    // has no such segment.
    auto lastSegment = [](const RebarData& bar, Vector3& a, Vector3& b) {
        if (bar.shape.lines.empty() || bar.shape.lines[0].vertices.size() < 2)
            return false;
        const auto& v = bar.shape.lines[0].vertices;
        a = v[v.size() - 2].position() + bar.offset;
        b = v.back().position() + bar.offset;
        return true;
    };
    if (own->topavoidlongi) {
        bool moved = false;
        // The bars of a row share their slope and height, so the first bottom bar and the first
        // top bar stand for their rows.
        for (const RebarData* flightBar : {flightBars.front().get(), topBars.empty() ? nullptr : topBars.front().get()}) {
            Vector3 s0, s1;
            if (!flightBar || !lastSegment(*flightBar, s0, s1))
                continue;
            const float rf = flightBar->radius;
            const Vector3 delta = (s1 - s0).normalisedCopy();
            // Sine of the angle between the flight bar and the x axis. A move of m along x brings
            // the bars m * sigma further apart, so the missing distance is divided by it.
            const float sigma = std::sqrt(std::max(0.0f, 1 - delta.x * delta.x));
            // A flight bar along x cannot be passed sideways.
            if (sigma < 1e-3f)
                continue;
            for (const auto& bar : endBars) {
                if (bar->shape.lines.empty())
                    continue;
                const auto& v = bar->shape.lines[0].vertices;
                for (size_t i = 1; i < v.size(); ++i) {
                    Vector3 contact;
                    const ClearanceResult r = segmentClearance3D(s0, s1, v[i - 1].position() + bar->offset,
                                                                 v[i].position() + bar->offset, rf, bar->radius, &contact);
                    if (!r.hit)
                        continue;
                    const float re = bar->radius;
                    // The move is rounded up to whole steps of 5 mm after allowing half a
                    // millimetre. Two radii of 0.006, a distance of 0.003 and sigma = 0.6 need
                    // 0.02 - 0.005 - 0.0005 = 0.0145, which makes 3 steps or 0.015.
                    const float steps = std::ceil(((re + rf) / sigma - r.distance / sigma - 0.0005f) / 0.005f);
                    const Vector3 rel = contact - s0;
                    // The sign tells on which side of the flight bar the contact lies, and the bar
                    // is pushed further to that side. For delta = (0.8, 0.6) a contact to the
                    // right gives a positive value and a move towards +x.
                    const float side = rel.x * delta.y - rel.y * delta.x;
                    Vector3 offset = bar->offset;
                    offset.x += (side < 0 ? -1.0f : 1.0f) * steps * 0.005f;
                    bar->setOffset(offset);
                    bar->rebuildPending = true;
                    moved = true;
                    break;
                }
            }
        }
        if (moved)
            group(TPL)->markRenderDataDirty();
    }
    if (topBars.empty())
        return;
    Vector3 s0, s1;
    if (!lastSegment(*topBars.back(), s0, s1))
        return;
    const float rt = topBars.back()->radius;
    const Vector3 delta = (s1 - s0).normalisedCopy();
    // Upper lines at or below this height are left out, which keeps the bars of the bottom block
    // from shortening the top flight bars.
    const float level = std::max(0.2f, (s0.y + s1.y) / 2);
    float length = 0;
    for (const auto& bar : endBars) {
        if (bar->shape.lines.size() < 2 || bar->shape.lines[1].vertices.empty())
            continue;
        const auto& v = bar->shape.lines[1].vertices;
        if ((v.front().position() + bar->offset).y <= level)
            continue;
        for (size_t i = 1; i < v.size(); ++i) {
            Vector3 contact;
            const ClearanceResult r = segmentClearance3D(s0, s1, v[i - 1].position() + bar->offset,
                                                         v[i].position() + bar->offset, rt, bar->radius, &contact);
            if (r.hit) {
                // Length from the bar's start to the contact, less the radius of the end-block
                // bar, so that the flight bar stops at its surface.
                length = (contact - s0).length() - bar->radius;
                break;
            }
        }
    }
    // Zero means that no clash was found, and the top bars keep their length.
    if (length == 0)
        return;
    // The whole row gets the length found on its last bar, each measured from its own start. Start
    // and direction need no offset here, as the vertices are relative to the bar.
    for (const auto& bar : topBars) {
        if (bar->shape.lines.empty() || bar->shape.lines[0].vertices.size() < 2)
            continue;
        auto& v = bar->editShape().lines[0].vertices;
        const Vector3 end = v[0].position() + delta * length;
        v[1].x = end.x;
        v[1].y = end.y;
        v[1].z = end.z;
        bar->editShape().lines[0].cacheStale = true;
        bar->rebuildPending = true;
    }
    group(FTLT)->markRenderDataDirty();
}

// ---- Key holes and edges ------------------------------------------------------------------------------

namespace {

// arc belongs to the segment that ends at this point: 0 for a straight one, otherwise its size is
// the radius of the bend.
struct OutlinePoint {
    float x, z, arc;
};

// The hairpin around a key hole of bend radius g, opening towards -x.
std::vector<OutlinePoint> hairpin(float g, float lx, float lz, float rk)
{
    // Side legs under 2 cm are left out, and the hairpin is then two straight legs joined by a
    // half circle around the hole.
    if (lz < 0.02f)
        lz = 0;
    if (lz == 0)
        return {{-lx, g, 0}, {0, g, 0}, {0, -g, -g}, {-lx, -g, 0}};
    // Bend radius of the side legs: five bar radii, or the leg less 1 cm when it is too short for
    // that. With rk = 0.005 a leg of 0.10 is bent at 0.025 and one of 0.03 at 0.02. The rest of
    // the leg runs on straight.
    const float w = lz < 5 * rk + 0.01f ? lz - 0.01f : 5 * rk;
    std::vector<OutlinePoint> out;
    if (w != lz)
        out.push_back({-lx, g + lz, 0});
    out.insert(out.end(), {{-lx, g + w, 0}, {w - lx, g, -w}, {0, g, 0}, {0, -g, -g}, {w - lx, -g, 0}, {-lx, -(g + w), -w}});
    if (w != lz)
        out.push_back({-lx, -(g + lz), 0});
    return out;
}

// Lower and upper layer heights and radius of an end block's reference transverse bar.
struct Reference {
    float lower, upper, radius;
};

// Takes the heights from the first point of each line. It fails for a null bar and for one without
// the two layers that buildEndBlockTransverseBars lays.
bool referenceOf(const RebarData* bar, Reference& out)
{
    if (!bar || bar->shape.lines.size() < 2 || bar->shape.lines[0].vertices.empty() ||
        bar->shape.lines[1].vertices.empty())
        return false;
    out = {bar->shape.lines[0].vertices.front().y + bar->offset.y, bar->shape.lines[1].vertices.front().y + bar->offset.y,
           bar->radius};
    return true;
}

}  // namespace

// Lays one bar object per key hole, holding the hairpin once per layer between the lower and upper
// transverse bars. It needs [TPL] for those heights and should run after the end-block step.
void subStairStair::buildKeyHoleBars()
{
    if (!startBarStep(keyHoleBarsDirty))
        return;
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    RebarBatch* g = ensureGroup(KH);
    // The group is rebuilt from new bars; the former ones stay for undo.
    BarStack former(g);
    former.finish();
    const std::vector<Vector3> holes = getKeyHolePositions(true);
    // The bottom block's bars are laid first and the top block's last, so the two ends of the list
    // stand for the two blocks.
    const auto ends = live(group(TPL));
    Reference bottom{}, top{};
    // Without end-block bars there is nothing to hang the hairpins on.
    if (!own || holes.size() != 4 || ends.empty() || !referenceOf(ends.front().get(), bottom) ||
        !referenceOf(ends.back().get(), top))
        return;
    const subStairSetting& s = *own;
    const float c = st->coverThickness, rk = s.mKeyHoleRebar_Radius;
    // A key hole has two radii, and the hairpin must go round the larger one. The bottom holes use
    // their own pair when the separate setting is on.
    const float topHole = std::max(s.mEditBoxKeyHoleRadius, s.mEditBoxKeyHoleRadius2);
    const float bottomHole = s.mSeperateKeyHoleSetting ? std::max(s.mEditBoxKeyHoleRadius_2, s.mEditBoxKeyHoleRadius2_2)
                                                       : topHole;
    const std::vector<OutlinePoint> topOutline = hairpin(topHole + c + rk, s.mKeyHoleRebar_LenghtX, s.mKeyHoleRebar_LenghtZ, rk);
    std::vector<OutlinePoint> bottomOutline =
        hairpin(bottomHole + c + rk, s.mKeyHoleRebar_LenghtX, s.mKeyHoleRebar_LenghtZ, rk);
    // Negating x makes the bottom hairpins open towards +x, the top ones towards -x.
    for (OutlinePoint& p : bottomOutline)
        p.x = -p.x;
    auto add = [&](const std::vector<OutlinePoint>& outline, const Vector3& centre, float yLow, float yHigh) {
        std::shared_ptr<RebarData> bar = g->addRebar(RebarKind::Plain);
        bar->assignRadius(rk);
        bar->setOffset(Vector3(centre.x, 0, centre.z));
        // The setting takes 0 to 4 layers (setStairKeyHoleRebarCount); a record read with more
        // (a damaged file) lays at most that many rather than millions.
        const int n = std::clamp(s.mKeyHoleRebar_Count, 0, 4);
        SingleLineList lines;
        for (int i = 0; i < n; ++i) {
            // Layers are spread evenly from yLow to yHigh: 0.05 to 0.15 with three layers gives
            // 0.05, 0.10 and 0.15. A single layer lies in the middle, which also avoids dividing
            // by n - 1 = 0; a count of 0 gives a bar without lines.
            const float y = n == 1 ? (yLow + yHigh) / 2 : yLow + float(i) * (yHigh - yLow) / float(n - 1);
            SingleLine line;
            for (const OutlinePoint& p : outline) {
                SingleLine::Vertex v;
                v.x = p.x;
                v.y = y;
                v.z = p.z;
                v.arcValue = p.arc;
                line.vertices.push_back(v);
            }
            line.cacheStale = true;
            lines.push_back(std::move(line));
        }
        bar->editShape().lines = std::move(lines);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    };
    // The outermost layers touch the transverse bars from inside: each lies one transverse radius
    // plus one hairpin radius from that bar's axis. Holes 2 and 3 are those of the top block.
    if (s.mSetTopKeyHole)
        for (int k : {2, 3})
            add(topOutline, holes[size_t(k)], top.lower + top.radius + rk, top.upper - top.radius - rk);
    if (s.mSetBottomKeyHole)
        for (int k : {0, 1})
            add(bottomOutline, holes[size_t(k)], bottom.lower + bottom.radius + rk, bottom.upper - bottom.radius - rk);
    if (st->flipStartFlight)
        mirrorRebarBatchZ(g);
}

// Lays two bar objects, lower and upper, each with one line along either side of the flight. Every
// line runs from the bottom block up the slope into the top block, with its heights there taken
// from the end-block bars.
void subStairStair::buildEdgeBars()
{
    if (!startBarStep(edgeBarsDirty))
        return;
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const auto& v = profile->lines[0].vertices;
    RebarBatch* g = ensureGroup(ER);
    BarStack stack(g);
    const auto ends = live(group(TPL));
    Reference bottom{}, top{};
    if (!own || !own->mCreateEdgeRebar || v.size() < 7 || ends.empty() || !referenceOf(ends.front().get(), bottom) ||
        !referenceOf(ends.back().get(), top)) {
        // Nothing has been taken from the stack, so this flags the whole group removed; switching
        // the edge bars off thus clears the former ones.
        stack.finish();
        return;
    }
    const subStairSetting& s = *own;
    const float c = st->coverThickness, w = flightWidth(), t = s.mEditBoxStairThickness;
    const float ret = s.mEdgeRebar_TopRadius, reb = s.mEdgeRebar_BottomRadius;
    const float rt = s.mFlightLongitudinal_TopRadius, rb = s.mFlightLongitudinal_BottomRadius, rh = s.mFlightHooping_Radius;
    const Vector3 v2 = at(v, 2), v3 = at(v, 3);
    const Vector2 d = Vector2(v3.x - v2.x, v3.y - v2.y).normalisedCopy();
    const Vector2 n(-d.y, d.x);
    const Vector2 p2(v2.x, v2.y), p3(v3.x, v3.y);
    // Distances of the two axes from the soffit, inside the flight bars and hoops. Cover 0.02, rh
    // = 0.004 and rb = reb = 0.006 put the lower one at 0.02 + 0.02 + 0.006 = 0.046.
    const float hl = 2 * (rh + rb) + c + reb, hu = t - (2 * (rh + rt) + c + ret);
    // a to b is the level leg resting on the lower transverse bars of the bottom block, cp to dp
    // the one under the upper bars of the top block.
    const Vector2 a(v[1].x + c, bottom.lower + bottom.radius + reb), b(v[2].x, a.y);
    const Vector2 cp(v[6].x + c + ret, top.upper - top.radius - ret), dp(v[5].x - c, cp.y);
    auto makeLine = [&](const Vector2& start, const Vector2& end, float r, bool isUpper) {
        // Sum of the two radii. In the bottom block the upper bar is raised by it and in the top
        // block the lower bar is sunk by it, so the two bars touch without overlapping.
        const float shift = reb + ret;
        Vector2 aa = a, bb = b, cc = cp, dd = dp;
        if (isUpper) {
            aa.y += shift;
            bb.y += shift;
        } else {
            cc.y -= shift;
            dd.y -= shift;
        }
        std::vector<Vector2> pts{aa};
        // Follows the slope backwards from its upper end to find where it meets the bottom leg;
        // without a hit the sloping part begins at its start point.
        const RayHit2D first = rayHitSegment2D(end, -d, aa, bb, kRayTolerance);
        pts.push_back(first.kind == 1 ? end - d * first.t : start);
        // Where the slope meets the top leg the bar has four points and ends level. Otherwise it
        // has three and goes straight up to the vertical line below dd, or to dd itself if that is
        // not met either.
        const RayHit2D second = rayHitSegment2D(start, d, cc, dd, kRayTolerance);
        if (second.kind == 1) {
            pts.push_back(start + d * second.t);
            pts.push_back(dd);
        } else {
            const RayRayHit2D meet = rayHitRay2D(start, d, dd, Vector2(0, -1));
            pts.push_back(meet.hit ? start + d * meet.t : dd);
        }
        SingleLine line;
        for (const Vector2& p : pts) {
            SingleLine::Vertex vx;
            vx.x = p.x;
            vx.y = p.y;
            line.vertices.push_back(vx);
        }
        // The rear corner is rounded first, so any points the rounding adds cannot shift the index
        // of the front one. A corner stays sharp when the leg next to it is no longer than the
        // bend radius.
        if (line.vertices.size() == 4 && (pts[3] - pts[2]).length() > 5 * r)
            line.roundCorner(2, 3, 5 * r);
        if ((pts[1] - pts[0]).length() > 5 * r)
            line.roundCorner(1, 2, 5 * r);
        line.cacheStale = true;
        return line;
    };
    const SingleLine lower = makeLine(p2 + n * hl, p3 + n * hl, reb, false);
    const SingleLine upper = makeLine(p2 + n * hu, p3 + n * hu, ret, true);
    // Both lines keep the same distance from their side of the flight: rh = 0.004 and a cover of
    // 0.02 give 0.044.
    const float z1 = 6 * rh + c, z2 = w - z1;
    for (auto [line, r] : {std::pair<const SingleLine*, float>{&lower, reb}, {&upper, ret}}) {
        std::shared_ptr<RebarData> bar = stack.take(RebarKind::Plain);
        bar->setOffset(Vector3::ZERO);
        bar->assignRadius(r);
        SingleLine first = *line, second = *line;
        for (SingleLine::Vertex& x : first.vertices)
            x.z = z1;
        for (SingleLine::Vertex& x : second.vertices)
            x.z = z2;
        bar->editShape().lines = {first, second};
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
    stack.finish();
    const bool bottomSkew = std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f;
    const bool topSkew = std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f;
    // On skewed ends the first point follows the bottom end and the last point the top end, each
    // by the skew at its own depth. This comes before the mirroring, while the depths are still
    // those of the unflipped flight.
    for (const auto& bar : live(g))
        for (SingleLine& line : bar->editShape().lines) {
            if (line.vertices.empty())
                continue;
            if (bottomSkew)
                line.vertices.front().x += bottomEndSkewAt(line.vertices.front().z + bar->offset.z);
            if (topSkew)
                line.vertices.back().x += topEndSkewAt(line.vertices.back().z + bar->offset.z);
        }
    if (st->flipStartFlight)
        mirrorRebarBatchZ(g);
    cutBarsAtOpenings(g);
}

// ---- Lifting points ----------------------------------------------------------------------------------

void subStairStair::buildLiftPointBars()
{
    // Places, for each of the four lifting points, a bent bar with its layers and the rings, then
    // one tie bar, and the side parts if wanted. It measures against the hoops of [FTH], so the
    // flight bars have to be built before.
    if (!startBarStep(liftPointBarsDirty))
        return;
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    const auto& v = profile->lines[0].vertices;
    RebarBatch* lp = ensureGroup(LP);
    RebarBatch* ls = ensureGroup(LS);
    RebarBatch* lss = ensureGroup(LSS);
    ls->setOptionBits5(false);
    lss->setOptionBits5(false);
    lp->markRenderDataDirty();
    ls->markRenderDataDirty();
    BarStack points(lp), rings(ls), sides(lss);
    // Only rings are reused among the lifting rings; the side parts are always new.
    for (const auto& bar : rings.stack)
        if (bar->kindFlag != RebarKind::Ring)
            bar->assignRemoved(true);
    // Takes the bars just flagged out of the stack, so that take cannot hand one of them to a
    // ring.
    rings.stack.erase(std::remove_if(rings.stack.begin(), rings.stack.end(),
                                     [](const std::shared_ptr<RebarData>& b) { return b->removed; }),
                      rings.stack.end());
    // Finishing at once, with nothing taken, flags the former side parts removed; the new ones are
    // added to the group directly.
    sides.finish();
    // Shared by the early return and the normal end, so a flight that no longer has lifting points
    // also gets its former bars flagged.
    auto finishAll = [&] {
        points.finish();
        rings.finish();
        if (st && st->flipStartFlight) {
            mirrorRebarBatchZ(lp);
            mirrorRebarBatchZ(ls);
            mirrorRebarBatchZ(lss);
        }
    };
    const std::vector<std::array<float, 5>> records = getLiftPointPositions(true);
    const auto hoopBars = live(group(FTH));
    // A short flight has no lifting steps (or no hoops to measure against): nothing to reinforce.
    if (!own || v.size() < 6 || records.size() != 4) {
        finishAll();
        return;
    }
    const subStairSetting& s = *own;
    const float c = st->coverThickness, w = flightWidth();
    const float rl = s.mLiftPointRebar_Radius, rb = s.mFlightLongitudinal_BottomRadius, rh = s.mFlightHooping_Radius;
    const int k = std::clamp(s.mLiftPoint_EachCount, 1, 3);
    const float e = s.mLiftPointRebar_EdgeSpace, spacing = s.mLiftPoint_EachSpace;
    const Vector2 v2(v[2].x, v[2].y), v3(v[3].x, v[3].y);
    const Vector2 dxy = (v3 - v2).normalisedCopy();
    const Vector2 nxy(-dxy.y, dxy.x);
    // Two lines parallel to the soffit on which the feet of the bar can rest: A on the bottom
    // bars, B higher by a hoop diameter for places where a hoop is in the way. With rb = 0.006,
    // cover 0.02, rl = 0.005 and rh = 0.004 they lie 0.037 and 0.045 above the soffit.
    const Vector2 lineA = v2 + nxy * (2 * rb + c + rl), lineB = v2 + nxy * (2 * rh + 2 * rb + c + rl);
    std::vector<Vector2> corners;
    if (!hoopBars.empty()) {
        // The hoops share one shape, so the third vertex of the first one, moved by each hoop's
        // offset, gives the corner of them all. The shape has to be rebuilt first if it is
        // pending, or the corner would be that of the former hoop.
        RebarData& first = *hoopBars.front();
        if (first.rebuildPending)
            first.rebuild();
        if (!first.shape.lines.empty() && first.shape.lines[0].vertices.size() > 2) {
            const SingleLine::Vertex& third = first.shape.lines[0].vertices[2];
            for (const auto& h : hoopBars)
                corners.emplace_back(third.x + h->offset.x, third.y + h->offset.y);
        }
    }
    // Total height of the flight's steps; points above half of it take the upper bar shape.
    double rise = 0;
    if (const StepCompList* groups = st->flightSteps(flightIndex))
        for (const StepComp& g : *groups)
            rise += double(g.count) * g.height;

    auto barLine = [&](const Vector2& start) {
        // Each foot is 25 bar radii long and parallel to the soffit: rl = 0.005 and a direction of
        // (0.8, 0.6) give (0.10, 0.075). One foot runs down from the vertical leg, the other up
        // from the level leg.
        const Vector2 g = dxy * (25 * rl);
        bool verticalOnB = false, horizontalOnB = false;
        // A hoop corner within the reach of a foot lifts that foot onto line B; the two feet are
        // decided separately.
        for (const Vector2& q : corners) {
            if (q.x >= start.x - g.x - rh * std::abs(dxy.x) && q.x <= start.x + rh + rl)
                verticalOnB = true;
            if (q.y >= start.y - (rh + rl) && q.y <= start.y + g.y + rh * std::abs(dxy.y))
                horizontalOnB = true;
        }
        // The legs end where they meet the chosen line; without a hit the leg gets no length.
        const RayRayHit2D down = rayHitRay2D(start, Vector2(0, -1), verticalOnB ? lineB : lineA, dxy);
        const RayRayHit2D across = rayHitRay2D(start, Vector2(1, 0), horizontalOnB ? lineB : lineA, dxy);
        const float u = down.hit ? down.t : 0.0f, across_ = across.hit ? across.t : 0.0f;
        SingleLine line = openLine({Vector3(start.x - g.x, start.y - u - g.y, 0), Vector3(start.x, start.y - u, 0),
                                    Vector3(start.x, start.y, 0), Vector3(start.x + across_, start.y, 0),
                                    Vector3(start.x + across_ + g.x, start.y + g.y, 0)});
        line.roundCorner(3, 4, 5 * rl);
        line.roundCorner(2, 3, 5 * rl);
        line.roundCorner(1, 2, 5 * rl);
        return line;
    };
    // The corner lies behind the riser by cover and radius, and 3 cm plus the radius under the
    // tread. Records 0 and 2 stand for the lower and the upper pair of points.
    const SingleLine s0 = barLine(Vector2(records[0][0] - records[0][3] / 2 + c + rl, records[0][1] - 0.03f - rl));
    const SingleLine s2 = barLine(Vector2(records[2][0] - records[2][3] / 2 + c + rl, records[2][1] - 0.03f - rl));
    const std::shared_ptr<RingRebarProperty> ringType = own->liftingItemProperty();
    for (const auto& r : records) {
        const float x = r[0], y = r[1], z = r[2];
        // Further anchors follow towards the middle of the flight, so the step m is negative in
        // the far half, and the outer layers lie e beyond the first and last anchor. For w = 1.2,
        // z = 0.9, k = 2, a spacing of 0.1 and e = 0.05 the ends are 0.95 and 0.75.
        const float m = z > w / 2 ? -spacing : spacing, q = z > w / 2 ? e : -e;
        float za = z + q, zb = float(k - 1) * m + z - q;
        if (za > zb)
            std::swap(za, zb);
        // k anchors get k + 1 layers, one on either side of each anchor. In the example above the
        // anchors at 0.8 and 0.9 get layers at 0.75, 0.85 and 0.95.
        std::vector<float> depths{za};
        for (int i = 1; i < k; ++i)
            depths.push_back(i == 1 ? za + spacing / 2 + e : depths.back() + spacing);
        depths.push_back(zb);
        std::shared_ptr<RebarData> bar = points.take(RebarKind::Plain);
        bar->assignRadius(rl);
        bar->setOffset(Vector3::ZERO);
        SingleLineList lines;
        for (float depth : depths) {
            SingleLine line = double(y) > rise / 2 ? s2 : s0;
            for (SingleLine::Vertex& vx : line.vertices)
                vx.z = depth;
            lines.push_back(std::move(line));
        }
        bar->editShape().lines = std::move(lines);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
        for (int j = 0; j < k; ++j) {
            std::shared_ptr<RebarData> ring = rings.take(RebarKind::Ring);
            ring->setOffset(Vector3(x, y, z + float(j) * m));
            if (auto* typed = dynamic_cast<RebarData_Ring*>(ring.get()); typed && ringType)
                typed->setRingName(ringType->name);
            ring->rebuildPending = true;
            ring->markOwnerDirty();
        }
    }
    // The tie bar across the flight at the lifting levels, cut alone at the openings.
    if (s0.vertices.size() > 4 && s2.vertices.size() > 4) {
        // Vertex 4 is counted after the corners have been rounded, hence the test of the size
        // above. The tie bar holds two lines, one for each level, two bar radii under that vertex
        // and a cover short of both sides.
        const SingleLine::Vertex& a = s0.vertices[4];
        const SingleLine::Vertex& b = s2.vertices[4];
        std::shared_ptr<RebarData> tie = points.take(RebarKind::Plain);
        tie->assignRadius(rl);
        tie->setOffset(Vector3::ZERO);
        tie->editShape().lines = {openLine({Vector3(a.x, a.y - 2 * rl, c), Vector3(a.x, a.y - 2 * rl, w - c)}),
                            openLine({Vector3(b.x, b.y - 2 * rl, c), Vector3(b.x, b.y - 2 * rl, w - c)})};
        tie->rebuildPending = true;
        cutBarAtOpenings(*tie);
        tie->markOwnerDirty();
    }
    if (s.mCreateLiftPoint_Side) {
        const std::array<Vector2, 4> frame = getSideLiftPointFrame();
        const std::shared_ptr<RingRebarProperty> sideType = own->sideLiftingItemProperty();
        for (const Vector2& p : {frame[0], frame[1]}) {
            // Type 0 is a loop bent from plain bar; other types are catalogue rings, named when a
            // property is found.
            if (s.mSideLiftPointType != 0) {
                std::shared_ptr<RebarData> ring = lss->addRebar(RebarKind::Ring);
                ring->setOffset(Vector3(p.x, p.y, -0.0001f));
                if (auto* typed = dynamic_cast<RebarData_Ring*>(ring.get())) {
                    if (sideType)
                        typed->setRingName(sideType->name);
                    typed->ringOrientation = VORN::Quaternion(VORN::Radian(float(M_PI / 2) * (st->flipStartFlight ? 1 : -1)),
                                                              Vector3::UNIT_X);
                }
                ring->rebuildPending = true;
            } else {
                std::shared_ptr<RebarData> loop = lss->addRebar(RebarKind::Plain);
                loop->assignRadius(0.006f);
                loop->setOffset(Vector3(p.x, p.y, 0));
                SingleLine line;
                // Each row holds the distance along the soffit, the depth z and the bend radius of
                // the segment ending there. The loop sticks out of the side at z = -0.036 with a
                // half circle of radius 0.038; its two legs go in to 0.35 and turn back there at
                // radius 0.03, ending at 0.29.
                const float table[8][3] = {{-0.098f, 0.29f, 0},   {-0.098f, 0.35f, 0},     {-0.038f, 0.35f, -0.03f},
                                           {-0.038f, -0.036f, 0}, {0.038f, -0.036f, -0.038f}, {0.038f, 0.35f, 0},
                                           {0.098f, 0.35f, -0.03f}, {0.098f, 0.29f, 0}};
                for (const auto& row : table) {
                    SingleLine::Vertex vx;
                    vx.x = row[0] * dxy.x;
                    vx.y = row[0] * dxy.y;
                    vx.z = row[1];
                    vx.arcValue = row[2];
                    line.vertices.push_back(vx);
                }
                line.cacheStale = true;
                loop->editShape().lines = {line};
                loop->rebuildPending = true;
            }
        }
    }
    lss->markRenderDataDirty();
    lss->needsRefresh = 1;
    // Comes last so that the mirroring also takes in the side parts, the rings and the tie bar
    // added above.
    finishAll();
}

}  // namespace zel
