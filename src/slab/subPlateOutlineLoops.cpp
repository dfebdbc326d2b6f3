// Outline-derived parts of a panel: hole rectangles from cut-back edges, catalogue-sized water
// stop and cable box loops, and the end treatments of the plain outer edges.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "geometry/PlaneClassification.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

void subPlate::rebuildHoleRectangles()
{
    SingleLine::VertexList copy;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        holes.clear();
        const MultiLine& outline = activeOutline();
        if (!outline.lines.empty())
            copy = outline.lines.front().vertices;
    }
    const int32_t mask = effectivePlateSetting()->stiffenAtUnclippedHoles ? 0x500 : 0x100;
    const auto marked = [&](const SingleLine::Vertex& v) { return (v.edgeFlags & mask) != 0; };
    const size_t n = copy.size();
    if (n > 1 && (marked(copy[1]) || (n > 2 && marked(copy[n - 2])))) {
        size_t start = 2;
        while (start < n && marked(copy[start]))
            ++start;
        std::rotate(copy.begin(), copy.begin() + std::ptrdiff_t(std::min(start, n)), copy.end());
    }
    std::lock_guard<VORN::LightweightMutex> guard(lock);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!marked(copy[i + 1]))
            continue;
        float minX = copy[i].x, maxX = copy[i].x, minZ = copy[i].z, maxZ = copy[i].z;
        size_t j = i + 1;
        while (j < n && marked(copy[j])) {
            minX = std::min(minX, copy[j].x);
            maxX = std::max(maxX, copy[j].x);
            minZ = std::min(minZ, copy[j].z);
            maxZ = std::max(maxZ, copy[j].z);
            ++j;
        }
        SingleLine rect;
        for (const Vector3& p : {Vector3(maxX, 0, minZ), Vector3(minX, 0, minZ), Vector3(minX, 0, maxZ),
                                 Vector3(maxX, 0, maxZ)}) {
            SingleLine::Vertex v;
            v.x = p.x, v.y = p.y, v.z = p.z;
            rect.vertices.push_back(v);
        }
        rect.closed = true;
        holes.push_back(std::move(rect));
        i = j - 1;
    }
}

void subPlate::resizeWaterStopLoops()
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyWaterStop);
    for (SingleLine& loop : baseOutline.lines) {
        if (loop.kind != 4 || loop.vertices.empty())
            continue;
        const int index = library.indexOf(loop.refName2);
        const RecordList records = library.snapshot();
        if (index < 0 || size_t(index) >= records.size())
            continue;
        const auto record = std::dynamic_pointer_cast<WaterStopProperty2>(records[size_t(index)]);
        if (!record)
            continue;
        const float d = float(record->diameter) * 0.001f, r = d / 2;
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (const auto& v : loop.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
        const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
        const float D = std::hypot(maxX - minX, maxZ - minZ);
        if (!(D > 0.0f))
            continue;  // a loop of no extent cannot be scaled
        const float t = d / (D / std::sqrt(2.0f));
        for (auto& v : loop.vertices) {
            v.x = cx + t * (cx - v.x);
            v.y = 0.0f + t * (0.0f - v.y);
            v.z = cz + t * (cz - v.z);
            v.arcValue = -r;
        }
        loop.cacheStale = true;
    }
    markRenderDataDirty();
}

void subPlate::resizeCableBoxLoops()
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyCableBox);
    for (SingleLine& loop : baseOutline.lines) {
        if (loop.kind != 3 || loop.vertices.empty())
            continue;
        const auto record = std::dynamic_pointer_cast<CableBoxProperty2>(library.getOrCreate(loop.refName));
        if (!record)
            continue;
        const float a = float(record->width) * 0.001f, b = float(record->length) * 0.001f;
        const float longSide = std::max(a, b), shortSide = std::min(a, b);
        auto& v = loop.vertices;
        const size_t n = v.size();
        Vector3 u = Vector3::UNIT_X;
        float best = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const auto& p = v[(i + n - 1) % n];
            const Vector3 e(v[i].x - p.x, 0, v[i].z - p.z);
            const float len = e.length();
            if (len > best) {
                best = len;
                u = e / len;
            }
        }
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (const auto& p : v) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        const Vector3 c((minX + maxX) / 2, 0, (minZ + maxZ) / 2);
        const Quaternion q = u.getRotationTo(Vector3::UNIT_X);
        std::vector<Vector3> points;
        float lowX = FLT_MAX, highX = -FLT_MAX, lowZ = FLT_MAX, highZ = -FLT_MAX;
        for (const auto& p : v) {
            const Vector3 r = q * Vector3(p.x - c.x, p.y, p.z - c.z);
            points.push_back(r);
            lowX = std::min(lowX, r.x), highX = std::max(highX, r.x);
            lowZ = std::min(lowZ, r.z), highZ = std::max(highZ, r.z);
        }
        const float extentX = highX - lowX, extentZ = highZ - lowZ;
        const float sx = std::fabs(longSide - extentX) > 0.0005f && extentX > 0.0f ? longSide / extentX : 1.0f;
        const float sz = std::fabs(shortSide - extentZ) > 0.0005f && extentZ > 0.0f ? shortSide / extentZ : 1.0f;
        const Quaternion back = q.Inverse();
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p = back * Vector3(points[i].x * sx, points[i].y, points[i].z * sz) + c;
            v[i].x = p.x, v[i].y = p.y, v[i].z = p.z;
        }
        loop.cacheStale = true;
    }
    markRenderDataDirty();
}

bool subPlate::recentreBoxOpenings()
{
    bool moved = false;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        for (size_t i = 1; i < baseOutline.lines.size(); ++i) {
            SingleLine& loop = baseOutline.lines[i];
            if (loop.kind != 3 || loop.vertices.empty())
                continue;
            float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
            for (const auto& p : loop.vertices) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            }
            const float dx = loop.centre.x - (minX + maxX) / 2, dz = loop.centre.z - (minZ + maxZ) / 2;
            if (dx == 0.0f && dz == 0.0f)
                continue;
            for (auto& p : loop.vertices)
                p.x += dx, p.z += dz;
            loop.markArcsStale();
            moved = true;
        }
    }
    if (moved)
        markRenderDataDirty();
    return moved;
}

void subPlate::classifyOutlineEdges()
{
    std::lock_guard<VORN::LightweightMutex> guard(lock);
    if (baseOutline.lines.empty())
        return;
    const float cover = effectivePlateSetting()->coverThickness;
    SingleLine& outer = baseOutline.lines.front();
    VORN::FastArray<Vector3> polygon;
    for (const auto& v : outer.vertices)
        polygon.push_back(Vector3(v.x, v.y, v.z));
    const size_t n = outer.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        SingleLine::Vertex& v = outer.vertices[i];
        const SingleLine::Vertex& u = outer.vertices[(i + n - 1) % n];
        const int32_t kept = v.edgeFlags & 0x10000000;
        if ((v.edgeFlags & ~0x10000000) != 0) {
            if (v.edgeFlags & 0x100)
                v.edgeValue = -cover;
            continue;
        }
        const float dx = v.x - u.x, dz = v.z - u.z;
        const bool alongZ = std::fabs(dz) > std::fabs(dx);
        VORN::Vector2 test((u.x + v.x) / 2, (u.z + v.z) / 2);
        if (alongZ)
            test.x += 0.001f;
        else
            test.y += 0.001f;
        const int side = (alongZ ? 0 : 2) + (pointInPolygon2D(test, polygon, 1) == 1 ? 0 : 1);
        v.edgeFlags = (edgeSupportFlags[size_t(side)] ? 1 : 4) | kept;
        v.edgeValue = 0.0f;
    }
}

}  // namespace zel
