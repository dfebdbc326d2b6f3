/*
 * Answers ray and frustum picks on a mesh of segments or triangles. buildPickMesh copies the
 * usable index groups into one mesh and builds a tree for each kind; the record hands that mesh
 * out through an atomically swapped shared pointer, building an announced one under a lock when it
 * is first read. A query brings the ray or planes into the node's local space, descends the tree
 * by its boxes and tests single primitives. Large nodes also hold a box hierarchy that spares a
 * ray most of the primitive tests.
 */
#include "render/CollisionData3.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "geometry/SpatialTests.h"
#include "render/RecycledBlocks.h"
#include "runtime/MemoryPool.h"
#include "vorn/core/Math.h"
#include "vorn/core/SceneNode.h"

namespace zel {

using VORN::Aabb;
using VORN::Plane;
using VORN::Quaternion;
using VORN::Ray;
using VORN::Vector3;

// The id is the place of the segment's first index in lineIndices, not a segment number: the third
// segment has id 4 and reads entries 4 and 5. Nothing is range checked here; buildPickMesh has
// already dropped groups that point outside the vertices.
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

// A scale within 1e-4 of one on all three axes counts as none, and queryRay then keeps its local
// distances unconverted.
bool scaled(const Vector3& s)
{
    return std::fabs(s.x - 1) > 1e-4f || std::fabs(s.y - 1) > 1e-4f || std::fabs(s.z - 1) > 1e-4f;
}

// Undoes the node's transform in reverse order: translation, rotation, then scale. The way back in
// queryRay is position + orientation * (scale * local), so the two must change together. No
// component of scale may be zero.
Vector3 toLocal(const Vector3& w, const Vector3& position, const Quaternion& inverse, const Vector3& scale)
{
    const Vector3 r = inverse * (w - position);
    return Vector3(r.x / scale.x, r.y / scale.y, r.z / scale.z);
}

}  // namespace

// Counts the corners inside the first child's box, so that child and its bounds must exist before
// the call. All corners in gives -1, none gives 1, a mixture 0: a triangle with two of its three
// corners inside gives 0. A primitive that cuts through the box with no corner in it also gives 1.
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
    // An empty list has no extent, and going on would build a box from the inverted start values
    // below. The node keeps the bounds it has.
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

// A bounding-volume hierarchy over one node's primitives: boxes of the primitives, split at the
// median centre along the widest axis down to leaves of a few. The walk tests the ray's whole
// line against boxes grown by a margin that covers the primitive tests' rounding (and twice the
// tolerance for segments, whose test measures from the line, behind the origin too), so it
// passes every primitive the node's list would pass; primitives with a non-finite corner are
// tested every time.
struct CollisionObject3::RayIndex {
    struct Box {
        float lo[3], hi[3];
    };
    struct Node {
        Box box;
        uint32_t first = 0;  // leaf: items[first, first + count); inner: index of the second child
        uint32_t count = 0;  // 0 for an inner node, whose first child follows it
    };
    std::vector<Node> nodes;
    std::vector<uint32_t> items;
    std::vector<uint32_t> always;
    float scale = 0;  // the largest coordinate magnitude of the boxes

    static constexpr uint32_t leafSize = 4;

    // items, boxes and centres grow in step, so one position names the same primitive in all
    // three. split rearranges only a list of positions; the ids are put in that order at the end,
    // which makes each leaf a contiguous range of items.
    void build(const CollisionObject3& tree, const std::vector<uint32_t>& ids)
    {
        std::vector<Box> boxes;
        std::vector<std::array<float, 3>> centres;
        boxes.reserve(ids.size());
        centres.reserve(ids.size());
        for (uint32_t id : ids) {
            Vector3 v[3];
            fetch(*tree.owner, tree.kind, id, v);
            Box b{{v[0].x, v[0].y, v[0].z}, {v[0].x, v[0].y, v[0].z}};
            bool finite = true;
            for (int k = 0; k < corners(tree.kind); ++k)
                for (size_t a = 0; a < 3; ++a) {
                    // The corner needs its own test because std::min and std::max keep their first
                    // argument when the second is NaN: a NaN corner would silently drop out of the
                    // box, and the walk could then miss the primitive.
                    finite = finite && std::isfinite(v[k][a]);
                    b.lo[a] = std::min(b.lo[a], v[k][a]);
                    b.hi[a] = std::max(b.hi[a], v[k][a]);
                }
            if (!finite) {
                always.push_back(id);
                continue;
            }
            items.push_back(id);
            boxes.push_back(b);
            // The sum is twice the centre. Centres are only compared with each other, so the
            // halving is left out.
            centres.push_back({b.lo[0] + b.hi[0], b.lo[1] + b.hi[1], b.lo[2] + b.hi[2]});
            for (size_t a = 0; a < 3; ++a) scale = std::max({scale, std::fabs(b.lo[a]), std::fabs(b.hi[a])});
        }
        std::vector<uint32_t> order(items.size());
        for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
        nodes.reserve(2 * items.size() / leafSize + 1);
        if (!order.empty()) split(order, boxes, centres, 0, uint32_t(order.size()));
        std::vector<uint32_t> sorted(items.size());
        for (size_t k = 0; k < order.size(); ++k) sorted[k] = items[order[k]];
        items = std::move(sorted);
    }

    void split(std::vector<uint32_t>& order, const std::vector<Box>& boxes,
               const std::vector<std::array<float, 3>>& centres, uint32_t begin, uint32_t end)
    {
        // Kept as an index, not a reference: the recursive calls below append to nodes and may
        // move its storage.
        const size_t at = nodes.size();
        nodes.emplace_back();
        Box box = boxes[order[begin]];
        float cLo[3] = {centres[order[begin]][0], centres[order[begin]][1], centres[order[begin]][2]};
        float cHi[3] = {cLo[0], cLo[1], cLo[2]};
        for (uint32_t k = begin; k < end; ++k)
            for (size_t a = 0; a < 3; ++a) {
                box.lo[a] = std::min(box.lo[a], boxes[order[k]].lo[a]);
                box.hi[a] = std::max(box.hi[a], boxes[order[k]].hi[a]);
                cLo[a] = std::min(cLo[a], centres[order[k]][a]);
                cHi[a] = std::max(cHi[a], centres[order[k]][a]);
            }
        nodes[at].box = box;
        size_t axis = 0;
        for (size_t a = 1; a < 3; ++a)
            if (cHi[a] - cLo[a] > cHi[axis] - cLo[axis]) axis = a;
        // A range whose centres coincide on every axis cannot be parted by them and becomes a leaf
        // whatever its size, so a leaf may hold more than leafSize items.
        if (end - begin <= leafSize || !(cHi[axis] > cLo[axis])) {
            nodes[at].first = begin;
            nodes[at].count = end - begin;
            return;
        }
        // Halving by count and not by position bounds the depth even for crowded meshes: 100 items
        // shrink to at most 50, 25, 13, 7 and 4, five splits. nth_element only parts the smaller
        // centres from the larger ones, which is enough since order within a half does not matter.
        const uint32_t mid = begin + (end - begin) / 2;
        std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                         [&](uint32_t x, uint32_t y) { return centres[x][axis] < centres[y][axis]; });
        split(order, boxes, centres, begin, mid);
        // The first subtree is complete here, so the next free slot is where the second child will
        // stand. Taking the size before that call would give the first child's index instead.
        nodes[at].first = uint32_t(nodes.size());
        split(order, boxes, centres, mid, end);
    }

    // Ids of the primitives whose grown boxes the ray's line meets, in no particular order.
    template <typename Visit>
    void walk(const Ray& ray, float grow, Visit&& visit) const
    {
        for (uint32_t id : always) visit(id);
        if (nodes.empty()) return;
        const Vector3& o = ray.getOrigin();
        const Vector3& d = ray.getDirection();
        // The margin grows with the size of the numbers, as float rounding does. With boxes
        // reaching to 1000 and an origin at 500, it is 1e-5 * 1501, about 0.015, on top of grow.
        const float pad = grow + 1e-5f * (scale + std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)}) + 1.0f);
        float inv[3];
        bool parallel[3];
        for (size_t a = 0; a < 3; ++a) {
            // On an axis the line hardly moves along, the origin's place between the two faces
            // decides instead of a division. A zero component would give an infinite inverse, and
            // zero times infinity is NaN, which spoils the comparisons. The negated test sends a
            // NaN component the same way.
            parallel[a] = !(std::fabs(d[a]) > 1e-20f);
            inv[a] = parallel[a] ? 0.0f : 1.0f / d[a];
        }
        const auto meets = [&](const Box& b) {
            float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
            for (size_t a = 0; a < 3; ++a) {
                const float lo = b.lo[a] - pad, hi = b.hi[a] + pad;
                if (parallel[a]) {
                    if (o[a] < lo || o[a] > hi) return false;
                    continue;
                }
                // Parameters at which the line passes the two faces: origin 0, direction 0.5 and
                // faces at 1 and 3 give 2 and 6. A negative direction meets them in the other
                // order, hence the swap. The box is met when the intervals of all axes overlap.
                float s0 = (lo - o[a]) * inv[a], s1 = (hi - o[a]) * inv[a];
                if (s0 > s1) std::swap(s0, s1);
                t0 = std::max(t0, s0);
                t1 = std::min(t1, s1);
            }
            return t0 <= t1;
        };
        uint32_t stack[64];
        size_t depth = 0;
        uint32_t at = 0;
        while (true) {
            const Node& node = nodes[at];
            if (meets(node.box)) {
                if (node.count) {
                    for (uint32_t k = node.first; k < node.first + node.count; ++k) visit(items[k]);
                } else if (depth < 64) {
                    // The second child waits on the stack while the walk goes on to the first,
                    // which stands right after its parent.
                    stack[depth++] = node.first;
                    at += 1;
                    continue;
                } else {
                    // Deeper than the stack (not with median splits): every item below.
                    for (uint32_t k = firstItem(at); k < endItem(at); ++k) visit(items[k]);
                }
            }
            if (depth == 0) return;
            at = stack[--depth];
        }
    }

    // split hands each child one part of its parent's range, so the items under a node are
    // contiguous: they run from the start of its leftmost leaf to the end of its rightmost one,
    // which endItem finds.
    uint32_t firstItem(uint32_t at) const
    {
        while (!nodes[at].count) at += 1;
        return nodes[at].first;
    }
    uint32_t endItem(uint32_t at) const
    {
        while (!nodes[at].count) at = nodes[at].first;
        return nodes[at].first + nodes[at].count;
    }
};

CollisionObject3::CollisionObject3(const PickMesh* mesh, int32_t treeKind) : owner(mesh), kind(treeKind) {}

CollisionObject3::~CollisionObject3() = default;

void CollisionObject3::clear()
{
    // The ray index holds its own copies of ids and boxes, so it has to go together with the tree
    // it was made from.
    KDTreeBase::clear();
    rayIndex_.reset();
}

void CollisionObject3::buildOverAll(int maxDepth, int leafMin)
{
    clear();
    const size_t count = kind == 0 ? owner->lineIndices.size() : owner->triangleIndices.size();
    const auto stride = static_cast<uint32_t>(step());
    std::vector<uint32_t> all;
    all.reserve(count / stride);
    // An incomplete group at the end is left out: seven triangle indices give the ids 0 and 3.
    for (uint32_t i = 0; i + stride <= count; i += stride)
        all.push_back(i);
    // This way out makes no ray index. With the leafMin of 32 that buildPickMesh passes, such a
    // leaf stays under the count from which buildRayIndex would make one.
    if (all.size() <= static_cast<size_t>(leafMin)) {
        bounds = computeBounds(all);
        splitAxis = longestAxis(bounds);
        ids = std::move(all);
        return;
    }
    build(all, maxDepth, leafMin);
    buildRayIndex();
}

void CollisionObject3::buildRayIndex()
{
    // Lists of up to this many are tested in full: the index would save little.
    constexpr size_t indexFrom = 64;
    rayIndex_.reset();
    if (ids.size() > indexFrom) {
        rayIndex_ = std::make_unique<RayIndex>();
        rayIndex_->build(*this, ids);
    }
    // The cast holds because createChild makes every child a CollisionObject3.
    for (KDTreeBase* child : {firstChild.get(), secondChild.get()})
        if (child) static_cast<CollisionObject3*>(child)->buildRayIndex();
}

void CollisionObject3::rayPrimitive(uint32_t id, const Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits) const
{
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

// Collects every hit below the node, in tree order, and does not stop at the nearest: both
// children are visited whenever they exist. Sorting by distance is left to queryRay.
void CollisionObject3::rayNode(const KDTreeBase& node, const Ray& ray, float tolerance,
                               std::vector<PrimitiveHit>& hits) const
{
    Aabb grown = node.bounds;
    // A ray can pass outside the box and still come within the tolerance of a segment in it, so
    // the box grows by the tolerance on each side. Triangles must be struck themselves and need no
    // growth. Null and infinite boxes have no half size to add to.
    if (kind == 0 && grown.isFinite())
        grown.m_halfSize += Vector3(tolerance, tolerance, tolerance);
    if (!rayHitAabb(ray, grown, nullptr, nullptr))
        return;
    const RayIndex* index = static_cast<const CollisionObject3&>(node).rayIndex_.get();
    if (index) {
        // The node's hits in the order of its (ascending) list.
        const size_t before = hits.size();
        index->walk(ray, kind == 0 ? 2 * tolerance : 0.0f,
                    [&](uint32_t id) { rayPrimitive(id, ray, tolerance, hits); });
        // Sorts only from before on, so hits of nodes visited earlier keep their places. An id
        // occurs once in a node's list, which leaves no ties.
        std::sort(hits.begin() + std::ptrdiff_t(before), hits.end(),
                  [](const PrimitiveHit& a, const PrimitiveHit& b) { return a.id < b.id; });
    } else {
        for (uint32_t id : node.ids)
            rayPrimitive(id, ray, tolerance, hits);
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
            // A uniform scale keeps directions, so the direction is only rotated and stays at its
            // length. Ray parameters are then local distances, to be multiplied by the scale for
            // world ones.
            ray = Ray((inverse * (worldRay.getOrigin() - position)) / scale.x, inverse * worldRay.getDirection());
        } else {
            // Unequal scales turn the direction as well, so a second point on the ray is carried
            // over and the direction taken between the two. With scale (2, 1, 1), the direction
            // (0.6, 0.8, 0) becomes (0.3, 0.8, 0), of length about 0.854, and is normalised again
            // to keep parameters equal to local distances.
            const Vector3 o = toLocal(worldRay.getOrigin(), position, inverse, scale);
            const Vector3 e = toLocal(worldRay.getOrigin() + worldRay.getDirection(), position, inverse, scale);
            ray = Ray(o, (e - o).normalisedCopy());
        }
        // Dividing by the smallest scale gives the widest local tolerance, so that no axis gets
        // less than was asked for: 1 under a scale of (2, 1, 0.5) becomes 2. The pick margin is
        // added after this and thus counts in local units.
        tolerance /= std::min({scale.x, scale.y, scale.z});
    }
    tolerance += pickMargin;
    if (hits.capacity() < 100)
        hits.reserve(127);
    const size_t before = hits.size();
    rayNode(*this, ray, tolerance, hits);
    // Local distances of differently scaled nodes cannot be compared, so each new hit is carried
    // back to the world and measured from the world origin. Under a uniform scale of 2, a local 5
    // becomes 10. Hits that were in the list before are already converted and must not be touched.
    if (node && scaled(scale))
        for (size_t k = before; k < hits.size(); ++k) {
            const Vector3 local = ray.getPoint(hits[k].distance);
            const Vector3 world = position + orientation * (scale * local);
            hits[k].distance = (world - worldRay.getOrigin()).length();
        }
    // The whole list is sorted, earlier hits included, so a caller can gather several meshes in
    // one vector. The result below still speaks of this mesh alone.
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

// The box decides first: outside ends the subtree, wholly inside accepts it without looking at
// primitives, and only a partly covered box goes on to single tests. Without collecting, the
// crossing case stops at the first primitive found; with collecting, it visits everything and
// reports whether ids were added.
bool CollisionObject3::frustumNode(const KDTreeBase& node, const Plane planes[6], int flags,
                                   std::vector<uint32_t>& found, bool root) const
{
    const bool crossing = (flags & 1) != 0, collect = (flags & 2) != 0;
    FrustumResult box;
    // Null and infinite boxes have no size to test, so their answers are fixed: a null box is
    // outside, an infinite one inside.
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
        // At the root, the ids are counted off the index list without walking the tree; nine
        // triangle indices give 0, 3 and 6.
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
    // Only the root comes here, since the recursion lies in the crossing branch. That is why the
    // loop may run over the whole mesh, and why everything() then adds all its ids. One primitive
    // outside fails the mesh and adds nothing.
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
            // The point of the plane nearest the origin, from normal · p + d = 0: normal (0, 1, 0)
            // with d = -5 gives (0, 5, 0).
            const Vector3 p = worldPlanes[i].normal * -worldPlanes[i].d;
            if (uniform) {
                planes[i] = Plane(inverse * worldPlanes[i].normal, toLocal(p, position, inverse, scale));
            } else {
                // Two further points of the plane, carried through the same transform.
                const Quaternion r = Vector3::UNIT_Y.getRotationTo(worldPlanes[i].normal);
                const Vector3 P = toLocal(p, position, inverse, scale);
                const Vector3 A = toLocal(p + r * Vector3::UNIT_X, position, inverse, scale);
                const Vector3 B = toLocal(p + r * Vector3::UNIT_Z, position, inverse, scale);
                // Under unequal scales a normal does not transform like a point: with scale (2, 1,
                // 1), the plane x + y = 0 becomes 2x + y = 0. The normal is therefore rebuilt from
                // points. The rotation takes Y to the old normal, and Z cross X is Y, so this
                // order of factors keeps the normal on its side; swapping them would turn the
                // frustum inside out.
                planes[i] = Plane((B - P).normalisedCopy().crossProduct((A - P).normalisedCopy()), P);
            }
        }
    }
    found.reserve(found.size() + (kind == 0 ? owner->lineIndices.size() : owner->triangleIndices.size()) /
                                     static_cast<size_t>(step()));
    const size_t before = found.size();
    const bool result = frustumNode(*this, planes, flags, found, true);
    // When collecting, the answer is whether ids were added, as a box accepted whole also counts
    // as found when the mesh has no primitives.
    return (flags & 2) ? found.size() > before : result;
}

std::shared_ptr<PickMesh> buildPickMesh(const Vector3Array* positions, const IndexArray* lineIndices,
                                        const IndexArray* triangleIndices, float pickMargin,
                                        const Vector3Array* facePositions)
{
    auto mesh = std::make_shared<PickMesh>();
    mesh->pickMargin = pickMargin;
    const size_t lineCount = positions ? positions->size() : 0;
    // Every array sized once up front: growing them element by element took a dozen
    // allocations for a small member's mesh.
    mesh->vertices.reserveMore(lineCount + (facePositions ? facePositions->size() : 0));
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
    // The vertices must be complete before the trees are built, since these read the corners
    // through the mesh.
    const size_t n = mesh->vertices.size();
    auto copyValid = [](const IndexArray* from, FastArray_MA<int32_t>& to, size_t step, size_t base, size_t count) {
        if (!from)
            return;
        to.reserveMore(from->size() - from->size() % step);
        for (size_t k = 0; k + step <= from->size(); k += step) {
            bool ok = true;
            // The test uses the index before the shift, against its own array's count, so a face
            // index cannot land among the line positions. With four line positions, face index 2
            // is stored as 6. A bad index drops its whole group and later groups close up, so ids
            // can differ from places in the source list.
            for (size_t c = 0; c < step; ++c)
                ok = ok && (*from)[k + c] >= 0 && static_cast<size_t>((*from)[k + c]) < count;
            if (ok)
                for (size_t c = 0; c < step; ++c)
                    to.push_back(static_cast<int32_t>(static_cast<size_t>((*from)[k + c]) + base));
        }
    };
    copyValid(lineIndices, mesh->lineIndices, 2, 0, lineCount);
    copyValid(triangleIndices, mesh->triangleIndices, 3, faceBase, faceCount);
    if (!mesh->lineIndices.empty() && n)
        mesh->lineTree.buildOverAll(5, 32);
    if (!mesh->triangleIndices.empty() && n)
        mesh->triangleTree.buildOverAll(5, 32);
    return mesh;
}

namespace {
// The snapshot of records that have published none: one for all, never written.
const std::shared_ptr<const PickMesh>& emptyPickMesh()
{
    static const std::shared_ptr<const PickMesh> empty = std::make_shared<PickMesh>();
    return empty;
}
}  // namespace

CollisionData3::CollisionData3() : mesh_(emptyPickMesh()) {}

std::shared_ptr<const PickMesh> CollisionData3::mesh() const
{
    // Without a pending mesh, a reader takes no lock here. The acquire pairs with the release that
    // clears the flag: a reader that sees it cleared also sees the snapshot stored before it.
    if (pendingSet_.load(std::memory_order_acquire))
        buildPending();
    return std::atomic_load(&mesh_);
}

void CollisionData3::buildPending() const
{
    std::lock_guard<std::mutex> lock(pendingLock_);
    // Another reader may have built the mesh while this one waited for the lock. Relaxed order is
    // enough, as the lock already orders the accesses.
    if (!pendingSet_.load(std::memory_order_relaxed))
        return;
    // The arrays are let go only once the snapshot stands: a build that fails leaves them for
    // the next reader.
    std::shared_ptr<const PickMesh> built =
        buildPickMesh(pending_.positions.get(), pending_.lineIndices.get(), pending_.triangleIndices.get(),
                      pending_.pickMargin, pending_.facePositions.get());
    std::atomic_store(&mesh_, std::move(built));
    pending_ = PendingMesh();
    // Cleared last: if the flag fell before the swap, a reader could pass the check in mesh() and
    // get the previous snapshot.
    pendingSet_.store(false, std::memory_order_release);
}

void CollisionData3::publish(std::shared_ptr<const PickMesh> next)
{
    std::lock_guard<std::mutex> lock(pendingLock_);
    // Arrays still waiting are older than next. Left in place with the flag set, they would be
    // built by the next reader and replace it.
    pending_ = PendingMesh();
    std::atomic_store(&mesh_, std::move(next));
    pendingSet_.store(false, std::memory_order_release);
}

// Takes shared references to the arrays and builds nothing. A second call before any read replaces
// the first, whose mesh is then never built.
void CollisionData3::publishMesh(const GeoMeshData& data)
{
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        pending_.positions = data.linePositions;
        pending_.lineIndices = data.lineIndices;
        pending_.triangleIndices = data.triangleIndices;
        pending_.facePositions = data.meshPositions;
        pending_.pickMargin = data.pickMargin;
        pendingSet_.store(true, std::memory_order_release);
    }
    meshKind = data.meshKind;
}

void CollisionData3::publishMeshNow(const GeoMeshData& data)
{
    publish(buildPickMesh(data.linePositions.get(), data.lineIndices.get(), data.triangleIndices.get(),
                          data.pickMargin, data.meshPositions.get()));
    meshKind = data.meshKind;
}

bool CollisionData3::queryRay(const Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits, bool triangles) const
{
    // Holding the pointer keeps the tree alive if another thread publishes meanwhile, and takes
    // tree and pick margin from the same snapshot.
    const auto m = mesh();
    return (triangles ? m->triangleTree : m->lineTree).queryRay(ray, tolerance, hits, sceneNode, m->pickMargin);
}

bool CollisionData3::queryFrustum(const Plane planes[6], int queryFlags, std::vector<uint32_t>& found,
                                  bool triangles) const
{
    const auto m = mesh();
    return (triangles ? m->triangleTree : m->lineTree).queryFrustum(planes, queryFlags, found, sceneNode);
}

// Asking for a count goes through mesh() and so may build a pending snapshot. Two counts asked one
// after the other can come from different snapshots if one is published in between.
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

std::shared_ptr<GeoMeshData> newGeoMeshData()
{
    return std::allocate_shared<GeoMeshData>(RecyclingAllocator<GeoMeshData>());
}

std::shared_ptr<CollisionData3> makeCollisionData()
{
    // Chosen anew on each call, so records from both sources can exist side by side. The shared
    // pointer's control block keeps its allocator, and each record's memory goes back where it
    // came from.
    if (MemoryPool_CollsionData::getSingletonPtr())
        return std::allocate_shared<CollisionData3>(Allocator<CollisionData3, MemoryPool_CollsionData>());
    // A pass makes the records of hundreds of new objects: from the blocks of records let go.
    return std::allocate_shared<CollisionData3>(RecyclingAllocator<CollisionData3>());
}

}  // namespace zel
