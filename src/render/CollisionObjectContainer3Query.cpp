// The scene tree's rebuild, cull and queries.
#include <exception>

#include "model/BaseObject.h"
#include "render/CollisionManager3.h"
#include "render/CollisionObjectContainer3.h"
#include "render/overlay/TextBatch.h"

namespace zel {

namespace {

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

// An entry is considered when its mask shares at least one bit with pickQueryMask: 0x6 passes
// against 0x4, while an entry with mask 0 passes against nothing.
bool maskPasses(const CollisionEntry& e) { return (e.queryMask & pickQueryMask) != 0; }

// Bit 0x1 is enough by itself; bit 0x2 counts only when the caller accepts snappable meshes. An
// entry with flags 0x2 therefore passes with acceptSnappable true and is refused with it false.
bool selectable(const CollisionEntry& e, bool acceptSnappable)
{
    return (e.flags & 0x1) || (acceptSnappable && (e.flags & 0x2));
}

// Kind 0 is the segment tree, so its count comes from index pairs: 10 line indices give 5
// segments. Any other kind counts index triples. A trailing incomplete primitive is dropped by the
// integer division.
size_t primitiveCount(const PickMesh& mesh, const CollisionObject3& tree)
{
    return tree.kind == 0 ? mesh.lineIndices.size() / 2 : mesh.triangleIndices.size() / 3;
}

// Tests the entries of the collected nodes and appends one hit for each mesh the ray meets. An id
// is a place in both list.entries and list.items, which rebuild fills in parallel.
void rayPass(const CollisionObjectContainer3& tree, const std::vector<const KDTreeBase*>& nodes, const VORN::Ray& ray,
             CollisionHitList& hits, float tolerance, bool preferTriangles, bool snappableOnly)
{
    const CollisionObjectList& list = *tree.objects;
    for (const KDTreeBase* node : nodes) {
        for (uint32_t id : node->ids) {
            const CollisionEntry& e = list.entries[id];
            // The in-view bit 0x4 is required here, and rebuild copies only the two lower bits. A
            // freshly rebuilt tree therefore gives no ray hits until cullToFrustum has run on it.
            // With snappableOnly, bit 0x2 replaces bit 0x1 as the condition rather than adding to
            // it.
            if (!maskPasses(e) || !(e.flags & (snappableOnly ? 0x2 : 0x1)) || !(e.flags & 0x4) || !e.mesh)
                continue;
            const CollisionObject3* chosen = chooseTree(*e.mesh, preferTriangles);
            if (!chosen)
                continue;
            std::vector<PrimitiveHit> items;
            if (!chosen->queryRay(ray, tolerance, items, e.node, e.mesh->pickMargin))
                continue;
            CollisionHit hit;
            hit.mesh = list.items[id];
        hit.itemIndex = id;
            hit.itemIndex = id;
            // hit.tree points into the mesh that the snapshot owns, so the snapshot must stay with
            // the hit for as long as the tree pointer or the items are used.
            hit.snapshot = e.mesh;
            hit.tree = chosen;
            hit.node = e.node;
            hit.items = std::move(items);
            hits.push_back(std::move(hit));
        }
    }
}

// Takes the meshes of a node and of its children without any geometric test, so it may be called
// only for a node that lies wholly inside the frustum. Mask, flags and the presence of a mesh are
// still checked.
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
        CollisionHit hit;
        hit.mesh = list.items[id];
        hit.itemIndex = id;
        hit.snapshot = e.mesh;
        hit.tree = chosen;
        hit.node = e.node;
        if (flags & 0x2) {
            // The ids are offsets of each primitive's first index, not running primitive numbers:
            // 9 indices with a step of 3 give 0, 3 and 6. The loop condition leaves out an
            // incomplete primitive at the end.
            const uint32_t step = static_cast<uint32_t>(chosen->step());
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

void CollisionObjectContainer3::rebuild(const std::vector<std::shared_ptr<BaseObject>>& objectsIn,
                                        const std::vector<std::shared_ptr<TextBatch>>& textBatches)
{
    // The list belongs to this tree; only its rebuild and cull write it.
    auto& list = const_cast<CollisionObjectList&>(*objects);
    // The old nodes hold places in the list that is about to be replaced. They have to go even
    // when no mesh is left, because build is not called for an empty list.
    clear();
    std::vector<std::shared_ptr<CollisionData3>> meshes;
    meshes.reserve(objectsIn.size() + textBatches.size());
    for (const auto& object : objectsIn) {
        if (!object)
            continue;
        try {
            if (auto mesh = object->getCollisionObject())
                meshes.push_back(std::move(mesh));
        } catch (const std::exception&) {
            // An object no longer shared-owned has no pick mesh to give.
        }
    }
    for (const auto& batch : textBatches)
        if (batch)
            if (auto mesh = batch->getCollisionData())
                meshes.push_back(std::move(mesh));
    list.items = std::move(meshes);
    list.visible.clear();
    // Fresh entries keep the list parallel to the items and drop the in-view bits of the previous
    // state.
    list.entries.assign(list.items.size(), CollisionEntry());
    std::vector<uint32_t> ids(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
        const CollisionData3& record = *list.items[i];
        CollisionEntry& e = list.entries[i];
        e.mesh = record.mesh();
        e.node = record.sceneNode;
        e.flags = record.flags & 0x3;
        e.queryMask = record.queryMask;
        ids[i] = static_cast<uint32_t>(i);
    }
    if (!ids.empty())
        build(ids, 22, 2);
}

// Uses the tree's own frustum query to find the reached meshes, then writes the result back into
// the entries. The in-view bits it leaves are what rayPass and a query with requireInView depend
// on.
void CollisionObjectContainer3::cullToFrustum(const VORN::Plane planes[6])
{
    auto& list = const_cast<CollisionObjectList&>(*objects);
    CollisionHitList hits;
    hits.reserve(list.items.size() / 4);
    // Flag 1 asks for crossing without ids, since only the mesh matters here. requireInView is
    // false because the in-view bit is the result of this call and must not limit its input.
    queryFrustum(*this, planes, true, hits, 1, false, true);
    // The bit is removed from every entry before the hits set it again, so a mesh that left the
    // view loses it: 0x7 becomes 0x3 and returns to 0x7 only if it was hit.
    for (CollisionEntry& e : list.entries)
        e.flags &= ~0x4;
    list.visible.clear();
    list.visible.reserve(hits.size());
    for (CollisionHit& hit : hits) {
        list.entries[hit.itemIndex].flags |= 0x4;
        list.visible.push_back(std::move(hit.mesh));
    }
}

void CollisionObjectContainer3::queryRay(const CollisionObjectContainer3& tree, const VORN::Ray& ray,
                                         CollisionHitList& hits, float tolerance, bool preferTriangles,
                                         bool snappableOnly)
{
    if (tree.objects->entries.empty())
        return;
    std::vector<const KDTreeBase*> nodes;
    collectRayNodes(tree, ray, tolerance, nodes);
    if (hits.capacity() < 100)
        hits.reserve(100);
    // The caller may pass a list that already holds hits, so success is judged by growth and not
    // by whether the list is empty.
    const size_t before = hits.size();
    rayPass(tree, nodes, ray, hits, tolerance, preferTriangles, snappableOnly);
    // The first pass tries only the segments of a mesh that has both kinds. If nothing at all was
    // hit, the same nodes are tried again by triangles, so a ray through the middle of a face can
    // still find its mesh. Snap queries get no second pass.
    if (hits.size() == before && !preferTriangles && !snappableOnly)
        rayPass(tree, nodes, ray, hits, tolerance, true, snappableOnly);
}

void CollisionObjectContainer3::queryFrustum(const CollisionObjectContainer3& tree, const VORN::Plane planes[6],
                                             bool preferTriangles, CollisionHitList& hits, int flags,
                                             bool requireInView, bool acceptSnappable)
{
    const CollisionObjectList& list = *tree.objects;
    if (list.entries.empty())
        return;
    std::vector<std::pair<const KDTreeBase*, bool>> nodes;
    collectFrustumNodes(tree, planes, nodes);
    for (const auto& [node, inside] : nodes) {
        // A node wholly inside brings its children with it, through the recursion. For a node
        // partly inside, only its own ids are tested below, each against the planes.
        if (inside) {
            hitWholeSubtree(*node, list, preferTriangles, hits, flags, acceptSnappable);
            continue;
        }
        for (uint32_t id : node->ids) {
            const CollisionEntry& e = list.entries[id];
            if (!maskPasses(e) || !e.mesh)
                continue;
            if (requireInView && (!selectable(e, acceptSnappable) || !(e.flags & 0x4)))
                continue;
            const CollisionObject3* chosen = chooseTree(*e.mesh, preferTriangles);
            if (!chosen)
                continue;
            std::vector<uint32_t> found;
            // Room is reserved for the case that every primitive is found, and only when ids are
            // wanted.
            if (flags & 0x2)
                found.reserve(primitiveCount(*e.mesh, *chosen));
            if (!chosen->queryFrustum(planes, flags, found, e.node))
                continue;
            CollisionHit hit;
            hit.mesh = list.items[id];
        hit.itemIndex = id;
            hit.itemIndex = id;
            hit.snapshot = e.mesh;
            hit.tree = chosen;
            hit.node = e.node;
            hit.ids = std::move(found);
            hits.push_back(std::move(hit));
        }
    }
}

}  // namespace zel
