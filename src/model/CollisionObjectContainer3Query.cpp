// The scene tree's gathering, rebuild, cull and queries.
#include <algorithm>
#include <cmath>
#include <exception>

#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneNode.h"

namespace zel {

using VORN::Plane;
using VORN::Quaternion;
using VORN::Ray;
using VORN::Vector3;

// Scale acts first, then rotation, then translation. With scale (2,2,2), a quarter turn about Z
// and position (5,0,0), the local point (1,0,0) becomes (2,0,0), then (0,2,0), then (5,2,0).
// toLocal undoes these steps in reverse, so the two must change together.
VORN::Vector3 PickTransform::toWorld(const Vector3& local) const
{
    return identity ? local : position + orientation * (scale * local);
}

CollisionEntry makeCollisionEntry(const CollisionData3& record)
{
    CollisionEntry e;
    e.mesh = record.mesh();
    e.bounds = record.bounds;
    // The in-view bit 0x4 is masked off, so a new entry stays out of ray queries until
    // cullToFrustum sets it.
    e.flags = record.flags & 0x3;
    e.queryMask = record.queryMask;
    // Without a node transform.identity keeps its default of true, and the queries then skip the
    // conversion between frames.
    if (const VORN::SceneNode* node = record.sceneNode) {
        e.transform.position = node->_getDerivedPosition();
        e.transform.orientation = node->_getDerivedOrientation();
        e.transform.scale = node->_getDerivedScale();
        e.transform.identity = false;
    }
    return e;
}

namespace {

bool unitScale(const Vector3& s) { return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

// Each scale component is a divisor here, so none may be zero; rayInMesh drops such a transform
// before it queries the tree with the result.
Vector3 toLocal(const PickTransform& t, const Vector3& world)
{
    const Vector3 r = t.orientation.Inverse() * (world - t.position);
    return Vector3(r.x / t.scale.x, r.y / t.scale.y, r.z / t.scale.z);
}

// Ray query of one mesh tree in the mesh's own frame; distances are along the world ray.
bool rayInMesh(const CollisionObject3& tree, const PickMesh& mesh, const PickTransform& t, const Ray& worldRay,
               float tolerance, std::vector<PrimitiveHit>& items)
{
    if (t.identity)
        return tree.queryRay(worldRay, tolerance, items, nullptr, mesh.pickMargin);
    // Two points of the ray are converted instead of its direction, so that rotation and uneven
    // scale both act on it. Normalising afterwards makes the tree's distances lengths in mesh
    // units.
    const Vector3 o = toLocal(t, worldRay.getOrigin());
    const Vector3 e = toLocal(t, worldRay.getOrigin() + worldRay.getDirection());
    const Ray local(o, (e - o).normalisedCopy());
    // The tolerance is a world length and must become a local one. Dividing by the smallest scale
    // gives the widest local tolerance, so nothing within reach is lost on any axis: scale
    // (1,2,0.5) and tolerance 0.1 give 0.1 / 0.5 = 0.2.
    const float shrink = std::min({std::fabs(t.scale.x), std::fabs(t.scale.y), std::fabs(t.scale.z)});
    // Written as a negated comparison so that a NaN is turned away together with zero.
    if (!(shrink > 0.0f))
        return false;
    if (!tree.queryRay(local, tolerance / shrink, items, nullptr, mesh.pickMargin))
        return false;
    // Rotation and translation keep lengths, so only a scaled mesh needs its distances measured
    // again in the world. With scale 2 along the ray, a local distance of 3 becomes 6.
    if (!unitScale(t.scale)) {
        for (PrimitiveHit& h : items)
            h.distance = (t.toWorld(local.getPoint(h.distance)) - worldRay.getOrigin()).length();
        std::sort(items.begin(), items.end(),
                  [](const PrimitiveHit& a, const PrimitiveHit& b) { return a.distance < b.distance; });
    }
    return true;
}

// World planes carried into a mesh's frame: n.x + d = 0 with x = P + R(S l) gives
// (S R^-1 n).l + (n.P + d) = 0.
void planesToLocal(const PickTransform& t, const Plane world[6], Plane local[6])
{
    const Quaternion inverse = t.orientation.Inverse();
    for (int i = 0; i < 6; ++i) {
        if (t.identity) {
            local[i] = world[i];
            continue;
        }
        // The normal is multiplied by the scale, not divided. World plane x = 4 is n (1,0,0), d
        // -4; position (2,0,0) and scale 2 give n (2,0,0), d -2, then n (1,0,0), d -1 after the
        // division below: local x = 1, which maps back to 4.
        Vector3 n = t.scale * (inverse * world[i].normal);
        float d = world[i].normal.dotProduct(t.position) + world[i].d;
        const float length = n.length();
        // Dividing both parts by one length leaves the plane where it is and makes n.l + d a
        // distance in mesh units. A zero normal, which a zero scale can produce, is left alone to
        // avoid dividing by zero.
        if (length > 0.0f) {
            n /= length;
            d /= length;
        }
        local[i].normal = n;
        local[i].d = d;
    }
}

// With preferTriangles the triangle tree when the mesh has triangles, else the segment tree;
// without it the other way round. Null when the mesh has neither.
const CollisionObject3* chooseTree(const PickMesh& mesh, bool preferTriangles)
{
    const bool lines = mesh.lineIndices.size() >= 2;
    const bool triangles = mesh.triangleIndices.size() >= 3;
    if (preferTriangles)
        return triangles ? &mesh.triangleTree : lines ? &mesh.lineTree : nullptr;
    return lines ? &mesh.lineTree : triangles ? &mesh.triangleTree : nullptr;
}

bool maskPasses(const CollisionEntry& e) { return (e.queryMask & pickQueryMask) != 0; }

bool selectable(const CollisionEntry& e, bool acceptSnappable)
{
    return (e.flags & 0x1) || (acceptSnappable && (e.flags & 0x2));
}

// id indexes items and entries alike, so the two lists must stay parallel. tree points into the
// mesh that snapshot owns, so the hit can still be read after the list is refilled.
CollisionHit makeHit(const CollisionObjectList& list, uint32_t id, const CollisionObject3* tree)
{
    CollisionHit hit;
    hit.mesh = list.items[id];
    hit.snapshot = list.entries[id].mesh;
    hit.tree = tree;
    hit.transform = list.entries[id].transform;
    hit.itemIndex = id;
    return hit;
}

void rayPass(const CollisionObjectContainer3& tree, const std::vector<const KDTreeBase*>& nodes, const Ray& ray,
             CollisionHitList& hits, float tolerance, bool preferTriangles, bool snappableOnly)
{
    const CollisionObjectList& list = *tree.objects;
    for (const KDTreeBase* node : nodes) {
        for (uint32_t id : node->ids) {
            const CollisionEntry& e = list.entries[id];
            // snappableOnly swaps the pickable bit for the snappable one instead of adding it, so
            // a mesh that is only pickable is then skipped. The 0x4 test ties ray queries to the
            // last cull.
            if (!maskPasses(e) || !(e.flags & (snappableOnly ? 0x2 : 0x1)) || !(e.flags & 0x4) || !e.mesh)
                continue;
            const CollisionObject3* chosen = chooseTree(*e.mesh, preferTriangles);
            if (!chosen)
                continue;
            std::vector<PrimitiveHit> items;
            if (!rayInMesh(*chosen, *e.mesh, e.transform, ray, tolerance, items))
                continue;
            CollisionHit hit = makeHit(list, id, chosen);
            hit.items = std::move(items);
            hits.push_back(std::move(hit));
        }
    }
}

void hitWholeSubtree(const KDTreeBase& node, const CollisionObjectList& list, bool preferTriangles,
                     CollisionHitList& hits, int flags, bool acceptSnappable)
{
    for (uint32_t id : node.ids) {
        const CollisionEntry& e = list.entries[id];
        if (!maskPasses(e) || !selectable(e, acceptSnappable) || !e.mesh)
            continue;
        const CollisionObject3* chosen = chooseTree(*e.mesh, preferTriangles);
        if (!chosen)
            continue;
        CollisionHit hit = makeHit(list, id, chosen);
        if (flags & 0x2) {
            const uint32_t step = static_cast<uint32_t>(chosen->step());
            // An id is the position of a primitive's first index, not its ordinal. With step 3 and
            // 10 indices the loop gives 0, 3 and 6; the incomplete tail is left out.
            const size_t count = chosen->kind == 0 ? e.mesh->lineIndices.size() : e.mesh->triangleIndices.size();
            hit.ids.reserve(count / step);
            for (uint32_t p = 0; p + step <= count; p += step)
                hit.ids.push_back(p);
        }
        hits.push_back(std::move(hit));
    }
    if (node.firstChild)
        hitWholeSubtree(*node.firstChild, list, preferTriangles, hits, flags, acceptSnappable);
    if (node.secondChild)
        hitWholeSubtree(*node.secondChild, list, preferTriangles, hits, flags, acceptSnappable);
}

}  // namespace

void CollisionObjectContainer3::gatherMeshes(const std::vector<std::shared_ptr<BaseObject>>& objectsIn,
                                             const std::vector<std::shared_ptr<TextBatch>>& textBatches,
                                             std::vector<std::shared_ptr<CollisionData3>>& meshes,
                                             std::vector<CollisionEntry>& entries)
{
    meshes.clear();
    entries.clear();
    meshes.reserve(objectsIn.size() + textBatches.size());
    entries.reserve(objectsIn.size() + textBatches.size());
    // Adds to both lists or to neither, so index i means the same mesh in each. The entry is made
    // first because the move empties the pointer.
    const auto add = [&](std::shared_ptr<CollisionData3> mesh) {
        if (!mesh)
            return;
        entries.push_back(makeCollisionEntry(*mesh));
        meshes.push_back(std::move(mesh));
    };
    for (const auto& object : objectsIn) {
        if (!object)
            continue;
        // The try sits inside the loop, so one object without an owner does not stop the rest from
        // being gathered.
        try {
            add(object->getCollisionObject());
        } catch (const std::bad_weak_ptr&) {
            // An object that is no longer shared-owned has no pick mesh to give.
        }
    }
    for (const auto& batch : textBatches)
        if (batch)
            add(batch->getCollisionData());
}

void CollisionObjectContainer3::rebuild(std::vector<std::shared_ptr<CollisionData3>> meshes,
                                        std::vector<CollisionEntry> entries)
{
    // The list belongs to this tree; only its rebuild and cull write it.
    auto& list = const_cast<CollisionObjectList&>(*objects);
    clear();
    list.visible.clear();
    list.items = std::move(meshes);
    list.entries = std::move(entries);
    // Makes entries as long as items. A missing entry becomes a blank one with no mesh and mask 0,
    // which the queries skip; a surplus one is dropped.
    list.entries.resize(list.items.size());
    std::vector<uint32_t> ids(list.items.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<uint32_t>(i);
    if (!ids.empty())
        build(ids, 22, 2);
}

void CollisionObjectContainer3::cullToFrustum(const Plane planes[6])
{
    auto& list = const_cast<CollisionObjectList&>(*objects);
    CollisionHitList hits;
    hits.reserve(list.items.size() / 4);
    // requireInView is false because this call works out the in-view bits; asking for them would
    // keep a mesh that left the view from coming back. Flag value 1 means crossing, with no
    // primitive ids collected.
    queryFrustum(*this, planes, true, hits, 1, false, true);
    // The bits of the previous cull go before the new ones are set; otherwise meshes that left the
    // view would stay open to ray queries.
    for (CollisionEntry& e : list.entries)
        e.flags &= ~0x4;
    list.visible.clear();
    list.visible.reserve(hits.size());
    for (CollisionHit& hit : hits) {
        list.entries[hit.itemIndex].flags |= 0x4;
        list.visible.push_back(std::move(hit.mesh));
    }
}

void CollisionObjectContainer3::queryRay(const CollisionObjectContainer3& tree, const Ray& ray, CollisionHitList& hits,
                                         float tolerance, bool preferTriangles, bool snappableOnly)
{
    if (tree.objects->entries.empty())
        return;
    std::vector<const KDTreeBase*> nodes;
    collectRayNodes(tree, ray, tolerance, nodes);
    if (hits.capacity() < 100)
        hits.reserve(100);
    // hits may already hold results from the caller, so the fallback below compares with this
    // count, not with zero.
    const size_t before = hits.size();
    rayPass(tree, nodes, ray, hits, tolerance, preferTriangles, snappableOnly);
    // The first pass tested meshes that have segments on those alone, so a ray through the middle
    // of a face can miss. The second tries triangles, and runs just when the first added nothing.
    if (hits.size() == before && !preferTriangles && !snappableOnly)
        rayPass(tree, nodes, ray, hits, tolerance, true, snappableOnly);
}

void CollisionObjectContainer3::queryFrustum(const CollisionObjectContainer3& tree, const Plane planes[6],
                                             bool preferTriangles, CollisionHitList& hits, int flags,
                                             bool requireInView, bool acceptSnappable)
{
    const CollisionObjectList& list = *tree.objects;
    if (list.entries.empty())
        return;
    std::vector<std::pair<const KDTreeBase*, bool>> nodes;
    collectFrustumNodes(tree, planes, nodes);
    for (const auto& [node, inside] : nodes) {
        if (inside) {
            hitWholeSubtree(*node, list, preferTriangles, hits, flags, acceptSnappable);
            continue;
        }
        // A node that is only partly inside proves nothing about its meshes, so each is tested
        // against the planes in its own frame.
        for (uint32_t id : node->ids) {
            const CollisionEntry& e = list.entries[id];
            if (!maskPasses(e) || !e.mesh)
                continue;
            if (requireInView && (!selectable(e, acceptSnappable) || !(e.flags & 0x4)))
                continue;
            const CollisionObject3* chosen = chooseTree(*e.mesh, preferTriangles);
            if (!chosen)
                continue;
            Plane local[6];
            planesToLocal(e.transform, planes, local);
            std::vector<uint32_t> found;
            if (flags & 0x2)
                found.reserve(chosen->kind == 0 ? e.mesh->lineIndices.size() / 2 : e.mesh->triangleIndices.size() / 3);
            if (!chosen->queryFrustum(local, flags, found, nullptr))
                continue;
            CollisionHit hit = makeHit(list, id, chosen);
            hit.ids = std::move(found);
            hits.push_back(std::move(hit));
        }
    }
}

}  // namespace zel
