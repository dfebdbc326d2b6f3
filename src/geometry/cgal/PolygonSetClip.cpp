#include "geometry/cgal/PolygonSetClip.h"
#include "geometry/cgal/CgalRingConversion.h"
#include "geometry/cgal/RingChecks.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <cmath>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace zel::cgal {

namespace {

using ClipKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using ClipPolygon = CGAL::Polygon_2<ClipKernel>;
using CheckKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using ClipPolygonWithHoles = CGAL::Polygon_with_holes_2<ClipKernel>;
using ClipPolygonSet = CGAL::Polygon_set_2<ClipKernel>;

// The way a ring turns when it turns that way, strictly, at every point and winds round once;
// collinear otherwise. Such a ring is simple. Its edge directions turn less than half a turn at
// each point, so that they pass the vertical twice in all: the signs of the edges' x steps
// change twice round the ring (2k times for a ring winding round k times). The predicates take
// the points as the check kernel's, made on the way (two doubles each).
CGAL::Orientation convexTurn(const RingD& pts)
{
    const size_t n = pts.size();
    const auto point = [&](size_t i) { return CheckKernel::Point_2(pts[i].x, pts[i].y); };
    CGAL::Orientation turn = CGAL::COLLINEAR;
    for (size_t i = 0; i < n; ++i) {
        const CGAL::Orientation o = CGAL::orientation(point(i == 0 ? n - 1 : i - 1), point(i), point((i + 1) % n));
        if (o == CGAL::COLLINEAR || (turn != CGAL::COLLINEAR && o != turn))
            return CGAL::COLLINEAR;
        turn = o;
    }
    int changes = 0, first = 0, last = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = pts[(i + 1) % n].x - pts[i].x;
        const int sign = dx > 0 ? 1 : dx < 0 ? -1 : 0;
        if (sign == 0)
            continue;
        if (first == 0)
            first = sign;
        else if (sign != last)
            ++changes;
        last = sign;
    }
    if (last != first)
        ++changes;
    return changes == 2 ? turn : CGAL::COLLINEAR;
}

// A counter-clockwise simple polygon from the ring; false when it has none. A ring without
// repeats is read in place.
bool makeClipPolygon(const RingD& ring, ClipPolygon& poly)
{
    // The exact kernel takes no infinity nor NaN (its number type asserts): such a ring has no
    // polygon, as one without area has none.
    for (const PointD& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    RingD cleaned;
    const bool repeats = ringHasRepeats(ring);
    if (repeats)
        cleaned = ringWithoutRepeats(ring);
    const RingD& pts = repeats ? cleaned : ring;
    if (pts.size() < 3) return false;
    // A convex ring needs no sweep for crossings.
    CGAL::Orientation o = convexTurn(pts);
    if (o == CGAL::COLLINEAR) {
        // The simplicity test gives CGAL's answer: short rings (outlines of a few corners) are
        // tested pair by pair, without the sweep's tree.
        if (!isSimpleFewPointRing(pts)) return false;
        // The predicates take a kernel of their own rather than the polygon's traits member,
        // which GCC at -O2 takes for possibly uninitialised once inlined.
        std::vector<CheckKernel::Point_2> check;
        check.reserve(pts.size());
        for (const PointD& p : pts) check.push_back(CheckKernel::Point_2(p.x, p.y));
        o = CGAL::orientation_2(check.begin(), check.end(), CheckKernel());
    }
    if (o == CGAL::COLLINEAR) return false;
    poly.container().reserve(pts.size());
    if (o == CGAL::CLOCKWISE)
        for (auto p = pts.rbegin(); p != pts.rend(); ++p) poly.push_back(ClipKernel::Point_2(p->x, p->y));
    else
        for (const PointD& p : pts) poly.push_back(ClipKernel::Point_2(p.x, p.y));
    return true;
}

void applyStep(ClipPolygonSet& set, ClipOp op, const ClipPolygon& poly)
{
    switch (op) {
    case ClipOp::Join:
        // Into an empty set a polygon goes in directly, without an overlay.
        if (set.is_empty())
            set.insert(poly);
        else
            set.join(poly);
        break;
    case ClipOp::Subtract: set.difference(poly); break;
    case ClipOp::Intersect: set.intersection(poly); break;
    }
}

}  // namespace

namespace {

void appendPieces(const ClipPolygonSet& set, std::vector<PolygonWithHolesD>& out)
{
    std::vector<ClipPolygonWithHoles> pieces;
    set.polygons_with_holes(std::back_inserter(pieces));
    out.reserve(out.size() + pieces.size());
    for (const ClipPolygonWithHoles& piece : pieces) {
        PolygonWithHolesD d;
        d.outer = ringOfExactPolygon(piece.outer_boundary());
        d.holes.reserve(piece.number_of_holes());
        for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) d.holes.push_back(ringOfExactPolygon(*h));
        out.push_back(std::move(d));
    }
}

// With `applied`, one entry per step: 1 when the step is in the set at the end, else 0.
int buildClipSet(const std::vector<ClipStep>& steps, ClipPolygonSet& set, std::vector<uint8_t>* applied = nullptr)
{
    int skipped = 0;
    if (applied)
        applied->assign(steps.size(), 0);
    // The steps work on the set itself. A step that throws may leave it half changed, so the
    // set is then rebuilt from the last saved state (empty at first, and made only then) by
    // replaying the steps applied since, and that state is saved once more; a sequence without
    // failures never copies the set.
    std::optional<ClipPolygonSet> saved;
    struct Applied {
        ClipOp op;
        ClipPolygon poly;
        size_t index;
    };
    std::vector<Applied> sinceSaved;
    sinceSaved.reserve(steps.size());
    for (size_t index = 0; index < steps.size(); ++index) {
        const ClipStep& step = steps[index];
        ClipPolygon poly;
        if (!makeClipPolygon(step.ring, poly)) {
            ++skipped;
            continue;
        }
        try {
            applyStep(set, step.op, poly);
            sinceSaved.push_back({step.op, std::move(poly), index});
            if (applied)
                (*applied)[index] = 1;
        } catch (const std::exception&) {
            ++skipped;
            // The steps applied since went through before; one that fails now all the same is
            // left out too, and the replay starts over without it.
            for (bool replayed = false; !replayed;) {
                replayed = true;
                if (saved)
                    set = *saved;
                else
                    set = ClipPolygonSet();
                for (size_t k = 0; k < sinceSaved.size(); ++k) {
                    try {
                        applyStep(set, sinceSaved[k].op, sinceSaved[k].poly);
                    } catch (const std::exception&) {
                        ++skipped;
                        if (applied)
                            (*applied)[sinceSaved[k].index] = 0;
                        sinceSaved.erase(sinceSaved.begin() + std::ptrdiff_t(k));
                        replayed = false;
                        break;
                    }
                }
            }
            sinceSaved.clear();
            saved = set;
        }
    }
    return skipped;
}

}  // namespace

bool clipRingOf(const RingD& ring, RingD& out)
{
    ClipPolygon poly;
    if (!makeClipPolygon(ring, poly))
        return false;
    out = ringOfCgalPolygon(poly);
    return true;
}

int runClipSteps(const std::vector<ClipStep>& steps, std::vector<PolygonWithHolesD>& out,
                 std::vector<uint8_t>* applied)
{
    ClipPolygonSet set;
    int skipped = buildClipSet(steps, set, applied);
    try {
        appendPieces(set, out);
    } catch (const std::exception&) {
        ++skipped;
    }
    return skipped;
}

namespace {

// Joins each valid polygon with holes into the set; returns how many were left out.
int joinAll(ClipPolygonSet& set, const std::vector<PolygonWithHolesD>& pieces)
{
    int skipped = 0;
    for (const PolygonWithHolesD& piece : pieces) {
        ClipPolygon outer;
        if (!makeClipPolygon(piece.outer, outer)) {
            ++skipped;
            continue;
        }
        std::vector<ClipPolygon> holes;
        bool valid = true;
        for (const RingD& ring : piece.holes) {
            ClipPolygon hole;
            if (!makeClipPolygon(ring, hole)) {
                valid = false;
                break;
            }
            hole.reverse_orientation();
            holes.push_back(std::move(hole));
        }
        if (!valid) {
            ++skipped;
            continue;
        }
        set.join(ClipPolygonWithHoles(outer, holes.begin(), holes.end()));
    }
    return skipped;
}

}  // namespace

Status combinePolygonSets(const std::vector<PolygonWithHolesD>& a, const std::vector<PolygonWithHolesD>& b,
                          SetCombine op, std::vector<PolygonWithHolesD>& out, int* skipped)
{
    int left = 0;
    std::vector<PolygonWithHolesD> result;
    try {
        ClipPolygonSet setA, setB;
        left += joinAll(setA, a);
        left += joinAll(setB, b);
        if (op == SetCombine::Difference)
            setA.difference(setB);
        else
            setA.symmetric_difference(setB);
        appendPieces(setA, result);
    } catch (const std::exception&) {
        if (skipped) *skipped = left;
        return Status::Failed;
    }
    if (skipped) *skipped = left;
    out.insert(out.end(), result.begin(), result.end());
    return Status::Ok;
}

int clipStepsToWindows(const std::vector<ClipStep>& steps, const std::vector<RingD>& windows,
                       std::vector<std::vector<PolygonWithHolesD>>& out)
{
    ClipPolygonSet set;
    int skipped = buildClipSet(steps, set);
    out.assign(windows.size(), {});
    for (size_t i = 0; i < windows.size(); ++i) {
        ClipPolygon window;
        if (!makeClipPolygon(windows[i], window)) {
            ++skipped;
            continue;
        }
        try {
            ClipPolygonSet part(set);
            part.intersection(window);
            appendPieces(part, out[i]);
        } catch (const std::exception&) {
            out[i].clear();
            ++skipped;
        }
    }
    return skipped;
}

}  // namespace zel::cgal
