#include "wallpart/WallPartBodyMesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

std::shared_ptr<MultiLine> rectangle(float x0, float y0, float x1, float y1)
{
    auto line = std::make_shared<MultiLine>();
    line->addPoint(VORN::Vector3(x0, y0, 0));
    line->addPoint(VORN::Vector3(x1, y0, 0));
    line->addPoint(VORN::Vector3(x1, y1, 0));
    line->addPoint(VORN::Vector3(x0, y1, 0));
    line->closeCurrentLine(true);
    return line;
}

MultiLine pathAcross(const VORN::Vector3& at, float z0, float z1)
{
    MultiLine path;
    path.addPoint(VORN::Vector3(at.x, at.y, z0));
    path.addPoint(VORN::Vector3(at.x, at.y, z1));
    path.closeCurrentLine(false);
    return path;
}

void takeOrAppend(MoveableMesh& body, bool& first, const std::unique_ptr<MoveableMesh>& piece)
{
    if (!piece)
        return;
    if (first) {
        body.assign(*piece);
        first = false;
    } else {
        body.append(*piece);
    }
}

void emptyMesh(MoveableMesh& mesh) { mesh.clear(); }

// The wall's depth lines across the thickness (first the outer layer).
std::vector<std::pair<float, float>> thicknessLayers(const Wall_prefab3D& wall, const subwall_mainSetting& m, float t)
{
    const float p = m.outsidePanelThickness;
    std::vector<std::pair<float, float>> out;
    if (m.wallPrefabType == 1 || m.wallPrefabType == 3) {
        if (!m.haveOutsideComponent)
            out.emplace_back(-t / 2, p - t / 2);
        out.emplace_back(t / 2 - p, t / 2);
    } else if (m.outSidePanelHeightDifference != 0.0f || !wall.openingOutlines.empty()) {
        out.emplace_back(-t / 2, p - t / 2);
        out.emplace_back(p - t / 2, t / 2);
    } else {
        out.emplace_back(-t / 2, t / 2);
    }
    return out;
}

}  // namespace

std::shared_ptr<MoveableMesh> makeBoxMesh(const VORN::Vector3& c, const VORN::Vector3& s)
{
    auto mesh = std::make_shared<MoveableMesh>();
    const float h = s.z / 2;
    const VORN::Vector3 p[8] = {{c.x, c.y, c.z - h},           {c.x + s.x, c.y, c.z - h}, {c.x + s.x, c.y + s.y, c.z - h},
                                {c.x, c.y + s.y, c.z - h},     {c.x, c.y, c.z + h},       {c.x + s.x, c.y, c.z + h},
                                {c.x + s.x, c.y + s.y, c.z + h}, {c.x, c.y + s.y, c.z + h}};
    for (const VORN::Vector3& v : p)
        mesh->positions->push_back(v);
    static constexpr int loops[6][4] = {{0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {3, 7, 6, 2}};
    for (const auto& loop : loops) {
        PolygonData polygon;
        VORN::FastArray<int> indices;
        for (int i : loop)
            indices.push_back(i);
        polygon.loops.push_back(std::move(indices));
        mesh->polygons->push_back(std::move(polygon));
    }
    mesh->bounds = VORN::Aabb::newFromExtents(p[0], p[6]);
    return mesh;
}

std::vector<std::shared_ptr<MultiLine>> wallPartFaceRegion(const subwall_base& part, int layerMask, bool raiseTop)
{
    std::vector<std::shared_ptr<MultiLine>> out;
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    if (!wall || !wall->mainSetting || (part.size.x == 0 && part.size.y == 0 && part.size.z == 0))
        return out;
    const VORN::Vector3 o = part.getPosition();
    const float top = part.size.y + (raiseTop ? wall->mainSetting->outSidePanelHeightDifference : 0.0f);
    std::shared_ptr<MultiLine> face = rectangle(0, 0, part.size.x, top);
    // Openings of the layer that lie wholly inside the face become its holes.
    for (const SingleLine& outline : wall->openingOutlines) {
        if (!(outline.kind & layerMask) || outline.vertices.size() < 3)
            continue;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const auto& v : outline.vertices) {
            x0 = std::min(x0, v.x - o.x);
            x1 = std::max(x1, v.x - o.x);
            y0 = std::min(y0, v.y - o.y);
            y1 = std::max(y1, v.y - o.y);
        }
        if (x0 <= 0 || y0 <= 0 || x1 >= part.size.x || y1 >= top)
            continue;
        SingleLine hole = outline;
        for (auto& v : hole.vertices) {
            v.x -= o.x;
            v.y -= o.y;
            v.z = 0;
        }
        hole.closed = true;
        face->addLine(hole);
    }
    out.push_back(face);
    return out;
}

void addLayerStepFaces(MoveableMesh& mesh, const std::vector<std::shared_ptr<MultiLine>>& outer,
                       const std::vector<std::shared_ptr<MultiLine>>& inner, float z)
{
    // The regions are rectangles over the same length (with the same holes where both hold
    // them); their difference is the strip by which one stands higher.
    auto topOf = [](const std::vector<std::shared_ptr<MultiLine>>& regions, float& x0, float& x1, float& y1) {
        if (regions.empty() || regions.front()->lines.empty())
            return false;
        const SingleLine& r = regions.front()->lines.front();
        x0 = 1e30f;
        x1 = -1e30f;
        y1 = -1e30f;
        for (const auto& v : r.vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
        return true;
    };
    float ox0, ox1, oy1, ix0, ix1, iy1;
    if (!topOf(outer, ox0, ox1, oy1) || !topOf(inner, ix0, ix1, iy1) || std::fabs(oy1 - iy1) <= 1e-6f)
        return;
    const float lo = std::min(oy1, iy1), hi = std::max(oy1, iy1);
    const float x0 = oy1 > iy1 ? ox0 : ix0, x1 = oy1 > iy1 ? ox1 : ix1;
    const int base = int(mesh.positions->size());
    for (const VORN::Vector3& v : {VORN::Vector3(x0, lo, z), VORN::Vector3(x1, lo, z), VORN::Vector3(x1, hi, z),
                                   VORN::Vector3(x0, hi, z)})
        mesh.positions->push_back(v);
    PolygonData polygon;
    VORN::FastArray<int> loop;
    for (int i = 0; i < 4; ++i)
        loop.push_back(base + i);
    polygon.loops.push_back(std::move(loop));
    mesh.polygons->push_back(std::move(polygon));
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.computeBounds();
}

bool buildBodyMesh(subwall_base& part, const VORN::Vector3& o, const VORN::Vector3& s, bool singleLayer)
{
    if (!part.dirtyFlags[2])
        return false;
    part.dirtyFlags[2] = 0;
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    if (!wall || !wall->mainSetting)
        return false;
    MoveableMesh& body = *part.bodyMesh;
    const float m = kMinWallPartSize - 0.0001f;
    if (s.x <= m || s.y <= m || s.z == 0) {
        emptyMesh(body);
        return false;
    }
    const subwall_mainSetting& ms = *wall->mainSetting;
    const int32_t t = ms.wallPrefabType;
    const bool doubleSkin = t == 1 || t == 3;
    const auto layers = thicknessLayers(*wall, ms, s.z);
    bool first = true;
    if ((wall->openingOutlines.empty() && ms.outSidePanelHeightDifference == 0.0f) || layers.size() < 2) {
        MultiLine path;
        if (singleLayer || !doubleSkin) {
            path = pathAcross(o, o.z - s.z / 2, o.z + s.z / 2);
        } else {
            const float p = ms.outsidePanelThickness;
            if (!ms.haveOutsideComponent)
                path.addLine(pathAcross(o, o.z - s.z / 2, o.z - s.z / 2 + p).lines.front());
            path.addLine(pathAcross(o, o.z + s.z / 2 - p, o.z + s.z / 2).lines.front());
        }
        std::shared_ptr<MultiLine> profile = rectangle(0, 0, s.x, s.y);
        std::unique_ptr<MoveableMesh> made = buildExtrudedMesh(profile, path, 3, false, 24);
        takeOrAppend(body, first, made);
        if (first)
            emptyMesh(body);
        return true;
    }
    const auto r16 = wallPartFaceRegion(part, 16, false);
    const auto r32 = wallPartFaceRegion(part, 32, true);
    const int c1 = doubleSkin ? 3 : 1;
    const int c2 = doubleSkin ? c1 : 2;
    const MultiLine outerPath = pathAcross(o, o.z + layers[0].first, o.z + layers[0].second);
    const MultiLine innerPath = pathAcross(o, o.z + layers[1].first, o.z + layers[1].second);
    for (const auto& region : r32)
        takeOrAppend(body, first, buildExtrudedMesh(region, outerPath, c1, false, 24));
    for (const auto& region : r16)
        takeOrAppend(body, first, buildExtrudedMesh(region, innerPath, c2, false, 24));
    if (first) {
        emptyMesh(body);
        return true;
    }
    if (!doubleSkin)
        addLayerStepFaces(body, r32, r16, o.z + layers[0].second);
    return true;
}

}  // namespace zel
