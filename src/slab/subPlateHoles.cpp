// Placing a hole in a slab panel: fitting a polygon hole to the edge it touches, the checks
// against the boundary and the trusses, the new boundary of a hole that cuts the edge or the new
// outline line of a hole inside, and the trimming bars around it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr const char* kErrorColour = "FF000000";
// Holes placed with the kind flag get trimming bars (no settings field switches this off).
constexpr bool kTrimFlaggedHoles = true;
constexpr float kFitTolerance = 0.005f;

void refuse(const char* text) { consolePrint(text, 2, kErrorColour); }

Vector2 xz(const SingleLine::Vertex& v) { return {v.x, v.z}; }

// On the edge C-D: collinear within the tolerance and within its extent along its dominant axis.
bool onEdge(const Vector2& p, const Vector2& c, const Vector2& d)
{
    const Vector2 e = d - c;
    const float length = e.length();
    if (length < 1e-9f)
        return false;
    const float cross = std::fabs(e.x * (p.y - c.y) - e.y * (p.x - c.x)) / length;
    if (cross > kFitTolerance)
        return false;
    if (std::fabs(e.x) >= std::fabs(e.y))
        return p.x >= std::min(c.x, d.x) - kFitTolerance && p.x <= std::max(c.x, d.x) + kFitTolerance;
    return p.y >= std::min(c.y, d.y) - kFitTolerance && p.y <= std::max(c.y, d.y) + kFitTolerance;
}

// A polygon hole edge lying on a boundary edge is pushed 0.01 out of the panel and lengthened,
// and its two neighbouring hole edges are extended to meet it, so the hole cuts the edge cleanly.
void fitHoleToBoundary(SingleLine::VertexList& hole, const SingleLine& boundary)
{
    const size_t n = hole.size(), m = boundary.vertices.size();
    if (n < 3 || m < 3)
        return;
    const float tolerance = kFitTolerance;
    for (size_t i = 0; i < n; ++i) {
        const size_t ia = (i + n - 1) % n, ib = i;
        for (size_t j = 0; j < m; ++j) {
            const Vector2 A = xz(hole[ia]), B = xz(hole[ib]);
            const Vector2 C = xz(boundary.vertices[(j + m - 1) % m]), D = xz(boundary.vertices[j]);
            if (classifySegmentPair2D(A, B, C, D, &tolerance) < 0)
                continue;
            const bool aOn = onEdge(A, C, D), bOn = onEdge(B, C, D);
            if (!aOn && !bOn)
                continue;
            Vector2 u = B - A, edge = D - C;
            if (u.normalise() <= 0 || edge.normalise() <= 0)
                continue;
            // Only a hole edge running along the panel edge is pushed out: one that merely ends
            // on it (a side of the hole) would widen the hole.
            if (std::fabs(u.x * edge.y - u.y * edge.x) > 1e-3f)
                continue;
            Vector2 normal = Vector2(-u.y, u.x) * 0.01f;
            const Vector2 on = aOn ? A : B;
            const Vector2 moved = on + normal;
            if (pointInSingleLine2D(Vector3(moved.x, 0, moved.y), boundary) >= 0)
                normal = -normal;
            const Vector2 A1 = A + normal - u, B1 = B + normal + u;
            const Vector2 W = xz(hole[(ia + n - 1) % n]), V = xz(hole[(ib + 1) % n]);
            Vector2 dA = A - W, dB = B - V;
            if (dA.normalise() <= 0 || dB.normalise() <= 0)
                break;
            const RayHit2D hitA = rayHitSegment2D(W, dA, A1, B1, 1e-5f);
            const RayHit2D hitB = rayHitSegment2D(V, dB, A1, B1, 1e-5f);
            if (hitA.kind == 1 && hitB.kind == 1) {
                const Vector2 a = W + dA * hitA.t, b = V + dB * hitB.t;
                hole[ia].x = a.x, hole[ia].z = a.y;
                hole[ib].x = b.x, hole[ib].z = b.y;
            }
            break;
        }
    }
}

// Index of the old boundary edge (by its end vertex) on which the point lies; -1 when none.
int32_t edgeUnder(const Vector2& p, const SingleLine& boundary)
{
    const size_t m = boundary.vertices.size();
    for (size_t j = 0; j < m; ++j)
        if (classifyPointToSegment2D(p, xz(boundary.vertices[(j + m - 1) % m]), xz(boundary.vertices[j])) == 0)
            return int32_t(j);
    return -1;
}

void copyEdgeData(SingleLine::Vertex& to, const SingleLine::Vertex& from)
{
    to.edgeValue = from.edgeValue;
    to.edgeFlags = from.edgeFlags;
    to.edgeExtraA = from.edgeExtraA;
    to.edgeExtraB = from.edgeExtraB;
    to.edgeExtraC = from.edgeExtraC;
}

}  // namespace

void subPlate::placeHole(UndoBase*& undoGroup, const SingleLine& holeLine, int32_t kindFlag, int32_t shape)
{
    SingleLine hole = holeLine;
    for (auto& v : hole.vertices)
        v.y = 0;
    hole.cacheStale = true;
    SingleLine boundary;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (baseOutline.lines.empty())
            return;
        boundary = baseOutline.lines[0];
    }
    if (boundary.vertices.size() < 3 || hole.vertices.size() < 2)
        return;
    const auto s = effectivePlateSetting();
    const float c = s->coverThickness;
    if (shape == 0)
        fitHoleToBoundary(hole.vertices, boundary);

    Vector3 max, min;
    hole.getBounds(max, min);
    const Vector2 centre((min.x + max.x) / 2, (min.z + max.z) / 2);
    const float eX = max.x - min.x, eZ = max.z - min.z;
    if (shape == 1) {
        const float r = eX / 2;
        const size_t m = boundary.vertices.size();
        for (size_t j = 0; j < m; ++j) {
            const Vector2 a = xz(boundary.vertices[(j + m - 1) % m]), b = xz(boundary.vertices[j]);
            const PointProjection2D foot = pointSegmentProjection2D(centre, a, b);
            if (!foot.within)
                continue;
            if (r + c > foot.distance || r + c > (centre - a).length() || r + c > (centre - b).length()) {
                refuse("圆洞不能超出板边或者离板边小于保护层厚度，请重新选取位置......");
                return;
            }
        }
    }
    VORN::FastArray<Vector3> holePoints, boundaryPoints;
    for (const Vector3& p : hole.getTessellatedPoints(32))
        holePoints.push_back(Vector3(p.x, 0, p.z));
    if (hole.closed && holePoints.size() > 1 && holePoints.front().positionEquals(holePoints.back(), 1e-6f))
        holePoints.pop_back();
    for (const auto& v : boundary.vertices)
        boundaryPoints.push_back(Vector3(v.x, 0, v.z));
    if (classifyPolygonOverlapXZ(holePoints, boundaryPoints) == -1) {
        refuse("洞口超出板边，请重新选取位置......");
        return;
    }
    std::vector<std::vector<VORN::FastArray<Vector3>>> pieces;
    if (subtractPolygonsAllXZ(boundaryPoints, holePoints, pieces) != ShapeStatus::Ok || pieces.empty()) {
        refuse("输入数据有误，请重新输入......");
        return;
    }
    // A hole that would leave the panel in several parts is refused.
    if (pieces.size() > 1) {
        refuse("洞口会把板分成几块，请重新选取位置......");
        return;
    }
    const bool cutsEdge = pieces[0].size() == 1;
    if (s->slabType == 1 && !cutsEdge && trusses) {
        const float limit = eZ / 2 + c + lookupWalkingWidth(s->trussTypeIndex, s->trussSpecName.empty() ? nullptr : &s->trussSpecName, false) / 2;
        for (const auto& truss : trusses->copyWalkingList()) {
            // The truss line runs along X through the truss's reference point; a truss without
            // length is a point.
            const Vector3 reference = truss->getPosition();
            const bool hasLength = !(truss->alongZ ? truss->pathZ : truss->pathX).empty();
            const float distance = hasLength ? std::fabs(centre.y - reference.z)
                                             : (centre - Vector2(reference.x, reference.z)).length();
            if (limit > distance) {
                refuse("洞口距桁架太近，请重新选取位置......");
                return;
            }
        }
    }
    bool trimming = false;
    const auto within = [](float e, float lo, float hi) { return e >= lo && e <= hi; };
    if (s->slabType == 0) {
        const float m = s->clipHoleSizeMin;
        trimming = within(eX, m - 1e-6f, 1.0f) || within(eZ, m - 1e-6f, 1.0f);
    } else if (s->slabType == 1) {
        trimming = within(eX, 0.079999f, 0.120005f) || within(eZ, 0.079999f, 0.120005f);
    }
    if (trimming && kindFlag && !kTrimFlaggedHoles)
        trimming = false;
    if (trimming) {
        ensureBarGroup(cxBars);
        ensureBarGroup(czBars);
    }
    recordStateUndo(undoGroup, kOpeningEditScope);

    bool split = false;
    if (cutsEdge) {
        const VORN::FastArray<Vector3>& polygon = pieces[0][0];
        const size_t n = polygon.size();
        SingleLine line;
        line.setKind(boundary.kind);
        line.closed = true;
        for (size_t k = 0; k < n; ++k) {
            SingleLine::Vertex v(polygon[k], 0);
            const Vector2 from(polygon[(k + n - 1) % n].x, polygon[(k + n - 1) % n].z), to(polygon[k].x, polygon[k].z);
            const int32_t under = edgeUnder((from + to) * 0.5f, boundary);
            if (under >= 0) {
                copyEdgeData(v, boundary.vertices[size_t(under)]);
            } else {
                const int32_t a = edgeUnder(from, boundary), b = edgeUnder(to, boundary);
                if (a < 0 || b < 0 || a == b) {
                    v.edgeValue = kindFlag ? 0.0f : -c;
                    v.edgeFlags = kindFlag ? 1024 : 256;
                } else {
                    const size_t next = (size_t(std::min(a, b)) + 1) % boundary.vertices.size();
                    copyEdgeData(v, boundary.vertices[next]);
                    split = true;
                }
            }
            line.vertices.push_back(v);
        }
        {
            std::lock_guard<VORN::LightweightMutex> guard(lock);
            baseOutline.lines[0] = std::move(line);
        }
        refreshOutlineEdges();
    } else {
        SingleLine line = hole;
        line.setKind(kindFlag + 1);
        line.closed = true;
        for (auto& v : line.vertices) {
            v.edgeValue = -c;
            v.edgeFlags = kindFlag ? 1024 : 256;
        }
        {
            std::lock_guard<VORN::LightweightMutex> guard(lock);
            baseOutline.lines.push_back(std::move(line));
            baseOutline.currentLine = -1;
        }
    }
    baseOutline.notifyListeners();

    updateBottomBarGroups(min.x, max.x, min.z, max.z, true);
    if (trimming) {
        if (split) {
            steps.openingBarsDirty = 1;
            steps.edgeGeometryDirty = 1;
            needsRefresh = 1;
        } else {
            addOpeningBars(min.x, max.x, min.z, max.z);
        }
        steps.barHeightsDirty = 1;
    }
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    queueObjectUpdate(*this);
    markRenderDataDirty();
}

// addOpeningBars (the stiffener pairs of an opening) is in subPlateStiffeners.cpp.

}  // namespace zel
