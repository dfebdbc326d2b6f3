// The pick-mesh trees against brute force on random meshes, rays and frustums, their shape
// rules, the pooled array growth and the publish-by-swap of a rebuilt mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "geometry/SpatialTests.h"
#include "model/CollisionObjectContainer3.h"
#include "render/CollisionData3.h"
#include "vorn/core/Math.h"

using namespace zel;
using VORN::Plane;
using VORN::Ray;
using VORN::Vector3;

namespace {

// Each primitive has its own three vertices: `lines` holds pairs of vertex indices and `triangles`
// holds triples. A primitive's id in these tests is the offset of its first index in the list, so
// ids run 0, 2, 4 for segments and 0, 3, 6 for triangles.
struct RandomMesh {
    Vector3Array positions;
    IndexArray lines, triangles;
};

// Scatters `count` centres in a cube of half size `extent` and puts three vertices within 0.6 per
// axis of each one. Cluster i owns vertices 3i to 3i+2, its segment joins the first two and its
// triangle uses all three. For i = 4 the base is 12, the segment has id 8 and the triangle has id
// 12.
RandomMesh randomMesh(std::mt19937& rng, int count, float extent)
{
    std::uniform_real_distribution<float> u(-extent, extent), small(-0.6f, 0.6f);
    RandomMesh m;
    for (int i = 0; i < count; ++i) {
        // C++ leaves the order of these three draws open, so one seed may give other meshes under
        // another compiler. The tests compare against brute force on the same mesh and don't
        // depend on exact coordinates.
        const Vector3 c(u(rng), u(rng), u(rng));
        // Taken before the three vertices are appended, so it is the index of the first of them.
        const auto base = static_cast<int32_t>(m.positions.size());
        for (int k = 0; k < 3; ++k)
            m.positions.push_back(c + Vector3(small(rng), small(rng), small(rng)));
        m.lines.push_back(base);
        m.lines.push_back(base + 1);
        for (int k = 0; k < 3; ++k)
            m.triangles.push_back(base + k);
    }
    return m;
}

// Walks the tree from `node` down and raises `seen[id]` for each id it meets. The caller judges
// the counts afterwards, which shows both lost and doubled primitives. `seen` must be as long as
// the index list, because ids are offsets into that list.
void checkNode(const CollisionObject3& node, std::vector<int>& seen)
{
    // Ids must ascend only in a node that has children; a leaf may hold them in any order.
    EXPECT_TRUE(std::is_sorted(node.ids.begin(), node.ids.end()) || (!node.firstChild && !node.secondChild));
    for (uint32_t id : node.ids) {
        Vector3 v[3];
        if (node.kind == 0)
            fetchSegment(*node.owner, id, v);
        else
            fetchTriangle(*node.owner, id, v);
        // Tight boxes are stored as centre and half size: allow their rounding.
        VORN::Aabb box = node.bounds;
        box.m_halfSize += Vector3(1e-5f, 1e-5f, 1e-5f);
        // A segment fills only the first two entries of `v`, so the third is left out for kind 0.
        for (int k = 0; k < (node.kind == 0 ? 2 : 3); ++k)
            EXPECT_TRUE(box.contains(v[k]));
        ++seen[id];
    }
    for (const auto* child : {node.firstChild.get(), node.secondChild.get()})
        if (child) {
            EXPECT_EQ(child->depth, node.depth + 1);
            // Compares addresses: the back pointer must name this very node, not an equal copy of
            // it.
            EXPECT_EQ(child->parent, &node);
            // Children are held through a base pointer. The cast relies on the nodes below a
            // CollisionObject3 being of that type too.
            checkNode(static_cast<const CollisionObject3&>(*child), seen);
        }
}

// A perspective frustum looking down -z from `eye`, half-angles a (x) and b (y).
void frustum(Plane planes[6], const Vector3& eye, float a, float b, float nearDistance)
{
    // Takes a normal of any non-zero length and gives a unit plane through the point. The six
    // normals below point into the frustum, so a point inside lies on the positive side of each
    // plane.
    auto plane = [&](Vector3 n, const Vector3& through) {
        n.normalise();
        return Plane(n, through);
    };
    planes[0] = plane(Vector3(0, 0, -1), eye + Vector3(0, 0, -nearDistance));
    // The far plane lies 1000 below the eye, well beyond the meshes used here, so it doesn't cut
    // them.
    planes[1] = plane(Vector3(0, 0, 1), eye + Vector3(0, 0, -1000));
    // The four side planes pass through the eye. For a = 0.5 the tangent is about 0.546, so at
    // depth 10 the frustum reaches about 5.46 to either side in x.
    planes[2] = plane(Vector3(1, 0, -std::tan(a)), eye);
    planes[3] = plane(Vector3(-1, 0, -std::tan(a)), eye);
    planes[4] = plane(Vector3(0, -1, -std::tan(b)), eye);
    planes[5] = plane(Vector3(0, 1, -std::tan(b)), eye);
}

// Tests each primitive on its own without touching a tree. The hits are sorted by id and not by
// distance, because the order of equal distances would be arbitrary; the caller has to sort the
// tree's hits the same way before comparing.
std::vector<PrimitiveHit> bruteRay(const PickMesh& m, int kind, const Ray& ray, float tolerance)
{
    std::vector<PrimitiveHit> hits;
    const size_t count = kind == 0 ? m.lineIndices.size() : m.triangleIndices.size();
    // The id advances by a whole primitive, and the bound drops an incomplete tail: with 7 line
    // indices the last id tested is 4.
    for (uint32_t id = 0; id + (kind == 0 ? 2u : 3u) <= count; id += kind == 0 ? 2u : 3u) {
        Vector3 v[3];
        if (kind == 0) {
            fetchSegment(m, id, v);
            float e = 0;
            const RayNearResult r = rayNearSegment3D(ray, tolerance, v[0], v[1], &e);
            if (r.hit)
                hits.push_back({r.value + e, id});
        } else {
            fetchTriangle(m, id, v);
            const auto r = VORN::Math::intersects(ray, v[0], v[1], v[2], true, true);
            if (r.first)
                hits.push_back({r.second, id});
        }
    }
    std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.id < y.id; });
    return hits;
}

}  // namespace

// Builds both trees from one mesh and checks their shape with checkNode, then that each primitive
// was met exactly once.
TEST(CollisionObject3, TreesHoldEveryPrimitiveOnceInsideTheirBoxes)
{
    std::mt19937 rng(11);
    const RandomMesh r = randomMesh(rng, 800, 20);
    const auto mesh = buildPickMesh(&r.positions, &r.lines, &r.triangles);
    for (const CollisionObject3* tree : {&mesh->lineTree, &mesh->triangleTree}) {
        // Without a split the checks on children, depth and parent would pass without testing
        // anything.
        ASSERT_TRUE(tree->firstChild || tree->secondChild);
        std::vector<int> seen(tree->kind == 0 ? r.lines.size() : r.triangles.size(), 0);
        checkNode(*tree, seen);
        const int step = tree->step();
        // `seen` has a slot for each index, not for each primitive. In the triangle tree slots 0,
        // 3 and 6 must be 1, while 1, 2, 4 and 5 must stay 0, since no id may point into the
        // middle of a primitive.
        for (size_t id = 0; id < seen.size(); ++id)
            EXPECT_EQ(seen[id], id % static_cast<size_t>(step) == 0 ? 1 : 0) << id;
    }
}

TEST(CollisionObject3, LeafRules)
{
    // A mesh whose box is tiny stays one leaf however many primitives it holds.
    RandomMesh tiny;
    // 200 segments, far above the 32 that a leaf may hold by count, in a box only about 0.2 by
    // 0.01. Any split would therefore come from the count rule overriding the size rule.
    for (int i = 0; i < 200; ++i) {
        tiny.positions.push_back(Vector3(0.001f * float(i), 0, 0));
        tiny.positions.push_back(Vector3(0.001f * float(i), 0.01f, 0));
        tiny.lines.push_back(2 * i);
        tiny.lines.push_back(2 * i + 1);
    }
    auto mesh = buildPickMesh(&tiny.positions, &tiny.lines, nullptr);
    EXPECT_FALSE(mesh->lineTree.firstChild || mesh->lineTree.secondChild);
    EXPECT_EQ(mesh->lineTree.ids.size(), 200u);
    // A missing index list still yields a triangle tree, with a null box.
    EXPECT_TRUE(mesh->triangleTree.bounds.isNull());

    // 32 or fewer ids stay a leaf; a straddling segment stays in the root; one touching the
    // centre plane from below goes to the first child; a side with too few ids is not kept.
    RandomMesh spread;
    // The first 36 segments run from x = -10 to -6.45 and the last four from 41 to 44.05. With the
    // long segment added below, the whole box spans -10 to 50, so its centre plane is at x = 20
    // with 36 segments below it and four above.
    for (int i = 0; i < 40; ++i) {
        const float x = i < 36 ? -10.0f + 0.1f * float(i) : 5.0f + float(i);
        spread.positions.push_back(Vector3(x, 0, 0));
        spread.positions.push_back(Vector3(x + 0.05f, 1, 0));
        spread.lines.push_back(2 * i);
        spread.lines.push_back(2 * i + 1);
    }
    spread.positions.push_back(Vector3(-10, 0, 0));  // straddles the centre
    spread.positions.push_back(Vector3(50, 0, 0));
    // 80 is the new segment's first vertex. It is also its id, because the 40 segments before it
    // fill offsets 0 to 79 of the list; the search below relies on this.
    spread.lines.push_back(80);
    spread.lines.push_back(81);
    mesh = buildPickMesh(&spread.positions, &spread.lines, nullptr);
    ASSERT_TRUE(mesh->lineTree.firstChild);
    EXPECT_FALSE(mesh->lineTree.secondChild);  // 4 ids: given back to the root
    EXPECT_NE(std::find(mesh->lineTree.ids.begin(), mesh->lineTree.ids.end(), 80u), mesh->lineTree.ids.end());
    // The straddling segment plus the four that came back from the second side.
    EXPECT_EQ(mesh->lineTree.ids.size(), 5u);
    EXPECT_EQ(mesh->lineTree.firstChild->totalItems(), 36u);

    auto few = buildPickMesh(&spread.positions, &spread.lines, nullptr);
    RandomMesh r32 = spread;
    // Keeps the first 32 segments, exactly the limit. Their box is still about 3.15 wide and 1
    // high, so this exercises the count rule and not the one for tiny boxes.
    r32.lines.resize(64);
    few = buildPickMesh(&r32.positions, &r32.lines, nullptr);
    EXPECT_FALSE(few->lineTree.firstChild || few->lineTree.secondChild);
}

// Compares tree queries with bruteRay on the same primitives, ids exactly and distances within
// float rounding.
TEST(CollisionObject3, RayQueriesMatchBruteForce)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-25, 25);
    for (int round = 0; round < 4; ++round) {
        const RandomMesh r = randomMesh(rng, 1500, 20);
        const auto mesh = buildPickMesh(&r.positions, &r.lines, &r.triangles);
        int withHits = 0;
        for (int q = 0; q < 100; ++q) {
            // Rays start at z = 40, above the cloud, whose top is at most 20.6, and aim at points
            // in or near it.
            const Vector3 origin(u(rng), u(rng), 40);
            const Vector3 target(u(rng) * 0.8f, u(rng) * 0.8f, u(rng));
            const Ray ray(origin, (target - origin).normalisedCopy());
            for (const CollisionObject3* tree : {&mesh->lineTree, &mesh->triangleTree}) {
                const float tolerance = tree->kind == 0 ? 0.3f : 0.0f;
                std::vector<PrimitiveHit> hits;
                tree->queryRay(ray, tolerance, hits, nullptr, 0.0f);
                // The order by distance has to be checked first, because the next step re-sorts
                // the hits by id to line them up with the brute-force list.
                EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(),
                                           [](auto& x, auto& y) { return x.distance < y.distance; }));
                std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.id < y.id; });
                const auto expected = bruteRay(*mesh, tree->kind, ray, tolerance);
                // Stops the test on a mismatch, since the loop below indexes both lists with one
                // counter.
                ASSERT_EQ(hits.size(), expected.size());
                for (size_t k = 0; k < hits.size(); ++k) {
                    EXPECT_EQ(hits[k].id, expected[k].id);
                    EXPECT_FLOAT_EQ(hits[k].distance, expected[k].distance);
                }
                withHits += hits.empty() ? 0 : 1;
            }
        }
        // Guards against a run where both sides agree only because nothing was hit. Each round
        // makes 200 queries, 100 for each tree.
        EXPECT_GT(withHits, 20);
    }
}

// The ray query as it was before large nodes got their own index: every id of every node whose
// box the ray meets, node by node, then a sort by distance. The oracle of the indexed query.
void listRayNode(const CollisionObject3& node, const Ray& ray, float tolerance, std::vector<PrimitiveHit>& hits)
{
    // A segment counts as hit up to `tolerance` away from the ray, so a ray can pass outside the
    // node's box and still hit. The box is grown by that much for lines only, and a box that isn't
    // finite is left as it is.
    VORN::Aabb grown = node.bounds;
    if (node.kind == 0 && grown.isFinite())
        grown.m_halfSize += Vector3(tolerance, tolerance, tolerance);
    // Leaves out the children as well, so a node's box must enclose the primitives of its whole
    // subtree and not just its own ids.
    if (!rayHitAabb(ray, grown, nullptr, nullptr))
        return;
    // The order of collection is part of the result: the node's own ids first, then the first
    // child, then the second. listRay's sort sees the hits in this order.
    for (uint32_t id : node.ids) {
        Vector3 v[3];
        if (node.kind == 1) {
            fetchTriangle(*node.owner, id, v);
            const auto r = VORN::Math::intersects(ray, v[0], v[1], v[2], true, true);
            if (r.first)
                hits.push_back({r.second, id});
        } else {
            fetchSegment(*node.owner, id, v);
            float separation = 0;
            const RayNearResult r = rayNearSegment3D(ray, tolerance, v[0], v[1], &separation);
            if (r.hit)
                hits.push_back({r.value + separation, id});
        }
    }
    for (const auto* child : {node.firstChild.get(), node.secondChild.get()})
        if (child)
            listRayNode(static_cast<const CollisionObject3&>(*child), ray, tolerance, hits);
}

std::vector<PrimitiveHit> listRay(const CollisionObject3& tree, const Ray& ray, float tolerance)
{
    std::vector<PrimitiveHit> hits;
    hits.reserve(127);
    listRayNode(tree, ray, tolerance, hits);
    // std::sort isn't stable, so the order of hits at equal distance depends on the order they
    // arrive in. The test below compares ids position by position, which works for ties only if
    // the indexed query feeds its sort the same sequence and compares by distance alone. Adding a
    // tie-break here would break that match.
    std::sort(hits.begin(), hits.end(),
              [](const PrimitiveHit& a, const PrimitiveHit& b) { return a.distance < b.distance; });
    return hits;
}

TEST(CollisionObject3, IndexedRayQueriesGiveTheListsHitsInTheirOrder)
{
    // Dense meshes (large leaves and many straddling primitives, so most nodes are indexed),
    // rays from outside and from inside the cloud (segments behind the origin count), along the
    // axes and oblique, with small and large tolerances; shared corners make equal distances.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-12, 12), unit(-1, 1);
    for (int round = 0; round < 3; ++round) {
        // The 6000 clusters take vertices 0 to 17999; the fans are appended behind them, and the
        // ray set-up below counts on that layout.
        RandomMesh r = randomMesh(rng, 6000, 10);
        // Fans around shared corners: rays through a corner hit several triangles at one distance.
        for (int f = 0; f < 200; ++f) {
            const Vector3 c(u(rng), u(rng), u(rng));
            const auto base = static_cast<int32_t>(r.positions.size());
            r.positions.push_back(c);
            // Six rim vertices, 60 degrees apart at radius 1 around the centre. With the centre,
            // each fan takes seven vertices. The small random z keeps its triangles out of one
            // common plane.
            for (int k = 0; k < 6; ++k) {
                const float a = float(k) * 1.0471976f;
                r.positions.push_back(c + Vector3(std::cos(a), std::sin(a), 0.1f * unit(rng)));
            }
            for (int k = 0; k < 6; ++k) {
                r.triangles.push_back(base);
                r.triangles.push_back(base + 1 + k);
                // The modulo closes the ring: for k = 5 the triangle uses rim vertices base + 6
                // and base + 1.
                r.triangles.push_back(base + 1 + (k + 1) % 6);
                r.lines.push_back(base);
                r.lines.push_back(base + 1 + k);
            }
        }
        const auto mesh = buildPickMesh(&r.positions, &r.lines, &r.triangles);
        size_t withHits = 0, ties = 0;
        for (int q = 0; q < 300; ++q) {
            // Every third ray starts at a height within the cloud and the others start at z = 30,
            // above it.
            Vector3 origin(u(rng), u(rng), q % 3 == 0 ? u(rng) : 30.0f);
            Vector3 direction(unit(rng), unit(rng), -1);
            // Later cases override earlier ones: q = 35 matches both 5 and 7 and ends up along x.
            // At q = 7 the origin stays at z = 30, so the sideways ray passes over the whole cloud
            // and checks the empty answer.
            if (q % 5 == 0) direction = Vector3(0, 0, -1);
            if (q % 7 == 0) direction = Vector3(1, 0, 0);
            if (q % 11 == 0) {
                // Straight down through a fan's centre.
                const size_t fan = size_t(q) % 200;
                // Fan f has its centre at 18000 + 7f, so q = 22 gives vertex 18154. This must
                // change along with the cluster count or the number of vertices in a fan.
                origin = r.positions[size_t(3 * 6000 + 7 * fan)] + Vector3(0, 0, 30);
                direction = Vector3(0, 0, -1);
            }
            const Ray ray(origin, direction.normalisedCopy());
            for (const CollisionObject3* tree : {&mesh->lineTree, &mesh->triangleTree}) {
                for (float tolerance : {0.0f, 0.05f, 1.5f}) {
                    // Triangles are queried with tolerance 0 only, so each ray makes four queries:
                    // three on lines and one on triangles.
                    if (tree->kind == 1 && tolerance > 0)
                        continue;
                    std::vector<PrimitiveHit> hits;
                    tree->queryRay(ray, tolerance, hits, nullptr, 0.0f);
                    const auto expected = listRay(*tree, ray, tolerance);
                    ASSERT_EQ(hits.size(), expected.size());
                    for (size_t k = 0; k < hits.size(); ++k) {
                        EXPECT_EQ(hits[k].id, expected[k].id);
                        // Exact equality, unlike the brute-force test: the index may change which
                        // primitives are tried, but not the arithmetic for one of them.
                        EXPECT_EQ(hits[k].distance, expected[k].distance);
                        ties += k > 0 && hits[k].distance == hits[k - 1].distance ? 1 : 0;
                    }
                    withHits += hits.empty() ? 0 : 1;
                }
            }
        }
        EXPECT_GT(withHits, 300u);
        // Proves that equal distances did occur, since without them the comparison would say
        // nothing about the order of ties.
        EXPECT_GT(ties, 0u);
    }
}

// The second argument of queryFrustum picks the question. As checked here, 3 collects the ids that
// reach the frustum, 1 tells whether there are any, and 0 tells whether the whole mesh lies
// inside.
TEST(CollisionObject3, FrustumQueriesMatchBruteForce)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-15, 15), angle(0.05f, 0.6f);
    const RandomMesh r = randomMesh(rng, 1500, 20);
    const auto mesh = buildPickMesh(&r.positions, &r.lines, &r.triangles);
    int nonEmpty = 0;
    for (int q = 0; q < 60; ++q) {
        Plane planes[6];
        frustum(planes, Vector3(u(rng), u(rng), 30), angle(rng), angle(rng), 1.0f);
        for (const CollisionObject3* tree : {&mesh->lineTree, &mesh->triangleTree}) {
            std::vector<uint32_t> expected;
            // Starts true and is cleared by the first primitive that isn't wholly inside, so it
            // stands for the mesh as a whole and is compared with the answer for flag 0.
            bool allInside = true;
            const size_t count = tree->kind == 0 ? mesh->lineIndices.size() : mesh->triangleIndices.size();
            for (uint32_t id = 0; id + uint32_t(tree->step()) <= count; id += uint32_t(tree->step())) {
                Vector3 v[3];
                if (tree->kind == 0)
                    fetchSegment(*mesh, id, v);
                else
                    fetchTriangle(*mesh, id, v);
                const bool crosses = tree->kind == 0 ? clipSegmentToPlanes(planes, 1, v[0], v[1])
                                                     : triangleInPlanes(planes, 1, v[0], v[1], v[2]);
                const bool inside = tree->kind == 0 ? clipSegmentToPlanes(planes, 0, v[0], v[1])
                                                    : triangleInPlanes(planes, 0, v[0], v[1], v[2]);
                if (crosses)
                    expected.push_back(id);
                allInside = allInside && inside;
            }
            std::vector<uint32_t> found;
            EXPECT_EQ(tree->queryFrustum(planes, 3, found, nullptr), !expected.empty());
            // The tree gives ids in node order, whereas `expected` was filled in ascending order.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
            std::vector<uint32_t> none;
            EXPECT_EQ(tree->queryFrustum(planes, 1, none, nullptr), !expected.empty());
            EXPECT_EQ(tree->queryFrustum(planes, 0, none, nullptr), allInside);
            nonEmpty += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(nonEmpty, 30);

    // A window query over a mesh with one primitive poking out is false; wholly inside, true.
    RandomMesh inside;
    // At depth 5 the frustum below reaches about 2.73 to each side, so the first three vertices
    // lie well inside. The fourth is behind the eye, but no segment uses it yet and it must not
    // affect the first answer.
    inside.positions = Vector3Array{Vector3(0, 0, -5), Vector3(0.5f, 0, -5), Vector3(0, 0.5f, -5), Vector3(0, 0, 40)};
    inside.lines = IndexArray{0, 1, 0, 2};
    auto m = buildPickMesh(&inside.positions, &inside.lines, nullptr);
    Plane planes[6];
    frustum(planes, Vector3(0, 0, 0), 0.5f, 0.5f, 1.0f);
    std::vector<uint32_t> ids;
    EXPECT_TRUE(m->lineTree.queryFrustum(planes, 0, ids, nullptr));
    // The new segment runs from inside the frustum to the point behind the eye. It is partly
    // inside, so flag 0 must turn false while flag 1 stays true.
    inside.lines.push_back(0);
    inside.lines.push_back(3);
    m = buildPickMesh(&inside.positions, &inside.lines, nullptr);
    EXPECT_FALSE(m->lineTree.queryFrustum(planes, 0, ids, nullptr));
    EXPECT_TRUE(m->lineTree.queryFrustum(planes, 1, ids, nullptr));
}

TEST(CollisionObject3, SegmentToleranceAndTriangleBackSide)
{
    Vector3Array p{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    IndexArray seg{0, 1}, tri{0, 1, 2};
    const auto m = buildPickMesh(&p, &seg, &tri);
    std::vector<PrimitiveHit> hits;
    // Passes 0.05 beyond the segment's end, tolerance 0.1: hit, at t + 2E.
    EXPECT_TRUE(m->lineTree.queryRay(Ray(Vector3(1.05f, 0, 5), Vector3(0, 0, -1)), 0.1f, hits, nullptr, 0));
    ASSERT_EQ(hits.size(), 1u);
    // The ray passes beyond the end but still crosses the segment's extended line, so the
    // separation E is 0 here and the distance is plain 5.
    EXPECT_NEAR(hits[0].distance, 5.0f, 1e-4f);
    hits.clear();
    // 0.2 past the end is more than the tolerance of 0.1. With a margin of 0.15 the reach becomes
    // 0.25 and the same ray hits.
    EXPECT_FALSE(m->lineTree.queryRay(Ray(Vector3(1.2f, 0, 5), Vector3(0, 0, -1)), 0.1f, hits, nullptr, 0));
    // The owner's margin widens the tolerance.
    EXPECT_TRUE(m->lineTree.queryRay(Ray(Vector3(1.2f, 0, 5), Vector3(0, 0, -1)), 0.1f, hits, nullptr, 0.15f));
    // Clearing keeps a hit from an earlier query from being read as `hits[0]` of the next one.
    hits.clear();
    EXPECT_TRUE(m->lineTree.queryRay(Ray(Vector3(0.5f, 0.1f, 5), Vector3(0, 0, -1)), 0.2f, hits, nullptr, 0));
    // The ray passes 0.1 to the side of the segment, and that separation counts twice: 5 + 2 * 0.1
    // = 5.2.
    EXPECT_NEAR(hits[0].distance, 5.0f + 0.2f, 1e-4f);
    // One ray comes from above and one from below, so one of them meets the triangle's back.
    for (float z : {5.0f, -5.0f}) {
        hits.clear();
        EXPECT_TRUE(m->triangleTree.queryRay(Ray(Vector3(0.2f, 0.2f, z), Vector3(0, 0, z > 0 ? -1.0f : 1.0f)), 0, hits,
                                             nullptr, 0));
        EXPECT_NEAR(hits[0].distance, 5.0f, 1e-5f);
    }
}

TEST(CollisionData3, RepublishedMeshLeavesReadersOnTheirSnapshot)
{
    auto record = makeCollisionData();
    EXPECT_EQ(record->lineTree.totalItems(), 0u);
    GeoMeshData data;
    data.linePositions = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 0, 0), Vector3(1, 0, 0)});
    data.lineIndices = std::make_shared<IndexArray>(IndexArray{0, 1});
    data.pickMargin = 0.5f;
    record->publishMesh(data);
    // Holds the first snapshot across the next publication; its line tree must still count one
    // segment afterwards.
    const auto held = record->mesh();
    // The owner's margin travels with the snapshot and widens the ray tolerance.
    std::vector<PrimitiveHit> near;
    // The ray passes 0.4 from the segment with a tolerance of 0, so only the margin of 0.5 can
    // make it a hit.
    EXPECT_TRUE(record->queryRay(Ray(Vector3(0.5f, 0.4f, 5), Vector3(0, 0, -1)), 0.0f, near, false));
    // The reversed duplicate 1, 0 counts as a segment of its own; only the pair with vertex 7
    // goes. Two segments remain, and the snapshot's index list shrinks to four entries.
    data.lineIndices = std::make_shared<IndexArray>(IndexArray{0, 1, 1, 0, 0, 7});  // 7: no such vertex
    record->publishMesh(data);
    EXPECT_EQ(held->lineTree.totalItems(), 1u);
    EXPECT_EQ(record->lineTree.totalItems(), 2u);  // the bad segment is dropped
    EXPECT_EQ(record->mesh()->lineIndices.size(), 4u);

    // Queries on one thread while another keeps rebuilding: every query sees a whole mesh.
    std::atomic<bool> stop{false};
    // The thread captures `stop` and `record` by reference, so it has to be joined before they go
    // out of scope.
    std::thread writer([&] {
        std::mt19937 rng(3);
        while (!stop) {
            const RandomMesh r = randomMesh(rng, 300, 10);
            GeoMeshData d;
            d.linePositions = std::make_shared<Vector3Array>(r.positions);
            d.lineIndices = std::make_shared<IndexArray>(r.lines);
            record->publishMesh(d);
        }
    });
    for (int i = 0; i < 300; ++i) {
        std::vector<PrimitiveHit> hits;
        record->queryRay(Ray(Vector3(0, 0, 20), Vector3(0, 0, -1)), 2.0f, hits, false);
        // Both numbers are read from one held snapshot. Calling mesh() twice could compare the
        // tree of one publication with the index list of another.
        const auto m = record->mesh();
        // EXPECT and not ASSERT: an early return would destroy a std::thread that is still
        // joinable, which ends the program.
        EXPECT_EQ(m->lineTree.totalItems() * 2, m->lineIndices.size());
    }
    // Must come before the join, as the writer's loop ends only when it sees the flag.
    stop = true;
    writer.join();
}

// An object's faces and lines are separate meshes (an outline on top, a face below with its
// own vertices in another order): triangles are picked on the face positions, segments on the
// line positions.
TEST(CollisionData3, TrianglesPickedOnFacePositions)
{
    auto record = makeCollisionData();
    GeoMeshData data;
    data.linePositions = std::make_shared<Vector3Array>(
        Vector3Array{Vector3(0, 1, 0), Vector3(2, 1, 0), Vector3(2, 1, 2), Vector3(0, 1, 2)});
    data.lineIndices = std::make_shared<IndexArray>(IndexArray{0, 1, 1, 2, 2, 3, 3, 0});
    // The face is a 4 by 4 square at y = 0 under a 2 by 2 outline at y = 1. A downward ray from y
    // = 5 measures 5 to the face but 4 to the outline's height, so the distance shows which
    // positions were used.
    data.meshPositions = std::make_shared<Vector3Array>(Vector3Array{
        Vector3(4, 0, 4), Vector3(0, 0, 4), Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 0)});
    data.triangleIndices = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 3, 4, 5});
    record->publishMesh(data);
    const struct {
        float x, z;
        bool hit;
    } rays[] = {
        {3.5f, 3.0f, true},   // under neither line vertex: only the face is there
        {1.0f, 0.5f, true},   // the other triangle
        {5.0f, 1.0f, false},  // beside the face
    };
    for (const auto& r : rays) {
        std::vector<PrimitiveHit> hits;
        EXPECT_EQ(record->queryRay(Ray(Vector3(r.x, 5, r.z), Vector3(0, -1, 0)), 0.0f, hits, true), r.hit) << r.x;
        // A miss has nothing more to check. The test for empty hits also protects `hits[0]`, since
        // a failed EXPECT lets the test run on.
        if (!r.hit || hits.empty())
            continue;
        EXPECT_NEAR(hits[0].distance, 5.0f, 1e-5f) << r.x;  // at the face's height, not the lines'
        Vector3 corners[3];
        fetchTriangle(*record->mesh(), hits[0].id, corners);
        for (const Vector3& v : corners)
            EXPECT_EQ(v.y, 0.0f);
    }
    // Segments stay on the line positions.
    std::vector<PrimitiveHit> hits;
    EXPECT_TRUE(record->queryRay(Ray(Vector3(1, 5, 0), Vector3(0, -1, 0)), 0.01f, hits, false));
    ASSERT_FALSE(hits.empty());
    Vector3 ends[2];
    fetchSegment(*record->mesh(), hits[0].id, ends);
    EXPECT_EQ(ends[0], Vector3(0, 1, 0));
    EXPECT_EQ(ends[1], Vector3(2, 1, 0));
    // Face indices past the face positions are dropped, not read from the line positions.
    data.triangleIndices = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 6, 7, 8});
    record->publishMesh(data);
    EXPECT_EQ(record->triangleTree.totalItems(), 1u);

    // Without face positions (a text batch's pick quads) triangles use the line positions.
    GeoMeshData quads;
    // The face vertices now serve as line positions and `meshPositions` stays unset, so the ray
    // that hit the face before must hit again.
    quads.linePositions = data.meshPositions;
    quads.triangleIndices = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 3, 4, 5});
    record->publishMesh(quads);
    hits.clear();
    EXPECT_TRUE(record->queryRay(Ray(Vector3(3.5f, 5, 3), Vector3(0, -1, 0)), 0.0f, hits, true));
}

TEST(FastArray_MA, GrowthFillsPoolClasses)
{
    FastArray_MA<int32_t> ints;
    ints.resize(1, 5);
    // One four-byte int gets room for three: capacity follows the pool's block sizes, not the
    // number asked for.
    EXPECT_EQ(ints.capacity(), 3u);
    FastArray_MA<Vector3> v;
    // Capacities for sizes 1, 2 and 3. The third element doesn't fit the block for two, and the
    // next block holds five.
    const size_t expected[] = {1, 2, 5};
    for (size_t n = 1; n <= 3; ++n) {
        // The fill value goes only to elements that are new. Element 0 keeps the 1 from the first
        // pass, which is checked further down.
        v.resize(n, Vector3(float(n), 0, 0));
        EXPECT_EQ(v.capacity(), expected[n - 1]) << n;
    }
    // Shrinking keeps the block; only trim() gives the spare room back, and the remaining element
    // must survive the move.
    v.resize(1);
    EXPECT_EQ(v.capacity(), 5u);
    EXPECT_EQ(v[0].x, 1.0f);
    v.trim();
    EXPECT_EQ(v.capacity(), 1u);
    EXPECT_EQ(v[0].x, 1.0f);
    ints.reserveMore(10);
    EXPECT_EQ(ints.size(), 1u);
    // reserveMore counts from the current size: 1 element + 10 more = 11. The size itself doesn't
    // change.
    EXPECT_GE(ints.capacity(), 11u);
}

TEST(CollisionObjectContainer3, SceneTreeFindsTheMeshesBruteForceFinds)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-100, 100), size(0.2f, 6.0f);
    CollisionObjectList list;
    for (int i = 0; i < 600; ++i) {
        auto record = makeCollisionData();
        const float s = size(rng);
        // Only the boxes matter to this tree, so the records get bounds directly and no mesh is
        // published.
        record->bounds = VORN::Aabb(Vector3(u(rng), u(rng), u(rng) * 0.3f), Vector3(s, s * 0.5f, s));
        list.items.push_back(record);
    }
    CollisionObjectContainer3 tree(&list);
    std::vector<uint32_t> ids(list.items.size());
    // An id here is a mesh's position in the list, in steps of one, unlike the index offsets in
    // the primitive trees.
    for (uint32_t i = 0; i < ids.size(); ++i)
        ids[i] = i;
    tree.build(ids, 22, 2);
    ASSERT_TRUE(tree.firstChild || tree.secondChild);
    EXPECT_EQ(tree.totalItems(), list.items.size());

    // Rays: every mesh whose grown box the ray hits lies in a collected node.
    for (int q = 0; q < 50; ++q) {
        const Vector3 o(u(rng), u(rng), 200), t(u(rng), u(rng), 0);
        const Ray ray(o, (t - o).normalisedCopy());
        std::vector<const KDTreeBase*> nodes;
        // Yields nodes, not meshes, so the ids reached may include meshes the ray misses. The
        // check therefore runs one way only: a mesh that is hit must be among them. Its box is
        // grown by the same 0.5 as passed here.
        collectRayNodes(tree, ray, 0.5f, nodes);
        std::vector<uint32_t> reached;
        for (const KDTreeBase* n : nodes)
            reached.insert(reached.end(), n->ids.begin(), n->ids.end());
        // binary_search needs a sorted range, and the ids arrive node by node.
        std::sort(reached.begin(), reached.end());
        for (uint32_t i = 0; i < list.items.size(); ++i) {
            VORN::Aabb box = list.items[i]->bounds;
            box.m_halfSize += Vector3(0.5f, 0.5f, 0.5f);
            if (rayHitAabb(ray, box, nullptr, nullptr)) {
                EXPECT_TRUE(std::binary_search(reached.begin(), reached.end(), i)) << q << " mesh " << i;
            }
        }
    }
    // Frustums: the meshes of the collected nodes (whole subtrees where inside) hold every mesh
    // whose box reaches the frustum.
    for (int q = 0; q < 30; ++q) {
        Plane planes[6];
        frustum(planes, Vector3(u(rng) * 0.5f, u(rng) * 0.5f, 150), 0.3f, 0.3f, 1.0f);
        std::vector<std::pair<const KDTreeBase*, bool>> nodes;
        collectFrustumNodes(tree, planes, nodes);
        std::vector<uint32_t> reached;
        for (const auto& [n, inside] : nodes) {
            // A node marked inside stands for its whole subtree, so its descendants' ids must be
            // gathered too. Taking only its own ids would lose the meshes below it. For other
            // nodes only their own ids count.
            if (inside)
                appendSubtreeIds(*n, reached);
            else
                reached.insert(reached.end(), n->ids.begin(), n->ids.end());
        }
        std::sort(reached.begin(), reached.end());
        for (uint32_t i = 0; i < list.items.size(); ++i)
            if (aabbInPlanes(planes, list.items[i]->bounds).intersects) {
                EXPECT_TRUE(std::binary_search(reached.begin(), reached.end(), i)) << q << " mesh " << i;
            }
    }
}
