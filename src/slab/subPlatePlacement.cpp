// Placing cable boxes and water stops in a slab panel: checks against the boundary, the new
// outline line or notch, and the bar re-layout they ask for.
#include <algorithm>
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetDifference.h"
#include "model/UndoBase.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr const char* kPlacementErrorColour = "FF000000";

VORN::FastArray<Vector3> boundaryPoints(const MultiLine& outline)
{
    VORN::FastArray<Vector3> points;
    if (!outline.lines.empty())
        for (const auto& v : outline.lines[0].vertices)
            points.push_back(Vector3(v.x, 0, v.z));
    return points;
}

VORN::FastArray<Vector3> rectangleXZ(float x0, float x1, float z0, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x0, 0, z1), Vector3(x1, 0, z1), Vector3(x1, 0, z0)};
}

}  // namespace

std::pair<int32_t, int32_t> subPlate::findNotchSpan(float threshold, const std::vector<Vector3>& polygon,
                                                    const std::vector<Vector3>& boundary)
{
    const auto onBoundary = [&](const Vector3& p) {
        for (const Vector3& b : boundary) {
            const float dx = p.x - b.x, dz = p.z - b.z;
            if (dx * dx + dz * dz < threshold)
                return true;
        }
        return false;
    };
    const int32_t n = int32_t(polygon.size());
    int32_t start = -1, end = -1;
    if (n == 0)
        return {start, end};
    bool previous = onBoundary(polygon[size_t(n - 1)]);
    for (int32_t i = 0; i < n && (start < 0 || end < 0); ++i) {
        const bool current = onBoundary(polygon[size_t(i)]);
        if (current != previous) {
            if (current)
                start = i;
            else
                end = i == 0 ? n - 1 : i - 1;
        }
        previous = current;
    }
    return {start, end};
}

void subPlate::placeCableBox(UndoBase*& undoGroup, const Vector3& centre, const std::string& typeName, float width,
                             float depth)
{
    const float dX = barClearanceX(), dZ = barClearanceZ();
    const float x0 = centre.x - width / 2, x1 = centre.x + width / 2;
    const float z0 = centre.z - depth / 2, z1 = centre.z + depth / 2;
    const float fx0 = x0 - dZ, fx1 = x1 + dZ, fz0 = z0 - dX, fz1 = z1 + dX;
    const VORN::FastArray<Vector3> frame = rectangleXZ(fx0, fx1, fz0, fz1);
    VORN::FastArray<Vector3> boundary;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        boundary = boundaryPoints(baseOutline);
    }
    if (boundary.size() < 3 || classifyPolygonOverlapXZ(frame, boundary) != 3) {
        consolePrint("线盒外边框超出板边，请重新选取线盒位置......", 2, kPlacementErrorColour);
        return;
    }
    recordStateUndo(undoGroup, kItemPlacementScope);
    const auto property = getOrCreateCableBoxProperty(typeName);
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        SingleLine line;
        for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x0, 0, z1), Vector3(x1, 0, z1), Vector3(x1, 0, z0)})
            line.vertices.push_back(SingleLine::Vertex(p, 0));
        line.closed = true;
        line.setKind(3);
        if (line.centre == Vector3::ZERO)
            line.updateCentre();
        line.refName = property ? property->name : typeName;
        baseOutline.lines.push_back(std::move(line));
    }
    baseOutline.notifyListeners();
    updateBottomBarGroups(fx0, fx1, fz0, fz1, true);
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    steps.openingBarsDirty = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    markRenderDataDirty();
}

void subPlate::placeWaterStop(UndoBase*& undoGroup, const Vector3& centre, const std::string& typeName, float size)
{
    VORN::FastArray<Vector3> boundary;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        boundary = boundaryPoints(baseOutline);
    }
    if (boundary.size() < 3)
        return;
    // Too close to an edge: ignored without a message.
    const Vector2 c(centre.x, centre.z);
    const size_t n = boundary.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a(boundary[(i + n - 1) % n].x, boundary[(i + n - 1) % n].z), b(boundary[i].x, boundary[i].z);
        const float d = (b - a).length() < 4e-5f ? (c - a).length() : pointSegmentDistance2D(c, a, b);
        if (size / 2 > d)
            return;
    }
    const float r = size / 2;
    const VORN::FastArray<Vector3> square = rectangleXZ(centre.x - r, centre.x + r, centre.z - r, centre.z + r);
    if (classifyPolygonOverlapXZ(square, boundary) == -1) {
        consolePrint("止水节超出板边，请重新选取位置......", 2, kPlacementErrorColour);
        return;
    }
    // The square's X and Z extents are both its size: trimming bars in both additional groups.
    const bool trimming = size >= 0.299999f && size <= 1.0f;

    cgal::RingD outer, cut;
    for (const Vector3& p : boundary)
        outer.push_back({p.x, p.z});
    for (const Vector3& p : square)
        cut.push_back({p.x, p.z});
    std::vector<cgal::PolygonWithHolesD> pieces;
    if (cgal::difference(outer, cut, pieces) != cgal::Status::Ok || pieces.empty()) {
        consolePrint("输入数据有误，请重新输入......", 2, kPlacementErrorColour);
        return;
    }
    // A water stop that would leave the panel in several parts is refused.
    if (pieces.size() > 1) {
        consolePrint("止水节会把板分成几块，请重新选取位置......", 2, kPlacementErrorColour);
        return;
    }
    const float cover = effectivePlateSetting()->coverThickness;
    const auto property = getWaterStopProperty(typeName);
    const std::string name = property ? property->name : typeName;
    if (pieces[0].holes.empty()) {
        // The square cuts into the boundary: a notch.
        std::vector<Vector3> polygon, old(boundary.begin(), boundary.end());
        for (const cgal::PointD& p : pieces[0].outer)
            polygon.emplace_back(float(p.x), 0.0f, float(p.y));
        const auto [start, end] = findNotchSpan(1e-8f, polygon, old);
        if (start < 0 || end < 0) {
            consolePrint("输入数据有误，请重新输入......", 2, kPlacementErrorColour);
            return;
        }
        recordStateUndo(undoGroup, kItemPlacementScope);
        const auto matchOld = [&](const Vector3& p) {
            for (size_t i = 0; i < old.size(); ++i) {
                const float dx = p.x - old[i].x, dz = p.z - old[i].z;
                if (dx * dx + dz * dz < 1e-8f)
                    return int32_t(i);
            }
            return int32_t(-1);
        };
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        const SingleLine& previous = baseOutline.lines[0];
        SingleLine line;
        line.setKind(previous.kind);
        line.closed = true;
        const int32_t m = int32_t(polygon.size());
        for (int32_t k = start;; k = (k + 1) % m) {
            const int32_t o = matchOld(polygon[size_t(k)]);
            line.vertices.push_back(o >= 0 ? previous.vertices[size_t(o)] : SingleLine::Vertex(polygon[size_t(k)], 0));
            if (k == end)
                break;
        }
        const int32_t lastOld = matchOld(polygon[size_t(end)]);
        bool first = true;
        for (int32_t k = (end + 1) % m; k != start; k = (k + 1) % m) {
            SingleLine::Vertex v(polygon[size_t(k)], 0);
            if (first && lastOld >= 0) {
                const auto& next = previous.vertices[(size_t(lastOld) + 1) % previous.vertices.size()];
                v.edgeValue = next.edgeValue;
                v.edgeFlags = next.edgeFlags;
            } else {
                v.edgeFlags = 256;
                v.edgeValue = -cover;
            }
            first = false;
            line.vertices.push_back(v);
        }
        baseOutline.lines[0] = std::move(line);
    } else {
        recordStateUndo(undoGroup, kItemPlacementScope);
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        SingleLine line;
        for (const Vector3& p : {Vector3(centre.x - r, 0, centre.z), Vector3(centre.x, 0, centre.z - r),
                                 Vector3(centre.x + r, 0, centre.z), Vector3(centre.x, 0, centre.z + r)}) {
            SingleLine::Vertex v(p, -r);
            v.edgeFlags = 256;
            v.edgeValue = -cover;
            line.vertices.push_back(v);
        }
        line.closed = true;
        line.setKind(4);
        line.refName2 = name;
        baseOutline.lines.push_back(std::move(line));
    }
    baseOutline.notifyListeners();
    if (trimming) {
        ensureBarGroup(cxBars);
        ensureBarGroup(czBars);
    }
    updateBottomBarGroups(centre.x - r, centre.x + r, centre.z - r, centre.z + r, true);
    if (trimming) {
        addOpeningBars(centre.x - r, centre.x + r, centre.z - r, centre.z + r);
        steps.barHeightsDirty = 1;
    }
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    steps.openingBarsDirty = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    markRenderDataDirty();
}

}  // namespace zel
