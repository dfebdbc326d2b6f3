#include "slab/plateSplitData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

int32_t PanelGroup::makeSizeKey(float width, float length)
{
    const int64_t a = std::llround(double(width) * 200.0), b = std::llround(double(length) * 200.0);
    return int32_t((std::min(a, b) * 10000 + std::max(a, b)) * 5);
}

plateSplitData& plateSplitData::operator=(const plateSplitData& o)
{
    if (this == &o)
        return *this;
    extentX = o.extentX;
    extentZ = o.extentZ;
    source = o.source;
    toLocal = o.toLocal;
    toWorld = o.toWorld;
    localOutline = o.localOutline;
    directionMarks = o.directionMarks;
    presetPieceOutlines = o.presetPieceOutlines;
    origin = o.origin;
    panelGroups = o.panelGroups;
    stepPositions = o.stepPositions;
    return *this;
}

namespace {

// The rotation whose axes are (x, up, x x up).
Quaternion frameAlong(Vector3 x)
{
    x.y = 0;
    x.normalise();
    const Vector3 z = x.crossProduct(Vector3::UNIT_Y);
    return Quaternion(x, Vector3::UNIT_Y, z);
}

// Angle of the rotation in degrees, negated when its axis points down.
float signedAngleDegrees(const Quaternion& q)
{
    VORN::Degree angle;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    float a = angle.valueDegrees();
    if (axis.y < 0)
        a = -a;
    return a;
}

}  // namespace

plateSplitData::plateSplitData(const std::shared_ptr<SearchResult>& result) : source(result)
{
    if (!result)
        return;
    const auto& points = result->outline();
    if (points.empty())
        return;
    float minX = FLT_MAX, minZ = FLT_MAX;
    for (const Vector3& p : points) {
        minX = std::min(minX, p.x);
        minZ = std::min(minZ, p.z);
    }
    origin = Vector3(minX, 0, minZ);

    // Edge directions and the pairs of long edges that are parallel or perpendicular.
    struct Edge {
        float length, ux, uz;
        int related = 0;
    };
    std::vector<Edge> edges;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = points[(i + n - 1) % n];
        const Vector3& b = points[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        edges.push_back({length, length > 0 ? dx / length : 0.0f, length > 0 ? dz / length : 0.0f});
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (edges[i].length < 0.5999f || edges[j].length < 0.5999f)
                continue;
            const float d = std::fabs(edges[i].ux * edges[j].ux + edges[i].uz * edges[j].uz);
            if (d > 0.99127346f || d < 0.00872653f) {
                ++edges[i].related;
                ++edges[j].related;
            }
        }
    const Edge* related = nullptr;
    const Edge* aligned = nullptr;
    const Edge* oblique = nullptr;
    for (const Edge& e : edges) {
        if (e.related != 0 &&
            (!related || (e.related >= related->related && e.length > related->length)))
            related = &e;
        const bool axis = std::fabs(e.ux) <= 0.0001f || std::fabs(e.uz) <= 0.0001f;
        const Edge*& slot = axis ? aligned : oblique;
        if (!slot || e.length > slot->length)
            slot = &e;
    }
    const Edge* chosen = related;
    if (!chosen) {
        const float obliqueLength = oblique ? oblique->length : 0.0f;
        chosen = aligned && aligned->length > 0 && aligned->length > 0.4f * obliqueLength ? aligned : oblique;
    }
    if (chosen && chosen->length > 0) {
        toWorld = frameAlong(Vector3(chosen->ux, 0, chosen->uz));
        toLocal = toWorld.Inverse();
    }
    updateLocalOutline();
    normaliseHalfTurn();
}

void plateSplitData::updateLocalOutline()
{
    localOutline.clear();
    const auto result = source.lock();
    if (!result)
        return;
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vector3& p : result->outline()) {
        Vector3 q = toLocal * (Vector3(p.x, 0, p.z) - origin);
        q.y = 0;
        localOutline.push_back(q);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minZ = std::min(minZ, q.z);
        maxZ = std::max(maxZ, q.z);
    }
    extentX = localOutline.empty() ? 0.0f : maxX - minX;
    extentZ = localOutline.empty() ? 0.0f : maxZ - minZ;
}

void plateSplitData::normaliseHalfTurn()
{
    const float angle = signedAngleDegrees(toLocal);
    if ((int(angle) + 3600) % 360 < 179)
        return;
    const Quaternion half(VORN::Radian(float(M_PI)), Vector3::UNIT_Y);
    toLocal = half * toLocal;
    toWorld = toLocal.Inverse();
    for (Vector3& p : localOutline)
        p = half * p;
    for (Vector3& p : directionMarks)
        p = half * p;
    for (auto& piece : presetPieceOutlines)
        for (Vector3& p : piece)
            p = half * p;
}

void plateSplitData::updatePointsFromReference()
{
    updateLocalOutline();
}

void plateSplitData::updateDerivedLines()
{
    directionMarks.clear();
    presetPieceOutlines.clear();
}

Quaternion plateSplitData::rotateQuarterTurn()
{
    const float a = signedAngleDegrees(toLocal) + 3690.0f;
    const Vector3 axis = int(a) % 360 > 178 ? Vector3::NEGATIVE_UNIT_Y : Vector3::UNIT_Y;
    const Quaternion quarter(VORN::Radian(float(M_PI / 2)), axis);
    toLocal = quarter * toLocal;
    toWorld = toLocal.Inverse();
    for (Vector3& p : localOutline)
        p = quarter * p;
    for (Vector3& p : directionMarks)
        p = quarter * p;
    for (auto& piece : presetPieceOutlines)
        for (Vector3& p : piece)
            p = quarter * p;
    std::swap(extentX, extentZ);
    return quarter;
}

int32_t plateSplitData::plannedPanelCount() const
{
    int32_t sum = 0;
    for (const PanelGroup& g : panelGroups)
        sum += std::max(0, g.count);
    return sum;
}

namespace {

// The part of a closed polygon (XZ) between two X positions (Sutherland-Hodgman against both).
std::vector<Vector3> clipBetween(const std::vector<Vector3>& polygon, float x0, float x1)
{
    const auto clip = [](const std::vector<Vector3>& in, float x, bool keepAbove) {
        std::vector<Vector3> out;
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector3& a = in[i];
            const Vector3& b = in[(i + 1) % n];
            const bool aIn = keepAbove ? a.x >= x : a.x <= x;
            const bool bIn = keepAbove ? b.x >= x : b.x <= x;
            if (aIn)
                out.push_back(a);
            if (aIn != bIn) {
                const float t = (x - a.x) / (b.x - a.x);
                out.emplace_back(x, 0.0f, a.z + t * (b.z - a.z));
            }
        }
        return out;
    };
    std::vector<Vector3> out = clip(polygon, x0, true);
    if (out.size() >= 3)
        out = clip(out, x1, false);
    // Drop repeated points the cuts can leave.
    std::vector<Vector3> clean;
    for (const Vector3& p : out)
        if (clean.empty() || std::fabs(clean.back().x - p.x) > 1e-6f || std::fabs(clean.back().z - p.z) > 1e-6f)
            clean.push_back(p);
    while (clean.size() > 1 && std::fabs(clean.front().x - clean.back().x) <= 1e-6f &&
           std::fabs(clean.front().z - clean.back().z) <= 1e-6f)
        clean.pop_back();
    return clean.size() >= 3 ? clean : std::vector<Vector3>{};
}

}  // namespace

bool plateSplitData::buildPanelOutlines(std::vector<std::vector<MultiLine>>& rows, const plateSetting& /*setting*/,
                                        bool /*relayout*/, float /*ignoredEdgeLength*/, Plate* region) const
{
    if (region)
        region->splitIncomplete = 0;
    rows.clear();
    if (localOutline.size() < 3 || panelGroups.empty())
        return false;
    float minX = FLT_MAX, maxX = -FLT_MAX;
    for (const Vector3& p : localOutline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    std::vector<MultiLine> row;
    float x = minX;
    for (const PanelGroup& g : panelGroups) {
        for (int32_t k = 0; k < g.count; ++k) {
            const std::vector<Vector3> piece = clipBetween(localOutline, x, x + g.width);
            x += g.width + g.joint;
            if (piece.empty())
                continue;
            MultiLine outline;
            for (const Vector3& p : piece)
                outline.addPoint(p);
            outline.closeCurrentLine(true);
            row.push_back(std::move(outline));
        }
    }
    // The groups end with a panel, whose joint is not part of the region.
    const float covered = x - panelGroups.back().joint;
    const bool complete = std::fabs(covered - maxX) <= 0.001f;
    if (!complete && region)
        region->splitIncomplete = 1;
    if (!row.empty())
        rows.push_back(std::move(row));
    return complete;
}

}  // namespace zel
