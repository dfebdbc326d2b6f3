#include "render/CollisionData3.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "frame/MemoryPool.h"
#include "geometry/SpatialTests.h"
#include "vorn/core/Math.h"
#include "vorn/core/SceneNode.h"

namespace zel {

using VORN::Aabb;
using VORN::Plane;
using VORN::Quaternion;
using VORN::Ray;
using VORN::Vector3;

void fetchSegment(const PickMesh& mesh, uint32_t id, Vector3 out[2])
{
    for (uint32_t k = 0; k < 2; ++k)
        out[k] = mesh.vertices[static_cast<size_t>(mesh.lineIndices[id + k])];
}

void fetchTriangle(const PickMesh& mesh, uint32_t id, Vector3 out[3])
{
    for (uint32_t k = 0; k < 3; ++k)
        out[k] = mesh.vertices[static_cast<size_t>(mesh.triangleIndices[id + k])];
}

namespace {

int corners(int32_t kind) { return kind == 0 ? 2 : 3; }

void fetch(const PickMesh& mesh, int32_t kind, uint32_t id, Vector3 out[3])
{
    if (kind == 0)
        fetchSegment(mesh, id, out);
    else
        fetchTriangle(mesh, id, out);
}

bool scaled(const Vector3& s)
{
    return std::fabs(s.x - 1) > 1e-4f || std::fabs(s.y - 1) > 1e-4f || std::fabs(s.z - 1) > 1e-4f;
}

Vector3 toLocal(const Vector3& w, const Vector3& position, const Quaternion& inverse, const Vector3& scale)
{
    const Vector3 r = inverse * (w - position);
    return Vector3(r.x / scale.x, r.y / scale.y, r.z / scale.z);
}

}  // namespace

int32_t CollisionObject3::classify(uint32_t id) const
{
    Vector3 v[3];
    fetch(*owner, kind, id, v);
    int inside = 0;
    const int n = corners(kind);
    for (int k = 0; k < n; ++k)
        inside += firstChild->bounds.contains(v[k]) ? 1 : 0;
    return inside == n ? -1 : inside == 0 ? 1 : 0;
}

Aabb CollisionObject3::computeBounds(const std::vector<uint32_t>& list) const
{
    if (list.empty())
        return bounds;
    Vector3 mn(3.4028235e38f), mx(-3.4028235e38f);
    for (uint32_t id : list) {
        Vector3 v[3];
        fetch(*owner, kind, id, v);
        for (int k = 0; k < corners(kind); ++k) {
            mn.makeFloor(v[k]);
            mx.makeCeil(v[k]);
        }
    }
    return Aabb::newFromExtents(mn, mx);
}

void CollisionObject3::rayNode(const KDTreeBase& node, const Ray& ray, float tolerance,
                               std::vector<PrimitiveHit>& hits) const
{
    Aabb grown = node.bounds;
    if (kind == 0 && grown.isFinite())
        grown.m_halfSize += Vector3(tolerance, tolerance, tolerance);
    if (!rayHitAabb(ray, grown, nullptr, nullptr))
        return;
    for (uint32_t id : node.ids) {
        Vector3 v[3];
        fetch(*owner, kind, id, v);
        if (kind == 1) {
            const auto r = VORN::Math::intersects(ray, v[0], v[1], v[2], true, true);
            if (r.first)
                hits.push_back({r.second, id});
        } else {
            float separation = 0;
            const RayNearResult r = rayNearSegment3D(ray, tolerance, v[0], v[1], &separation);
            // The ray parameter of the closest approach plus twice the miss distance, so a
            // segment passed closely wins over one passed at the edge of the tolerance.
            if (r.hit)
                hits.push_back({r.value + separation, id});
        }
    }
    if (node.firstChild)
        rayNode(*node.firstChild, ray, tolerance, hits);
    if (node.secondChild)
        rayNode(*node.secondChild, ray, tolerance, hits);
}

bool CollisionObject3::queryRay(const Ray& worldRay, float tolerance, std::vector<PrimitiveHit>& hits,
                                const VORN::SceneNode* node, float pickMargin) const
{
    Ray ray = worldRay;
    Vector3 position = Vector3::ZERO, scale = Vector3::UNIT_SCALE;
    Quaternion orientation = Quaternion::IDENTITY;
    if (node) {
        position = node->_getDerivedPosition();
        orientation = node->_getDerivedOrientation();
        scale = node->_getDerivedScale();
        const Quaternion inverse = orientation.Inverse();
        const bool uniform = scale.x == scale.y && scale.y == scale.z;
        if (uniform) {
            ray = Ray((inverse * (worldRay.getOrigin() - position)) / scale.x, inverse * worldRay.getDirection());
        } else {
            const Vector3 o = toLocal(worldRay.getOrigin(), position, inverse, scale);
            const Vector3 e = toLocal(worldRay.getOrigin() + worldRay.getDirection(), position, inverse, scale);
            ray = Ray(o, (e - o).normalisedCopy());
        }
        tolerance /= std::min({scale.x, scale.y, scale.z});
    }
    tolerance += pickMargin;
    if (hits.capacity() < 100)
        hits.reserve(127);
    const size_t before = hits.size();
    rayNode(*this, ray, tolerance, hits);
    if (node && scaled(scale))
        for (size_t k = before; k < hits.size(); ++k) {
            const Vector3 local = ray.getPoint(hits[k].distance);
            const Vector3 world = position + orientation * (scale * local);
            hits[k].distance = (world - worldRay.getOrigin()).length();
        }
    std::sort(hits.begin(), hits.end(),
              [](const PrimitiveHit& a, const PrimitiveHit& b) { return a.distance < b.distance; });
    return hits.size() > before;
}

bool CollisionObject3::primitiveCrosses(uint32_t id, const Plane planes[6]) const
{
    Vector3 v[3];
    fetch(*owner, kind, id, v);
    return kind == 0 ? clipSegmentToPlanes(planes, 1, v[0], v[1]) : triangleInPlanes(planes, 1, v[0], v[1], v[2]);
}

bool CollisionObject3::primitiveInside(uint32_t id, const Plane planes[6]) const
{
    Vector3 v[3];
    fetch(*owner, kind, id, v);
    return kind == 0 ? clipSegmentToPlanes(planes, 0, v[0], v[1]) : triangleInPlanes(planes, 0, v[0], v[1], v[2]);
}

bool CollisionObject3::frustumNode(const KDTreeBase& node, const Plane planes[6], int flags,
                                   std::vector<uint32_t>& found, bool root) const
{
    const bool crossing = (flags & 1) != 0, collect = (flags & 2) != 0;
    FrustumResult box;
    if (node.bounds.isNull())
        box = {false, false};
    else if (node.bounds.isInfinite())
        box = {true, true};
    else
        box = (crossing || collect) ? sphereOfAabbInPlanes(planes, node.bounds) : aabbInPlanes(planes, node.bounds);
    if (!box.intersects)
        return false;
    const auto everything = [&]() {
        if (!collect)
            return true;
        if (root) {
            const size_t count = kind == 0 ? owner->lineIndices.size() : owner->triangleIndices.size();
            for (size_t id = 0; id + static_cast<size_t>(step()) <= count; id += static_cast<size_t>(step()))
                found.push_back(static_cast<uint32_t>(id));
        } else {
            appendSubtreeIds(node, found);
        }
        return true;
    };
    if (box.inside)
        return everything();
    if (crossing) {
        if (!collect) {
            for (uint32_t id : node.ids)
                if (primitiveCrosses(id, planes))
                    return true;
            return (node.firstChild && frustumNode(*node.firstChild, planes, flags, found, false)) ||
                   (node.secondChild && frustumNode(*node.secondChild, planes, flags, found, false));
        }
        const size_t before = found.size();
        for (uint32_t id : node.ids)
            if (primitiveCrosses(id, planes))
                found.push_back(id);
        if (node.firstChild)
            frustumNode(*node.firstChild, planes, flags, found, false);
        if (node.secondChild)
            frustumNode(*node.secondChild, planes, flags, found, false);
        return found.size() > before;
    }
    // Window test: every primitive of the mesh must lie inside.
    const size_t count = kind == 0 ? owner->lineIndices.size() : owner->triangleIndices.size();
    for (size_t id = 0; id + static_cast<size_t>(step()) <= count; id += static_cast<size_t>(step()))
        if (!primitiveInside(static_cast<uint32_t>(id), planes))
            return false;
    return everything();
}

bool CollisionObject3::queryFrustum(const Plane worldPlanes[6], int flags, std::vector<uint32_t>& found,
                                    const VORN::SceneNode* node) const
{
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = worldPlanes[i];
    if (node) {
        const Vector3 position = node->_getDerivedPosition();
        const Quaternion inverse = node->_getDerivedOrientation().Inverse();
        const Vector3 scale = node->_getDerivedScale();
        const bool uniform = scale.x == scale.y && scale.y == scale.z;
        for (int i = 0; i < 6; ++i) {
            const Vector3 p = worldPlanes[i].normal * -worldPlanes[i].d;
            if (uniform) {
                planes[i] = Plane(inverse * worldPlanes[i].normal, toLocal(p, position, inverse, scale));
            } else {
                // Two further points of the plane, carried through the same transform.
                const Quaternion r = Vector3::UNIT_Y.getRotationTo(worldPlanes[i].normal);
                const Vector3 P = toLocal(p, position, inverse, scale);
                const Vector3 A = toLocal(p + r * Vector3::UNIT_X, position, inverse, scale);
                const Vector3 B = toLocal(p + r * Vector3::UNIT_Z, position, inverse, scale);
                planes[i] = Plane((B - P).normalisedCopy().crossProduct((A - P).normalisedCopy()), P);
            }
        }
    }
    found.reserve(found.size() + (kind == 0 ? owner->lineIndices.size() : owner->triangleIndices.size()) /
                                     static_cast<size_t>(step()));
    const size_t before = found.size();
    const bool result = frustumNode(*this, planes, flags, found, true);
    return (flags & 2) ? found.size() > before : result;
}

std::shared_ptr<PickMesh> buildPickMesh(const Vector3Array* positions, const IndexArray* lineIndices,
                                        const IndexArray* triangleIndices, float pickMargin,
                                        const Vector3Array* facePositions)
{
    auto mesh = std::make_shared<PickMesh>();
    mesh->pickMargin = pickMargin;
    const size_t lineCount = positions ? positions->size() : 0;
    if (positions)
        mesh->vertices.assign(positions->begin(), positions->end());
    // Face positions follow the line positions in the one vertex array; triangle indices are
    // shifted past the line positions.
    size_t faceBase = 0, faceCount = lineCount;
    if (facePositions) {
        faceBase = lineCount;
        faceCount = facePositions->size();
        mesh->vertices.reserveMore(faceCount);
        for (const Vector3& v : *facePositions)
            mesh->vertices.push_back(v);
    }
    const size_t n = mesh->vertices.size();
    auto copyValid = [](const IndexArray* from, FastArray_MA<int32_t>& to, size_t step, size_t base, size_t count) {
        if (!from)
            return;
        for (size_t k = 0; k + step <= from->size(); k += step) {
            bool ok = true;
            for (size_t c = 0; c < step; ++c)
                ok = ok && (*from)[k + c] >= 0 && static_cast<size_t>((*from)[k + c]) < count;
            if (ok)
                for (size_t c = 0; c < step; ++c)
                    to.push_back(static_cast<int32_t>(static_cast<size_t>((*from)[k + c]) + base));
        }
    };
    copyValid(lineIndices, mesh->lineIndices, 2, 0, lineCount);
    copyValid(triangleIndices, mesh->triangleIndices, 3, faceBase, faceCount);
    auto ids = [](size_t count, uint32_t step) {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i + step <= count; i += step)
            v.push_back(i);
        return v;
    };
    if (!mesh->lineIndices.empty() && n)
        mesh->lineTree.build(ids(mesh->lineIndices.size(), 2), 5, 32);
    if (!mesh->triangleIndices.empty() && n)
        mesh->triangleTree.build(ids(mesh->triangleIndices.size(), 3), 5, 32);
    return mesh;
}

CollisionData3::CollisionData3() : mesh_(std::make_shared<PickMesh>()) {}

std::shared_ptr<const PickMesh> CollisionData3::mesh() const { return std::atomic_load(&mesh_); }

void CollisionData3::publish(std::shared_ptr<const PickMesh> next) { std::atomic_store(&mesh_, std::move(next)); }

void CollisionData3::publishMesh(const GeoMeshData& data)
{
    publish(buildPickMesh(data.linePositions.get(), data.lineIndices.get(), data.triangleIndices.get(),
                          data.pickMargin, data.meshPositions.get()));
    meshKind = data.meshKind;
}

bool CollisionData3::queryRay(const Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits, bool triangles) const
{
    const auto m = mesh();
    return (triangles ? m->triangleTree : m->lineTree).queryRay(ray, tolerance, hits, sceneNode, m->pickMargin);
}

bool CollisionData3::queryFrustum(const Plane planes[6], int queryFlags, std::vector<uint32_t>& found,
                                  bool triangles) const
{
    const auto m = mesh();
    return (triangles ? m->triangleTree : m->lineTree).queryFrustum(planes, queryFlags, found, sceneNode);
}

size_t CollisionData3::TreeView::totalItems() const
{
    const auto m = record->mesh();
    return (kind == 0 ? m->lineTree : m->triangleTree).totalItems();
}

size_t CollisionData3::CountView::size() const
{
    const auto m = record->mesh();
    return which == 0 ? m->vertices.size() : which == 1 ? m->lineIndices.size() : m->triangleIndices.size();
}

std::shared_ptr<CollisionData3> makeCollisionData()
{
    if (MemoryPool_CollsionData::getSingletonPtr())
        return std::allocate_shared<CollisionData3>(Allocator<CollisionData3, MemoryPool_CollsionData>());
    return std::make_shared<CollisionData3>();
}

}  // namespace zel
