// The opening bars of a slab panel: stiffener pairs along the sides of its openings (inner loops
// and notches cut into the outer outline) and the extra bar beside a cable box that cuts a
// bottom bar.
#include <algorithm>
#include <cfloat>

#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

// The limits start inverted, so the first vertex sets all four, and a box built from a line with
// no vertices stays inverted. Callers skip lines without vertices for that reason.
struct OpeningBox {
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
};

OpeningBox boxOf(const SingleLine& line)
{
    OpeningBox b;
    for (const auto& v : line.vertices) {
        b.minX = std::min(b.minX, v.x);
        b.maxX = std::max(b.maxX, v.x);
        b.minZ = std::min(b.minZ, v.z);
        b.maxZ = std::max(b.maxZ, v.z);
    }
    return b;
}

// A closed rectangle over the box.
SingleLine rectangleOf(const OpeningBox& b)
{
    SingleLine r;
    for (const Vector3& p : {Vector3(b.minX, 0, b.minZ), Vector3(b.maxX, 0, b.minZ), Vector3(b.maxX, 0, b.maxZ),
                             Vector3(b.minX, 0, b.maxZ)})
        r.vertices.emplace_back(p);
    r.closed = true;
    return r;
}

void markGroup(RebarBatch* group)
{
    if (group)
        group->markRenderDataDirty();
}

}  // namespace

// Removes the bars isUserPlaced rejects. The loop runs over a copied list, so removing from the
// group does not disturb it. A null group is accepted.
void subPlate::keepFlaggedBars(RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true))
        if (!isUserPlaced(*bar))
            group->removeRebar(bar.get());
}

// Both calls get the same four corners; the last argument selects the direction. The X extent
// decides the pairs added with false, the Z extent those added with true, so a long narrow opening
// can get only one of them.
void subPlate::addStiffenersOnBox(float minX, float maxX, float minZ, float maxZ, float minSize, bool strict)
{
    const Vector3 A(maxX, 0, minZ), B(minX, 0, minZ), C(minX, 0, maxZ), D(maxX, 0, maxZ);
    // Strict differs only at equality: with minSize 0.3 and an extent of exactly 0.3, the
    // non-strict test adds the pairs and the strict one does not.
    if (strict ? minSize < maxX - minX : minSize <= maxX - minX)
        addStiffenerPairs(A, B, C, D, false);
    if (strict ? maxZ - minZ > minSize : minSize <= maxZ - minZ)
        addStiffenerPairs(A, B, C, D, true);
}

// The limits passed in are the widened window used to find a cut bar, while box is the opening
// itself and gives the position of the extra bar. At most one bar is added per direction.
void subPlate::addCableBoxBars(const SingleLine& box, float minX, float maxX, float minZ, float maxZ)
{
    const auto s = effectivePlateSetting();
    const float c = s->stiffenerDiameter * 0.5f + s->cableBoxBarClearance;
    OpeningBox in = boxOf(box);
    // Each side is moved by c towards the middle: a box from 0 to 0.1 with c = 0.01 gives bar
    // lines at 0.01 and 0.09.
    in.minX += c, in.maxX -= c, in.minZ += c, in.maxZ -= c;
    const Vector3 P1(in.minX, 0, in.maxZ), P2(in.maxX, 0, in.maxZ), P3(in.maxX, 0, in.minZ), P4(in.minX, 0, in.minZ);
    const Vector3 M((minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f);
    if (rzBars)
        for (const auto& bar : rzBars->copyRebarList(false))
            if (bar->offset.x - bar->radius >= minX && bar->offset.x + bar->radius <= maxX) {
                // The extra bar goes on the side of the middle where the cut bar lies. With a
                // window from 0 to 0.2 and a bar at x = 0.05, the middle 0.1 is greater, so the
                // minX side P1-P4 is used. A bar exactly at the middle takes the maxX side.
                if (M.x > bar->offset.x)
                    addCableBoxBar(P1, P4, true);
                else
                    addCableBoxBar(P2, P3, true);
                regenerateRequested = 1;
                // The first bar lying wholly in the window settles this direction; going on would
                // add another extra bar for each further match.
                break;
            }
    if (rxBars)
        for (const auto& bar : rxBars->copyRebarList(false))
            if (bar->offset.z - bar->radius >= minZ && bar->offset.z + bar->radius <= maxZ) {
                if (M.z > bar->offset.z)
                    addCableBoxBar(P1, P2, false);
                else
                    addCableBoxBar(P3, P4, false);
                regenerateRequested = 1;
                break;
            }
}

void subPlate::layoutOpeningBars()
{
    if (subPlate::recordSteps.load(std::memory_order_relaxed))
        stepLog.emplace_back("layoutOpeningBars");
    if (!steps.openingBarsDirty)
        return;
    steps.openingBarsDirty = 0;
    steps.openingBarsInitial = 0;
    // Generated bars are cleared before any are added, so a repeated layout does not pile them up.
    keepFlaggedBars(cxBars);
    keepFlaggedBars(czBars);

    const auto s = effectivePlateSetting();
    const float b = s->stiffenerDiameter * 0.5f + s->coverThickness;
    // The threshold is compared with widened boxes, hence the 2b in it. With b = 0.02 and
    // clipHoleSizeMin = 0.3 it is 0.339499, so a 0.3 opening, widened to 0.34, still passes
    // despite rounding.
    const float L = float(2.0 * double(b) + (s->slabType == 1 ? 0.079999 : double(s->clipHoleSizeMin) - 0.000001) -
                          0.0005);
    const bool cableBoxes = s->cableMoveType == 2 && s->cableBoxCutsBottomBars;

    // Inner loops (copied: the stiffener routines read the outline while they add bars).
    SingleLineList loops;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        const MultiLine& outline = activeOutline();
        if (outline.lines.size() >= 2)
            loops.assign(outline.lines.begin() + 1, outline.lines.end());
    }
    for (const SingleLine& loop : loops) {
        // Kind 3 loops count only when cable boxes cut the bottom bars, kind 2 only when the
        // setting asks for it. Other kinds go through whenever they have vertices.
        if (loop.vertices.empty() || (loop.kind == 3 && !cableBoxes) || (loop.kind == 2 && !s->stiffenAtUnclippedHoles))
            continue;
        OpeningBox w = boxOf(loop);
        w.minX -= b, w.maxX += b, w.minZ -= b, w.maxZ += b;
        addStiffenersOnBox(w.minX, w.maxX, w.minZ, w.maxZ, L, false);
        if (loop.kind == 3)
            addCableBoxBars(loop, w.minX, w.maxX, w.minZ, w.maxZ);
    }

    // Notches: the rectangles kept in holes, widened by b, each used by the first outer edge of
    // the notch it holds.
    rebuildHoleRectangles();
    SingleLineList candidates;
    SingleLine::VertexList outer;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        for (const SingleLine& h : holes) {
            if (h.vertices.empty())
                continue;
            OpeningBox w = boxOf(h);
            w.minX -= b, w.maxX += b, w.minZ -= b, w.maxZ += b;
            candidates.push_back(rectangleOf(w));
        }
        const MultiLine& outline = activeOutline();
        if (!outline.lines.empty())
            outer = outline.lines.front().vertices;
    }
    // The flags on a vertex describe the edge ending there, so the loop below reads them from
    // vertex i + 1. With the setting on, edges carrying bit 0x400 qualify as well as those with
    // 0x100.
    const int32_t mask = s->stiffenAtUnclippedHoles ? 0x500 : 0x100;
    for (size_t i = 0; i < outer.size() && !candidates.empty(); ++i) {
        const Vector3 p = outer[i].position(), q = outer[(i + 1) % outer.size()].position();
        if (!(outer[(i + 1) % outer.size()].edgeFlags & mask))
            continue;
        const float d = (q - p).length();
        // Both limits are exclusive. For slab type 1 the margins let lengths from 0.08 to 0.12
        // through; slab types other than 0 and 1 get no notch stiffeners.
        const bool sized = s->slabType == 0   ? s->clipHoleSizeMin < d && d < 1.5001f
                           : s->slabType == 1 ? 0.079999f < d && d < 0.120005f
                                              : false;
        if (!sized)
            continue;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            if (pointInSingleLine2D(p, *it) != 1 || pointInSingleLine2D(q, *it) != 1)
                continue;
            const OpeningBox w = boxOf(*it);
            addStiffenersOnBox(w.minX, w.maxX, w.minZ, w.maxZ, L, true);
            // Using up the rectangle keeps the other edges of the same notch from adding its pairs
            // again. The erase invalidates the iterator, so the loop must end here.
            candidates.erase(it);
            break;
        }
    }

    // Generated bars sit at their lines' own coordinates; the kept ones keep their offsets.
    for (RebarBatch* group : {czBars, cxBars})
        if (group)
            for (const auto& bar : group->copyRebarList(false))
                if (!isUserPlaced(*bar))
                    bar->setOffset(Vector3::ZERO);
    markGroup(cxBars);
    markGroup(czBars);
    // The reset above also cleared the y part of the generated bars' offsets, so their heights
    // have to be worked out again.
    steps.barHeightsDirty = 1;
}

}  // namespace zel
