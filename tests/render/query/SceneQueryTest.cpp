// Scene queries of the query manager on random scenes against every mesh asked one by one,
// the cull, the refresh slice, the rebuild schedule and segment picking.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "QueryScene.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"
#include "runtime/ThreadPool.h"

using namespace zel;
using namespace querytest;
using VORN::Ray;

namespace {

// Builds small scenes of mesh probes and checks the query manager against slow reference answers
// or known positions. Probes and their placements are kept in matching vectors; build() runs the
// object refresh passes, places the nodes and hands over to rebuild(), which gathers the meshes
// and makes a new current tree for the given cull planes. Queries read that tree, so a change to
// an object counts only after another gather. The random tests compare with bruteRay() and
// bruteFrustum(), which ask each record directly; the later tests drive update(), suspend() and a
// one-worker pool to check when trees are swapped.
class SceneQueryTest : public modeltest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The mask lives outside the fixture and one test sets it to 0, so every test starts by
        // opening all its bits again.
        pickQueryMask = 0xFFFFFFFFu;
        manager = std::make_unique<CollisionManager3>();
        boxPlanes(everywhere, Vector3(-1000, -1000, -1000), Vector3(1000, 1000, 1000));
    }
    void TearDown() override
    {
        // The manager goes first, as it holds on to objects through its trees and
        // refreshKeepAlive; both are gone before the base fixture takes the scene down.
        manager.reset();
        objects.clear();
        SceneFixture::TearDown();
    }

    // Makes the meshes, places every object and builds the current tree culled to `view`.
    void build(const Plane view[6])
    {
        // A pass takes at most 600 new objects.
        for (int i = 0; i < 20 && (objectListSizes().newObjects || objectListSizes().refreshQueue); ++i)
            runObjectRefreshPass(0.016f);
        // Positions are applied on every build, so a test may edit the vectors and build again.
        // rebuild() on its own leaves the nodes where they are.
        for (size_t i = 0; i < objects.size(); ++i)
            place(*objects[i], positions[i], orientations[i], scales[i]);
        rebuild(view);
    }
    // Makes a tree on the calling thread, past the clock and the redraw checks of update(), so
    // that it is current on return. It is enough by itself when only the view changes.
    void rebuild(const Plane view[6])
    {
        for (int i = 0; i < 6; ++i)
            manager->frustumPlanes[i] = view[i];
        std::vector<std::shared_ptr<CollisionData3>> meshes;
        std::vector<CollisionEntry> entries;
        std::vector<std::shared_ptr<BaseObject>> listed(objects.begin(), objects.end());
        CollisionObjectContainer3::gatherMeshes(listed, {}, meshes, entries);
        // update() would mark the manager busy when it queues a job; calling rebuildSceneTree()
        // directly means doing it here. The rebuild has to clear the mark again, or the manager
        // would take no further job.
        manager->busy.store(1);
        manager->rebuildSceneTree(std::move(meshes), std::move(entries));
        ASSERT_EQ(manager->busy.load(), 0);
    }
    // The four vectors grow together, so one index names the same object in all of them. The
    // object cannot be found by a query until build() has run.
    void add(const MeshSpec& spec, const Vector3& p, const Quaternion& q = Quaternion::IDENTITY,
             const Vector3& s = Vector3::UNIT_SCALE)
    {
        objects.push_back(meshProbe(spec));
        positions.push_back(p);
        orientations.push_back(q);
        scales.push_back(s);
    }
    void randomScene(std::mt19937& rng, int count)
    {
        std::uniform_real_distribution<float> u(-30.0f, 30.0f), s(0.5f, 2.0f);
        std::uniform_int_distribution<int> kind(0, 5), coin(0, 9);
        for (int i = 0; i < count; ++i) {
            // Of the six values, 3 gives a mesh of segments only and 4 one of triangles only; the
            // other four give both, so mixed meshes are the most common.
            const int k = kind(rng);
            const float uniform = s(rng);
            // About three objects in ten get a separate scale for each axis, which stretches
            // lengths differently by direction; the others are scaled evenly.
            const Vector3 scale = coin(rng) < 3 ? Vector3(s(rng), s(rng), s(rng)) : Vector3(uniform, uniform, uniform);
            add(randomMesh(rng, k < 3 ? 0 : k - 2), Vector3(u(rng), u(rng), u(rng) * 0.3f), randomOrientation(rng),
                scale);
        }
        // One pass is enough here: the tests ask for 400 objects, below the 600 that a pass takes.
        runObjectRefreshPass(0.016f);
        // Some objects are ghosted (not pickable), some are not snappable.
        for (size_t i = 0; i < objects.size(); ++i) {
            // The two patterns overlap on purpose of the count checked later: 31 is 3 modulo 7 and
            // 1 modulo 5, so object 31, and every 35th after it, is in both groups and should be
            // left out of the cull list.
            if (i % 7 == 3)
                objects[i]->setGhosted(true, false);
            if (i % 5 == 1)
                objects[i]->optionMask &= ~0x30u;
        }
    }

    // A ray fills only the distance and a box only the ids; the other field keeps its default.
    struct Found {
        float first = 0;
        std::vector<uint32_t> ids;
    };
    // Every object's pick mesh asked on its own (through its record and node), as a query of
    // the whole scene would answer when every mesh is in view.
    std::map<const CollisionData3*, Found> bruteRay(const Ray& ray, float tolerance, bool preferTriangles,
                                                    bool snappableOnly) const
    {
        std::map<const CollisionData3*, Found> out;
        // Asks each mesh once, in one of two ways. Bit 1 of the record's flags admits it to
        // picking and bit 2 to snapping, and a mesh without a full segment or triangle is passed
        // over.
        const auto pass = [&](bool triangles) {
            for (const auto& o : objects) {
                const CollisionData3* r = o->collisionRecord.get();
                if (!r || !(r->queryMask & pickQueryMask) || !(r->flags & (snappableOnly ? 2 : 1)))
                    continue;
                const auto m = r->mesh();
                const bool lines = m->lineIndices.size() >= 2, tris = m->triangleIndices.size() >= 3;
                if (!lines && !tris)
                    continue;
                std::vector<PrimitiveHit> hits;
                // The last argument chooses triangles. With triangles preferred, a mesh that has
                // some is asked for them and otherwise for its lines; with lines preferred, only a
                // mesh without lines is asked for triangles. The front hit is taken as the
                // nearest, so queryRay() has to return its hits in order of distance.
                if (r->queryRay(ray, tolerance, hits, triangles ? tris : !lines))
                    out[r].first = hits.front().distance;
            }
        };
        pass(preferTriangles);
        // A ray through the face of a mixed mesh misses its lines, so triangles get a second
        // chance. This happens only if the first pass hit nothing in the whole scene: a single
        // line hit anywhere rules it out, and snapping never falls back.
        if (out.empty() && !preferTriangles && !snappableOnly)
            pass(true);
        return out;
    }
    // Unlike the ray version this has a single pass, with no second try on triangles, and looks
    // only at the pickable bit.
    std::map<const CollisionData3*, Found> bruteFrustum(const Plane planes[6], bool preferTriangles, int flags) const
    {
        std::map<const CollisionData3*, Found> out;
        for (const auto& o : objects) {
            const CollisionData3* r = o->collisionRecord.get();
            if (!r || !(r->queryMask & pickQueryMask) || !(r->flags & 1))
                continue;
            const auto m = r->mesh();
            const bool lines = m->lineIndices.size() >= 2, tris = m->triangleIndices.size() >= 3;
            if (!lines && !tris)
                continue;
            std::vector<uint32_t> found;
            if (r->queryFrustum(planes, flags, found, preferTriangles ? tris : !lines)) {
                // The order in which primitives are reported is not part of the answer, so both
                // sides are sorted before they are compared.
                std::sort(found.begin(), found.end());
                out[r].ids = found;
            }
        }
        return out;
    }

    std::unique_ptr<CollisionManager3> manager;
    // Reaches 1000 units each way, while the random scenes keep their centres within 30, so
    // culling with it drops nothing for being out of view.
    Plane everywhere[6];
    std::vector<std::shared_ptr<MeshProbe>> objects;
    std::vector<Vector3> positions, scales;
    std::vector<Quaternion> orientations;
};

// The vertex pair 0, 1 is the mesh's only primitive, so a box query that collects ids reports it
// as id 0.
MeshSpec segment(const Vector3& a, const Vector3& b) { return {{a, b}, {0, 1}, {}}; }

TEST_F(SceneQueryTest, RayHitsAreTheMeshesHitOneByOneSortedByNearestPrimitive)
{
    std::mt19937 rng(5);
    randomScene(rng, 400);
    build(everywhere);
    // The cull lists every mesh that is pickable or snappable.
    size_t selectable = 0;
    for (const auto& o : objects)
        selectable += (o->collisionRecord->flags & 3) != 0;
    // Makes sure that the scene does hold meshes the cull must leave out; otherwise the next check
    // could not tell a filtered list from a full one.
    EXPECT_LT(selectable, objects.size());
    EXPECT_EQ(manager->currentObjectList().visible.size(), selectable);

    std::uniform_real_distribution<float> u(-30.0f, 30.0f), offset(-1.5f, 1.5f), tol(0.02f, 0.3f);
    std::uniform_int_distribution<size_t> which(0, objects.size() - 1);
    int nonEmpty = 0;
    for (int q = 0; q < 300; ++q) {
        // Aiming within 1.5 units of an object's centre on each axis gives a good share of hits
        // along with near misses. Centres stay within 9 units of z = 0, so an origin at z = 60
        // lies well outside the scene.
        const Vector3 target = positions[which(rng)] + Vector3(offset(rng), offset(rng), offset(rng));
        const Vector3 origin(u(rng), u(rng), 60.0f);
        const Ray ray(origin, (target - origin).normalisedCopy());
        const float tolerance = tol(rng);
        for (int mode = 0; mode < 4; ++mode) {
            // Bit 1 of the mode prefers triangles and bit 2 asks for snappable meshes, so 0 to 3
            // run through all four combinations on the same ray.
            const bool preferTriangles = mode & 1, snappableOnly = mode & 2;
            CollisionHitList hits;
            manager->pickObjects(hits, ray, preferTriangles, tolerance, snappableOnly);
            const auto expected = bruteRay(ray, tolerance, preferTriangles, snappableOnly);
            // The size check and the lookup of each hit belong together: the lookup catches meshes
            // that should not be there, the size those that are missing.
            ASSERT_EQ(hits.size(), expected.size()) << q << " mode " << mode;
            nonEmpty += !hits.empty();
            for (size_t i = 0; i < hits.size(); ++i) {
                const auto it = expected.find(hits[i].mesh.get());
                ASSERT_NE(it, expected.end()) << q << " mode " << mode;
                ASSERT_FALSE(hits[i].items.empty());
                // The allowance grows with distance, as single precision gets coarser there: at 60
                // units it is 0.061.
                EXPECT_NEAR(hits[i].items.front().distance, it->second.first, 1e-3f * (1 + it->second.first))
                    << q << " mode " << mode;
                EXPECT_TRUE(std::is_sorted(hits[i].items.begin(), hits[i].items.end(),
                                           [](const PrimitiveHit& a, const PrimitiveHit& b) {
                                               return a.distance < b.distance;
                                           }));
                if (i > 0) {
                    EXPECT_LE(hits[i - 1].items.front().distance, hits[i].items.front().distance);
                }
            }
        }
    }
    // Guards against an empty success, since two empty answers also agree. There are 1200 queries
    // in all.
    EXPECT_GT(nonEmpty, 150);

    // A viewport whose mask shares no bit with the meshes finds nothing.
    pickQueryMask = 0;
    CollisionHitList none;
    manager->pickObjects(none, Ray(positions[0] + Vector3(0, 0, 50), Vector3::NEGATIVE_UNIT_Z), false, 0.5f, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(SceneQueryTest, WindowAndCrossingBoxesSelectWhatEachMeshAnswers)
{
    std::mt19937 rng(9);
    randomScene(rng, 400);
    build(everywhere);
    std::uniform_real_distribution<float> u(-35.0f, 35.0f), size(1.0f, 25.0f);
    int selected = 0;
    for (int q = 0; q < 200; ++q) {
        const Vector3 c(u(rng), u(rng), u(rng) * 0.3f);
        // Half sizes from 1 to 25 give boxes that hold little more than one mesh as well as boxes
        // that take in a large part of the scene, so both partial and whole tree nodes come up.
        const Vector3 h(size(rng), size(rng), size(rng));
        Plane planes[6];
        boxPlanes(planes, c - h, c + h);
        for (int mode = 0; mode < 4; ++mode) {
            const bool preferTriangles = mode & 1;
            const int flags = (mode & 2) ? 3 : 2;  // crossing or window, ids collected
            CollisionHitList hits;
            hits.reserve(manager->currentObjectList().visible.size() / 4);
            CollisionObjectContainer3::queryFrustum(manager->currentSceneTree(), planes, preferTriangles, hits, flags,
                                                    true, false);
            const auto expected = bruteFrustum(planes, preferTriangles, flags);
            ASSERT_EQ(hits.size(), expected.size()) << q << " mode " << mode;
            selected += static_cast<int>(hits.size());
            for (const CollisionHit& hit : hits) {
                const auto it = expected.find(hit.mesh.get());
                ASSERT_NE(it, expected.end()) << q << " mode " << mode;
                std::vector<uint32_t> ids = hit.ids;
                std::sort(ids.begin(), ids.end());
                EXPECT_EQ(ids, it->second.ids) << q << " mode " << mode;
            }
        }
    }
    // As with the rays, this shows that the 800 queries compared real selections and not mostly
    // empty ones.
    EXPECT_GT(selected, 1000);
}

TEST_F(SceneQueryTest, AMeshOutsideTheLastCullIsNotFoundByARay)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(-20, 0, 0));
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(20, 0, 0));
    Plane leftHalf[6];
    // The view ends at x = 0. The first segment spans -21 to -19 and is in it; the second spans 19
    // to 21 and is not.
    boxPlanes(leftHalf, Vector3(-100, -100, -100), Vector3(0, 100, 100));
    build(leftHalf);
    ASSERT_EQ(manager->currentObjectList().visible.size(), 1u);
    for (const float x : {-20.0f, 20.0f}) {
        CollisionHitList hits;
        manager->pickObjects(hits, Ray(Vector3(x, 0, 50), Vector3::NEGATIVE_UNIT_Z), false, 0.1f, false);
        // Both rays pass straight through a segment, so only the cull can account for the missing
        // hit at x = 20.
        EXPECT_EQ(hits.size(), x < 0 ? 1u : 0u) << x;
    }
    // The next rebuild with the whole scene in view finds both.
    rebuild(everywhere);
    CollisionHitList hits;
    manager->pickObjects(hits, Ray(Vector3(20, 0, 50), Vector3::NEGATIVE_UNIT_Z), false, 0.1f, false);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(SceneQueryTest, ABoxHoldingATreeNodeWhollySelectsItsMeshesWhateverTheCullSaid)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(20, 0, 0));
    Plane leftHalf[6];
    boxPlanes(leftHalf, Vector3(-100, -100, -100), Vector3(0, 100, 100));
    build(leftHalf);
    ASSERT_TRUE(manager->currentObjectList().visible.empty());
    // Wholly inside: selected without the in-view flag.
    Plane around[6];
    // The segment spans x from 19 to 21, so this box holds it whole.
    boxPlanes(around, Vector3(10, -10, -10), Vector3(30, 10, 10));
    CollisionHitList hits;
    CollisionObjectContainer3::queryFrustum(manager->currentSceneTree(), around, false, hits, 2, true, false);
    EXPECT_EQ(hits.size(), 1u);
    // Crossing a node that is only partly inside: the in-view flag is needed.
    Plane half[6];
    // Starting at x = 20, this box cuts the same segment in the middle. Flags 3 would accept that
    // crossing, which leaves the cull as the only reason for an empty result.
    boxPlanes(half, Vector3(20, -10, -10), Vector3(30, 10, 10));
    hits.clear();
    CollisionObjectContainer3::queryFrustum(manager->currentSceneTree(), half, false, hits, 3, true, false);
    EXPECT_TRUE(hits.empty());
    rebuild(everywhere);
    CollisionObjectContainer3::queryFrustum(manager->currentSceneTree(), half, false, hits, 3, true, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].ids, std::vector<uint32_t>{0});
}

TEST_F(SceneQueryTest, PickedSegmentEndsAreCarriedIntoTheWorldAndShown)
{
    // A segment from (0,0,0) to (1,0,0), turned a quarter about y, doubled, moved to (5,0,0):
    // it runs from (5,0,0) to (5,0,-2).
    add(segment(Vector3(0, 0, 0), Vector3(1, 0, 0)), Vector3(5, 0, 0),
        Quaternion(VORN::Radian(float(M_PI) / 2), Vector3::UNIT_Y), Vector3(2, 2, 2));
    // A triangle-only mesh gives its first two corners.
    add({{Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)}, {}, {1, 2, 0}}, Vector3(-5, 0, 0));
    build(everywhere);

    Vector3 a, b;
    std::shared_ptr<CollisionData3> mesh;
    // The ray comes down on the middle of the segment, halfway between z = 0 and z = -2.
    ASSERT_TRUE(manager->pickSegment(Ray(Vector3(5, 10, -1), Vector3::NEGATIVE_UNIT_Y), a, b, mesh, 0.05f));
    EXPECT_LT(a.distance(Vector3(5, 0, 0)), 1e-4f);
    // The quarter turn takes (1,0,0) to (0,0,-1), doubling makes it (0,0,-2), and the move adds 5
    // to x. The ends come in the mesh's own vertex order, which is why a is the end at z = 0.
    EXPECT_LT(b.distance(Vector3(5, 0, -2)), 1e-4f);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->owner.lock(), objects[0]);
    ASSERT_TRUE(manager->guideLines);
    EXPECT_TRUE(manager->guideLines->displayFlags & BaseObject::kVisible);
    EXPECT_EQ(manager->guideLines->lineStyle & 0xF, 8);
    EXPECT_EQ(manager->guideLines->outline->lines.size(), 1u);

    ASSERT_TRUE(manager->pickSegment(Ray(Vector3(-4.8f, 0.2f, 10), Vector3::NEGATIVE_UNIT_Z), a, b, mesh, 0.05f));
    // The triangle lists vertices 1, 2, 0, so its first two corners are (0,1,0) and (1,0,0); moved
    // by -5 in x they become (-5,1,0) and (-4,0,0).
    EXPECT_LT(a.distance(Vector3(-5, 1, 0)), 1e-4f);
    EXPECT_LT(b.distance(Vector3(-4, 0, 0)), 1e-4f);

    EXPECT_FALSE(manager->pickSegment(Ray(Vector3(50, 50, 50), Vector3::UNIT_Z), a, b, mesh, 0.05f));
    // A miss must clear the mesh left by the previous pick and hide the guide line, or the caller
    // would go on showing an old result.
    EXPECT_EQ(mesh, nullptr);
    EXPECT_FALSE(manager->guideLines->displayFlags & BaseObject::kVisible);
}

// The expected values fit the whole part of 0.7 / dt, plus one. A sixtieth of a second gives 41 +
// 1 = 42, 0.7 gives 1 + 1 = 2 and infinity gives 0 + 1 = 1. Zero, negative, tiny and NaN times
// count as 0.001, which gives 699 + 1 = 700.
TEST(RefreshCycle, FramesPerCycleTakeTheFrameTimeAsAtLeastOneMillisecond)
{
    const struct {
        float dt;
        int32_t frames;
    } cases[] = {
        // In single precision 0.7 / (1/60) lies just below 42, and 0.7 / 0.001 just below 700.
        {1.0f / 60.0f, 42},
        {0.7f, 2},
        {0.001f, 700},
        {0.0f, 700},
        {-0.5f, 700},
        {std::numeric_limits<float>::quiet_NaN(), 700},
        {std::numeric_limits<float>::infinity(), 1},
        {1e-30f, 700},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refreshFramesPerCycle(c.dt), c.frames) << c.dt;
}

TEST_F(SceneQueryTest, VisibleObjectsAreQueuedForRefreshInSlicesOfTheCycle)
{
    for (const int count : {1000, 4200}) {
        objects.clear();
        positions.clear();
        orientations.clear();
        scales.clear();
        // The slice left from the previous count refers to objects that have just been dropped, so
        // the new cycle must start from an empty one.
        manager->refreshSlice.clear();
        for (int i = 0; i < count; ++i)
            add(segment(Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0)), Vector3(float(i % 100), float(i / 100), 0));
        // The larger scene needs seven passes at 600 new objects each, within the twenty that
        // build() allows.
        build(everywhere);
        ASSERT_EQ(objectListSizes().refreshQueue, 0u);
        // With the next rebuild far off and no early request, update() does only its refresh work,
        // and the queue length shows that work alone.
        manager->nextRebuildTime = 1e9f;
        manager->rebuildRequested.store(0);
        // A cycle is 42 frames at this frame time: 1000 / 42 rounds up to 24 and 4200 / 42 is 100.
        // Each frame is expected to queue one object more than refreshPerFrame, hence 25 and 101.
        const size_t perFrame = count == 1000 ? 25 : 101;
        size_t queued = 0;
        for (int frame = 0; frame < 5; ++frame) {
            manager->update({}, 1.0f / 60.0f);
            queued += perFrame;
            EXPECT_EQ(objectListSizes().refreshQueue, queued) << count << " frame " << frame;
        }
        EXPECT_EQ(manager->refreshPerFrame, count == 1000 ? 24 : 100);
        EXPECT_EQ(manager->refreshKeepAlive.size(), static_cast<size_t>(count));
        for (int i = 0; i < 20 && objectListSizes().refreshQueue; ++i)
            runObjectRefreshPass(0.016f);
    }
}

TEST_F(SceneQueryTest, RebuildsFollowTheScheduleAndStopWhileSuspended)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 0, 0));
    build(everywhere);
    const int32_t tree = manager->currentTree.load();
    manager->nextRebuildTime = 0;
    manager->clock = 0;
    // dt 0.01: due at once, then every 0.5 s, or 0.25 s after an early request.
    manager->update({}, 0.01f);
    // This test makes no thread pool, and the new tree is expected to be in place as soon as
    // update() returns.
    EXPECT_NE(manager->currentTree.load(), tree);
    EXPECT_FLOAT_EQ(manager->nextRebuildTime, 0.5f);
    EXPECT_FLOAT_EQ(manager->earlyRebuildTime, 0.25f);
    manager->rebuildRequested.store(1);
    int swaps = 0;
    // Thirty steps of 0.01 add 0.3 s, which passes the early time of 0.25 but not the regular one
    // at 0.5. The one swap can therefore only come from the request.
    for (int i = 0; i < 30; ++i) {
        const int32_t before = manager->currentTree.load();
        manager->update({}, 0.01f);
        swaps += manager->currentTree.load() != before;
    }
    EXPECT_EQ(swaps, 1);  // at clock 0.25
    EXPECT_EQ(manager->rebuildRequested.load(), 0);

    manager->suspend();
    const float clock = manager->clock;
    const int32_t held = manager->currentTree.load();
    // Ten seconds' worth of frames would pass many due times if the clock were running.
    for (int i = 0; i < 100; ++i)
        manager->update({}, 0.1f);
    EXPECT_EQ(manager->clock, clock);
    EXPECT_EQ(manager->currentTree.load(), held);
    CollisionHitList hits;
    manager->pickObjects(hits, Ray(Vector3(0, 0, 5), Vector3::NEGATIVE_UNIT_Z), false, 0.1f, false);
    // Suspending stops rebuilds, not queries: the held tree still answers.
    EXPECT_EQ(hits.size(), 1u);
    manager->resume();
    manager->update({}, 0.1f);
    EXPECT_GT(manager->clock, clock);
}

TEST_F(SceneQueryTest, AStillSceneKeepsItsTreeUntilARedrawOrRebuildIsAskedFor)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 0, 0));
    build(everywhere);
    // Uses up the pending redraw frames until none is left, which stands for a scene that has been
    // fully drawn.
    const auto drainRedraws = [] {
        while (consumeRedrawFrame()) {
        }
    };
    // One due rebuild per step, the redraw state set up before it.
    const auto dueRebuildSwaps = [&](auto&& before) {
        before();
        // Moving the clock to the due time makes the next update() consider a rebuild, so a tree
        // that stays the same means a skipped gather and not an early call. The steps below share
        // one manager, and each relies on the state the one before it left.
        manager->clock = manager->nextRebuildTime;
        const int32_t tree = manager->currentTree.load();
        manager->update({}, 0.01f);
        return manager->currentTree.load() != tree;
    };
    // A redraw still pending: each due time gathers again, as the changes are not all counted.
    EXPECT_TRUE(dueRebuildSwaps([] { requestRedraw(); }));
    // Nothing has consumed the redraw of the step before, so it is still pending here.
    EXPECT_TRUE(dueRebuildSwaps([] {}));
    // Nothing pending: the first gather is taken as the scene's state, the next ones are skipped.
    EXPECT_TRUE(dueRebuildSwaps(drainRedraws));
    EXPECT_FALSE(dueRebuildSwaps(drainRedraws));
    EXPECT_FALSE(dueRebuildSwaps(drainRedraws));
    // A redraw asked for and drawn since: gathered again, then still again.
    EXPECT_TRUE(dueRebuildSwaps([&] {
        requestRedraw();
        drainRedraws();
    }));
    EXPECT_FALSE(dueRebuildSwaps(drainRedraws));
    // A text batch or bar group asking for a rebuild.
    EXPECT_TRUE(dueRebuildSwaps([&] {
        drainRedraws();
        manager->rebuildRequested.store(1);
    }));
    EXPECT_FALSE(dueRebuildSwaps(drainRedraws));
    // Resuming after a suspension gathers again.
    manager->suspend();
    manager->resume();
    EXPECT_TRUE(dueRebuildSwaps(drainRedraws));
    // The gathered tree still answers for the skipped ones.
    CollisionHitList hits;
    manager->pickObjects(hits, Ray(Vector3(0, 0, 5), Vector3::NEGATIVE_UNIT_Z), false, 0.1f, false);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(SceneQueryTest, TheTreesAreTakenWhenTheRebuildIsQueuedNotWhenItStarts)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 0, 0));
    build(everywhere);
    auto pool = std::make_unique<ThreadPool>(1);
    // The only worker is held, so the rebuild job waits in the queue.
    std::atomic<bool> release{false}, started{false};
    ASSERT_TRUE(pool->submitTaskNoCallback([&](ThreadTaskBase*) {
        started.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }));
    // Until the task has started, the worker is still free and could run the rebuild job instead
    // of leaving it queued.
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const int32_t tree = manager->currentTree.load();
    manager->nextRebuildTime = 0;
    manager->update({}, 0.01f);
    // Busy is set at queueing, before the job has run at all, while the current tree changes only
    // once it has finished.
    EXPECT_EQ(manager->busy.load(), 1);
    EXPECT_EQ(manager->currentTree.load(), tree);
    // A second frame neither queues another job nor advances the clock.
    const float clock = manager->clock;
    manager->update({}, 0.01f);
    EXPECT_EQ(manager->clock, clock);
    // Suspending waits for the queued job to run.
    std::thread suspender([&] { manager->suspend(); });
    // Gives the other thread time to enter suspend() while the job is still queued. A late start
    // would not fail the test, only leave the wait untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.store(true);
    suspender.join();
    EXPECT_EQ(manager->busy.load(), 0);
    EXPECT_NE(manager->currentTree.load(), tree);
    manager->resume();
    pool.reset();
}

TEST_F(SceneQueryTest, APickRightAfterAChangeFindsTheSceneAsChangedWhileTheRebuildIsSlow)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 0, 0));
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 5, 0));
    build(everywhere);
    auto pool = std::make_unique<ThreadPool>(1);
    // A worker that takes 20 s for each tree.
    manager->rebuildDelayMs.store(20000);
    // Tells which object a pick straight down at (x, y) finds first. The plain pointer outlives
    // the lock because the objects vector keeps the probe alive, and it is only compared.
    const auto meshOwnerAt = [&](float x, float y) -> BaseObject* {
        CollisionHitList hits;
        manager->pickObjects(hits, Ray(Vector3(x, y, 5), Vector3::NEGATIVE_UNIT_Z), false, 0.1f, false);
        if (hits.empty() || !hits.front().mesh)
            return nullptr;
        return hits.front().mesh->owner.lock().get();
    };
    // Does what build() does short of the tree itself, then asks for a redraw so that the manager
    // can tell the scene has changed.
    const auto settle = [&] {
        for (int i = 0; i < 20 && (objectListSizes().newObjects || objectListSizes().refreshQueue); ++i)
            runObjectRefreshPass(0.016f);
        for (size_t i = 0; i < objects.size(); ++i)
            place(*objects[i], positions[i], orientations[i], scales[i]);
        requestRedraw();
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        Vector3 at;
        int expected;  // index into objects after the change, -1 nothing
    };
    // The entries build on each other and must stay in order: the first adds object 2, and the
    // third changes nothing but looks for the line that the second moved.
    const std::vector<Change> changes = {
        {"a line drawn", [&] { add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(10, 0, 0)); }, {10, 0, 0}, 2},
        {"a line moved away", [&] { positions[0] = Vector3(-10, 0, 0); }, {0, 0, 0}, -1},
        {"the moved line", [&] {}, {-10, 0, 0}, 0},
        {"a line taken out of the pick", [&] { objects[1]->collisionEnabled = 0; }, {0, 5, 0}, -1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A rebuild queued before the change is still running when the pick comes.
        manager->clock = manager->nextRebuildTime;
        requestRedraw();
        manager->update({}, 0.01f);
        ASSERT_EQ(manager->busy.load(), 1);
        change.make();
        settle();
        // Makes the tree on this thread while the worker is still busy with its own; true means
        // that a new one was made.
        EXPECT_TRUE(manager->bringSceneTreeUpToDate({}));
        EXPECT_EQ(meshOwnerAt(change.at.x, change.at.y), change.expected < 0 ? nullptr : objects[change.expected].get());
    }
    // The slow job ends: its tree, gathered before the changes, is not published over the newer one.
    manager->rebuildDelayMs.store(0);
    while (manager->busy.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(meshOwnerAt(10, 0), objects[2].get());
    EXPECT_EQ(meshOwnerAt(0, 0), nullptr);
    // Once current (gathered with no redraw pending), it is kept; and a tree the worker builds
    // answers as the one brought up to date did.
    while (consumeRedrawFrame()) {
    }
    EXPECT_TRUE(manager->bringSceneTreeUpToDate({}));
    EXPECT_FALSE(manager->bringSceneTreeUpToDate({}));
    manager->clock = manager->nextRebuildTime;
    requestRedraw();
    manager->update({}, 0.01f);
    while (manager->busy.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Points (0,0) and (0,5) must stay empty: the line at the first was moved to x = -10, and the
    // one at the second no longer takes part in picking.
    for (const Vector3& at : {Vector3(10, 0, 0), Vector3(0, 0, 0), Vector3(-10, 0, 0), Vector3(0, 5, 0)})
        EXPECT_EQ(meshOwnerAt(at.x, at.y), at.x == 10 ? objects[2].get() : at.x == -10 ? objects[0].get() : nullptr);
    pool.reset();
}

TEST_F(SceneQueryTest, AJobThePoolDropsUnrunGivesTheTreesBack)
{
    add(segment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), Vector3(0, 0, 0));
    build(everywhere);
    auto pool = std::make_unique<ThreadPool>(1);
    std::atomic<bool> started{false};
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(pool->submitTaskNoCallback([&](ThreadTaskBase*) {
        started.store(true);
        while (!cancel.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }));
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    manager->nextRebuildTime = 0;
    manager->update({}, 0.01f);
    ASSERT_EQ(manager->busy.load(), 1);
    // stop() runs on its own thread because the held task ends only when this one sets cancel. The
    // short sleep lets the stop begin first, so that the worker does not go on to run the queued
    // rebuild.
    std::thread stopper([&] { pool->stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel.store(true);
    stopper.join();
    // If a dropped job left busy set, update() would queue no further rebuild and suspend() would
    // wait for a job that never runs.
    EXPECT_EQ(manager->busy.load(), 0);
    pool.reset();
}

}  // namespace
