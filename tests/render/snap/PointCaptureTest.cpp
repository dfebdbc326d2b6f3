// Point capture on small synthetic scenes: which point and kind the cursor snaps to for each
// switch of the capture mask, the ortho constraint, tracking points acquired and released by
// resting the cursor (driven by the manager's own clock through its update), and the markers
// and guide lines that show the result.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/MultiLine.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace zel;
using VORN::Vector3;

namespace {

using Segment = std::pair<Vector3, Vector3>;
using Record = CollisionManager3::CaptureRecord;

constexpr float kTol = 0.05f;  // the cursor's five pixels, in metres

// Tests describe geometry with addMesh or addSegments, hand it over with publish, then call
// capture for a cursor position and wait to let time pass. Results are read from the manager's
// public fields. Nothing added is seen by a capture until the tree is built from it.
class CaptureScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object lists are shared by the whole process, so they are emptied before each test
        // as well as after it.
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        setModelScene(scene);
        om = std::make_unique<ObjectManager>();
        om->reset();
        cm = std::make_unique<CollisionManager3>();
        // Everything lies inside these planes, so the cull marks every mesh as in view.
        const Vector3 axes[3] = {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3::UNIT_Z};
        // i / 2 picks the axis and i % 2 its direction, giving the pairs +x and -x, +y and -y, +z
        // and -z. Each plane is 1000 from the origin, so together they bound a cube.
        for (int i = 0; i < 6; ++i)
            cm->frustumPlanes[i] = VORN::Plane(axes[i / 2] * (i % 2 ? -1.0f : 1.0f), 1000.0f);
        // The update advances the clock and runs the dwell step but never rebuilds the tree.
        cm->nextRebuildTime = 1e9f;
        cm->earlyRebuildTime = 1e9f;
        cm->rebuildRequested = 0;
        // The capture mask is a global that the tests overwrite freely. It is saved here and put
        // back in TearDown so that no test passes its switches on to the next.
        savedMask = captureMask;
    }
    void TearDown() override
    {
        captureMask = savedMask;
        // The collision manager holds plain pointers to markers owned by the ObjectManager's
        // pools, so it has to go before the ObjectManager does.
        cm.reset();
        records.clear();
        om.reset();
        // Only the managers are gone by now. The root, and with it the scene, lives until the
        // fixture itself is destroyed, so scene objects released here still have their scene.
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    // Line indices are read in pairs and triangle indices in threes. The record's bounds are
    // merged from the points, so they are in the mesh's own coordinates; a test that wants a node
    // transform must supply world bounds itself.
    void addMesh(const std::vector<Vector3>& points, const std::vector<int32_t>& lines,
                 const std::vector<int32_t>& triangles)
    {
        Vector3Array p;
        IndexArray l, t;
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        for (const Vector3& v : points) {
            p.push_back(v);
            box.merge(v);
        }
        for (int32_t i : lines)
            l.push_back(i);
        for (int32_t i : triangles)
            t.push_back(i);
        auto record = std::make_shared<CollisionData3>();
        record->publish(buildPickMesh(&p, &l, &t));
        record->bounds = box;
        record->flags = 3;
        records.push_back(record);
    }
    // Each segment gets two vertices of its own, so two segments give the indices 0, 1, 2, 3.
    // Edges that touch therefore share a position but never a vertex index.
    void addSegments(const std::vector<Segment>& segments)
    {
        std::vector<Vector3> p;
        std::vector<int32_t> l;
        for (const auto& s : segments) {
            l.push_back(static_cast<int32_t>(p.size()));
            p.push_back(s.first);
            l.push_back(static_cast<int32_t>(p.size()));
            p.push_back(s.second);
        }
        addMesh(p, l, {});
    }
    // Builds the tree from all records added so far, with one entry per record in the same order.
    // With no records it builds an empty tree, which stands for an empty project.
    void publish()
    {
        std::vector<CollisionEntry> entries;
        for (const auto& r : records)
            entries.push_back(makeCollisionEntry(*r));
        cm->rebuildSceneTree(records, entries);
    }

    // The plan scene: S1 along x, S2 along z crossing it at (1.5, 0, 0), triangles away from
    // both, a pair of edges sharing an end, two edges shorter than twice the tolerance, and two
    // edges crossing in plan a metre apart in height.
    void buildPlan()
    {
        // The pair near x = 20 is 0.08 long each, under the 0.1 that is twice kTol, and crosses at
        // (20.04, 0, 0). The last pair crosses at x = 41, z = 0 when seen from above, one edge at
        // height 0 and the other at height 1.
        addSegments({{Vector3(0, 0, 0), Vector3(2, 0, 0)},
                     {Vector3(1.5f, 0, -1), Vector3(1.5f, 0, 3)},
                     {Vector3(29, 0, 0), Vector3(30, 0, 0)},
                     {Vector3(30, 0, 0), Vector3(30, 0, 1)},
                     {Vector3(20, 0, 0), Vector3(20.08f, 0, 0)},
                     {Vector3(20.04f, 0, -0.04f), Vector3(20.04f, 0, 0.04f)},
                     {Vector3(40, 0, 0), Vector3(42, 0, 0)},
                     {Vector3(41, 1, -1), Vector3(41, 1, 1)}});
        // Two triangles, one a metre under the other.
        addMesh({Vector3(5, 0, 0), Vector3(7, 0, 0), Vector3(5, 0, 2), Vector3(5, -1, 0), Vector3(7, -1, 0),
                 Vector3(5, -1, 2)},
                {}, {0, 1, 2, 3, 4, 5});
        publish();
    }

    // The cursor over plan point (x, z), looking straight down.
    static VORN::Ray down(float x, float z) { return VORN::Ray(Vector3(x, 10, z), Vector3::NEGATIVE_UNIT_Y); }

    // The start value is far from the points the tests expect, so a capture that reports success
    // without writing a point fails the comparison. The point is copied out even when nothing is
    // captured.
    bool capture(const VORN::Ray& ray, Vector3* out = nullptr)
    {
        Vector3 p(-99, -99, -99);
        const bool got = cm->capturePoint(ray, kTol, p);
        if (out)
            *out = p;
        return got;
    }
    // The division is rounded, not cut off, because 0.05 has no exact float value and a quotient
    // just under 12 would lose a frame. A wait of 0.4 s is 8 frames and one of 0.6 s is 12.
    void wait(float seconds)
    {
        // Frames of 50 ms; a dwell is judged at the start of each frame.
        const int frames = static_cast<int>(std::lround(seconds / 0.05f));
        for (int i = 0; i < frames; ++i)
            cm->update({nullptr, 0xFFFFFFFFu}, 0.05f);
    }
    // A point enters the history as soon as it is captured but turns active only after the cursor
    // has rested on it, so this count can be lower than the history's size.
    int activeCount() const
    {
        int n = 0;
        for (const auto& r : cm->captureHistory)
            n += r->active ? 1 : 0;
        return n;
    }
    // Filters on the visible flag, so a marker that is still listed but hidden does not count as
    // shown.
    std::vector<ControlPointItem*> shownHistoryMarkers() const
    {
        std::vector<ControlPointItem*> out;
        for (auto* m : cm->historyMarkers)
            if (m->flags & ControlPointItem::kVisible)
                out.push_back(m);
        return out;
    }
    // The guide line's pieces as pairs of points.
    std::vector<Segment> guidePieces() const
    {
        // The result is empty when the guide object was never made or is hidden, so tests can
        // treat both as no guide. Lines without exactly two vertices are left out.
        std::vector<Segment> out;
        if (!cm->guideLines || !(cm->guideLines->displayFlags & BaseObject::kVisible))
            return out;
        for (const SingleLine& line : cm->guideLines->outline->lines)
            if (line.vertices.size() == 2)
                out.push_back({line.vertices[0].position(), line.vertices[1].position()});
        return out;
    }

    std::unique_ptr<VORN::Root> root;
    // Owned by root; this is only a plain pointer to it.
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> om;
    std::unique_ptr<CollisionManager3> cm;
    std::vector<std::shared_ptr<CollisionData3>> records;
    uint32_t savedMask = 11;
};

bool near(const Vector3& a, const Vector3& b, float tol = 1e-3f) { return a.positionEquals(b, tol); }

::testing::AssertionResult at(const Vector3& got, const Vector3& want, float tol = 1e-3f)
{
    // An assertion result, not a bool, lets a failing EXPECT_TRUE print both points.
    if (near(got, want, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") instead of ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// One cursor ray under one mask, with the kind and point it must give. basePoint is used only when
// base is true; otherwise the capture is reset before the ray is tried.
struct KindCase {
    const char* name;
    uint32_t mask;
    VORN::Ray ray;
    bool base;
    Vector3 basePoint;
    int32_t kind;
    Vector3 point;
};

TEST_F(CaptureScene, CapturesEachKindOfPoint)
{
    buildPlan();
    const Vector3 none = Vector3::ZERO;
    // In the low bits, mask and kind agree: 1 end, 2 mid, 4 closest, 8 intersection, 0x10 foot.
    // 0x400 switches capture on, 0x20 lets edges cross in the view, and 0x1000 selects the view
    // plane. That plane passes through the base point at right angles to the ray. From (10, 4, 50)
    // along (0, -0.6, -0.8) to base (10, 0, 0) the distance is 4 * 0.6 + 50 * 0.8 = 42.4, which
    // gives the expected point.
    const KindCase cases[] = {
        {"end point", 0x401, down(0.02f, 0.01f), false, none, 0x1, Vector3(0, 0, 0)},
        {"end beats mid near an end", 0x403, down(1.98f, 0.01f), false, none, 0x1, Vector3(2, 0, 0)},
        {"mid point", 0x402, down(1.02f, 0.01f), false, none, 0x2, Vector3(1, 0, 0)},
        {"intersection in space", 0x408, down(1.52f, 0.01f), false, none, 0x8, Vector3(1.5f, 0, 0)},
        {"intersection in the view plane", 0x428, down(1.52f, 0.01f), false, none, 0x8, Vector3(1.5f, 0, 0)},
        {"closest point", 0x404, down(0.7f, 0.01f), false, none, 0x4, Vector3(0.7f, 0, 0)},
        {"closest does not displace an end at its depth", 0x405, down(0.03f, 0.0f), false, none, 0x1,
         Vector3(0, 0, 0)},
        {"closest where no end is near", 0x405, down(0.5f, 0.01f), false, none, 0x4, Vector3(0.5f, 0, 0)},
        {"foot of the base point", 0x410, down(0.62f, 0.01f), true, Vector3(0.6f, 0, 1), 0x10,
         Vector3(0.6f, 0, 0)},
        {"touching ends in the view plane give the end", 0x429, down(30.01f, 0.01f), false, none, 0x1,
         Vector3(30, 0, 0)},
        {"crossing in the view plane takes the nearer edge", 0x428, down(41.01f, 0.01f), false, none, 0x8,
         Vector3(41, 1, 0)},
        {"edges apart in space do not intersect", 0x408, down(41.01f, 0.01f), false, none, 0x10000,
         Vector3(41.01f, 0, 0.01f)},
        {"short edges do not intersect", 0x408, down(20.04f, 0.0f), false, none, 0x10000,
         Vector3(20.04f, 0, 0)},
        {"face without edge kinds", 0x400, down(5.5f, 0.5f), false, none, 0x40, Vector3(5.5f, 0, 0.5f)},
        {"first face wins whatever the base point", 0x400, down(5.5f, 0.5f), true, Vector3(0, -1, 0), 0x40,
         Vector3(5.5f, 0, 0.5f)},
        {"edge kinds skip faces", 0x401, down(5.5f, 0.5f), false, none, 0x40, Vector3(5.5f, 0, 0.5f)},
        {"work plane through the origin", 0x40F, down(10, 10), false, none, 0x10000, Vector3(10, 0, 10)},
        {"work plane through the base point", 0x40F, down(10, 10), true, Vector3(0, 1, 0), 0x10000,
         Vector3(10, 1, 10)},
        {"side view along z", 0x40F, VORN::Ray(Vector3(10, 4, 50), Vector3::NEGATIVE_UNIT_Z), false, none, 0x20000,
         Vector3(10, 4, 0)},
        {"side view along x", 0x40F, VORN::Ray(Vector3(50, 4, 10), Vector3::NEGATIVE_UNIT_X), false, none, 0x40000,
         Vector3(0, 4, 10)},
        {"view plane", 0x140F, VORN::Ray(Vector3(10, 4, 50), Vector3(0, -0.6f, -0.8f)), true, Vector3(10, 0, 0),
         0x80000, Vector3(10, 4 - 0.6f * 42.4f, 50 - 0.8f * 42.4f)},
        {"capture off leaves the work plane", 0x00B, down(0.01f, 0.01f), false, none, 0x10000,
         Vector3(0.01f, 0, 0.01f)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        captureMask = c.mask;
        // Either branch replaces the base point left by the case before, so the order of the cases
        // does not matter.
        if (c.base)
            cm->setCapturePoint(c.basePoint);
        else
            cm->resetCapture();
        Vector3 p;
        EXPECT_TRUE(capture(c.ray, &p));
        EXPECT_EQ(cm->currentCapture.kind, c.kind);
        EXPECT_TRUE(at(p, c.point));
        // None of these masks has the ortho bit 0x800, so the point returned and the one kept in
        // currentCapture must be the same.
        EXPECT_TRUE(at(cm->currentCapture.point, c.point));
    }
}

TEST_F(CaptureScene, RayParallelToTheWorkPlaneCapturesNothing)
{
    buildPlan();
    captureMask = 0x40F;
    // A steep ray, so the work plane is the ground, running up and away from it.
    Vector3 p;
    // The ray starts 5 above the ground and points straight up, so it would meet the plane only
    // behind its origin.
    EXPECT_FALSE(capture(VORN::Ray(Vector3(100, 5, 100), Vector3::UNIT_Y), &p));
    EXPECT_EQ(cm->currentCapture.kind, 0);
    // No marker was handed out before this capture, and a failed capture must not ask for one.
    EXPECT_EQ(cm->captureMarker, nullptr);
}

// point is what the caller must end up with in either case: from the capture when captured is
// true, otherwise from the work plane fallback.
struct PlaneCase {
    const char* name;
    uint32_t mask;
    VORN::Ray ray;
    bool base;
    Vector3 basePoint;
    bool captured;  // the capture itself finds the plane point
    Vector3 point;
};

// Nothing near the cursor (an empty project): the point lies where the ray meets the current
// floor's plane, follows the cursor and is finite for every ray, including those that never
// meet the plane.
TEST_F(CaptureScene, WithNothingNearThePointLiesOnTheCurrentFloorsPlane)
{
    publish();
    // With no base point, plan and steep views use the plane y = 3 in place of y = 0.
    cm->workPlaneHeight = 3.0f;
    const Vector3 none = Vector3::ZERO;
    // Makes the 45 degree directions unit length. In the steep case the ray drops 10 from y = 13
    // to y = 3 and so runs 10 along x, to (10, 3, 0).
    const float s = std::sqrt(0.5f);
    // Where the ray never meets its plane, the expected point is the foot of the ray's origin on
    // that plane. Looking down from (5, 1, 6), under the floor, gives (5, 3, 6). A level ray along
    // x uses the upright plane x = 0, so starting at (5, 3, 6) and leading away it gives (0, 3,
    // 6).
    const PlaneCase cases[] = {
        {"plan view from high above", 0x40F, VORN::Ray(Vector3(2.3f, 500, -0.15f), Vector3::NEGATIVE_UNIT_Y), false,
         none, true, Vector3(2.3f, 3, -0.15f)},
        {"another pixel of the same view", 0x40F, VORN::Ray(Vector3(-4, 500, 7), Vector3::NEGATIVE_UNIT_Y), false,
         none, true, Vector3(-4, 3, 7)},
        {"steep view", 0x40F, VORN::Ray(Vector3(0, 13, 0), Vector3(s, -s, 0)), false, none, true,
         Vector3(10, 3, 0)},
        {"capture off", 0x00B, VORN::Ray(Vector3(1, 50, 2), Vector3::NEGATIVE_UNIT_Y), false, none, true,
         Vector3(1, 3, 2)},
        {"the base point's plane wins", 0x40F, VORN::Ray(Vector3(1, 50, 2), Vector3::NEGATIVE_UNIT_Y), true,
         Vector3(0, 1, 0), true, Vector3(1, 1, 2)},
        {"side view: an upright plane", 0x40F, VORN::Ray(Vector3(10, 4, 50), Vector3::NEGATIVE_UNIT_Z), false, none,
         true, Vector3(10, 4, 0)},
        {"view under the floor looking down", 0x40F, VORN::Ray(Vector3(5, 1, 6), Vector3::NEGATIVE_UNIT_Y), false,
         none, false, Vector3(5, 3, 6)},
        {"ray along the floor's plane, away from the upright one", 0x40F,
         VORN::Ray(Vector3(5, 3, 6), Vector3::UNIT_X), false, none, false, Vector3(0, 3, 6)},
        {"ray along the floor's plane, towards the upright one", 0x40F,
         VORN::Ray(Vector3(5, 3, 6), Vector3::NEGATIVE_UNIT_X), false, none, true, Vector3(0, 3, 6)},
        {"ray running up and away", 0x40F, VORN::Ray(Vector3(5, 10, 6), Vector3(0, s, s)), false, none, false,
         Vector3(5, 3, 6)},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        captureMask = c.mask;
        if (c.base)
            cm->setCapturePoint(c.basePoint);
        else
            cm->resetCapture();
        // Asked only after the base point is set or reset, because that point decides which plane
        // is used.
        const Vector3 onPlane = cm->workPlanePoint(c.ray);
        EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y) && std::isfinite(onPlane.z));
        EXPECT_TRUE(at(onPlane, c.point));
        // What the frame gives a command: the plane point, unless the capture finds one.
        Vector3 p = onPlane;
        // p goes in holding the plane point, so when the capture returns false it must still hold
        // it afterwards for the next check to pass.
        EXPECT_EQ(cm->capturePoint(c.ray, kTol, p), c.captured);
        EXPECT_TRUE(at(p, c.point));
    }
}

// The larger offset from the base point decides the axis, and the other offset is dropped. From
// (10, 0, 10) to (13, 0, 10.5) it is 3 along x against 0.5 along z, so the point becomes (13, 0,
// 10).
TEST_F(CaptureScene, OrthoHoldsThePointToTheNearerAxis)
{
    buildPlan();
    // A point moved by the constraint carries 0x800 and one axis bit: 0x100000 for x, 0x200000 for
    // y, 0x400000 for z. A point already on the axis carries neither. Mask bit 0x800000 holds the
    // constraint off, so the cursor's own point comes back.
    struct Case {
        const char* name;
        uint32_t mask;
        VORN::Ray ray;
        Vector3 base;
        Vector3 point;
        int32_t kind;
    } cases[] = {
        {"plan, along x", 0xC0F, down(13, 10.5f), Vector3(10, 0, 10), Vector3(13, 0, 10), 0x10000 | 0x800 | 0x100000},
        {"plan, along z", 0xC0F, down(10.5f, 13), Vector3(10, 0, 10), Vector3(10, 0, 13), 0x10000 | 0x800 | 0x400000},
        {"on the axis already", 0xC0F, down(13, 10), Vector3(10, 0, 10), Vector3(13, 0, 10), 0x10000},
        {"held off by a command", 0x800C0F, down(13, 10.5f), Vector3(10, 0, 10), Vector3(13, 0, 10.5f), 0x10000},
        {"front view, along y", 0xC0F, VORN::Ray(Vector3(10.2f, 3, 50), Vector3::NEGATIVE_UNIT_Z), Vector3(10, 0, 0),
         Vector3(10, 3, 0), 0x20000 | 0x800 | 0x200000},
        {"view axes, up the screen", 0x1C0F, VORN::Ray(Vector3(10.2f, 3, 50), Vector3::NEGATIVE_UNIT_Z),
         Vector3(10, 0, 0), Vector3(10, 3, 0), 0x80000 | 0x800 | 0x200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captureMask = c.mask;
        cm->setCapturePoint(c.base);
        Vector3 p;
        ASSERT_TRUE(capture(c.ray, &p));
        EXPECT_EQ(cm->currentCapture.kind, c.kind);
        EXPECT_TRUE(at(p, c.point));
    }
    // The cursor marker stays at the unconstrained point, the ortho marker sits on the axis in
    // the axis colour, and a guide line joins them.
    captureMask = 0xC0F;
    cm->setCapturePoint(Vector3(10, 0, 10));
    ASSERT_TRUE(capture(down(13, 10.5f)));
    ASSERT_NE(cm->captureMarker, nullptr);
    ASSERT_NE(cm->orthoMarker, nullptr);
    EXPECT_TRUE(at(cm->captureMarker->position, Vector3(13, 0, 10.5f)));
    EXPECT_TRUE(at(cm->orthoMarker->position, Vector3(13, 0, 10)));
    EXPECT_EQ(cm->orthoMarker->shape, 6);
    // Red is the colour for the x axis, along which this point is held.
    EXPECT_EQ(cm->orthoMarker->colour, (Colour3{1.0f, 0.0f, 0.0f}));
    // Other guides, such as the one to the base point, may be drawn as well, so the pieces are
    // searched for this one and not counted. It runs from the constrained point to the cursor's
    // point.
    bool joined = false;
    for (const auto& [a, b] : guidePieces())
        joined = joined || (near(a, Vector3(13, 0, 10)) && near(b, Vector3(13, 0, 10.5f)));
    EXPECT_TRUE(joined);
}

TEST_F(CaptureScene, MarkerShapeFollowsTheKind)
{
    buildPlan();
    // The shapes belong, in order, to end, mid, closest, intersection, face and work plane.
    struct Case {
        uint32_t mask;
        VORN::Ray ray;
        int32_t shape;
    } cases[] = {
        {0x401, down(0.02f, 0.01f), 1}, {0x402, down(1.02f, 0.01f), 0}, {0x404, down(0.7f, 0.01f), 4},
        {0x408, down(1.52f, 0.01f), 7}, {0x400, down(5.5f, 0.5f), 14},  {0x40F, down(10, 10), 3},
    };
    for (const auto& c : cases) {
        captureMask = c.mask;
        ASSERT_TRUE(capture(c.ray));
        ASSERT_NE(cm->captureMarker, nullptr);
        EXPECT_EQ(cm->captureMarker->shape, c.shape) << "mask " << c.mask;
        EXPECT_EQ(cm->captureMarker->size, 8);
        EXPECT_TRUE(cm->captureMarker->flags & ControlPointItem::kVisible);
        EXPECT_TRUE(at(cm->captureMarker->position, cm->currentCapture.point));
    }
    // Nothing captured hides the marker.
    captureMask = 0x40F;
    // The pointer is kept because the manager drops its own when it hides the marker. The item
    // stays in the ObjectManager's pool, so its flag can still be read.
    ControlPointItem* shown = cm->captureMarker;
    EXPECT_FALSE(capture(VORN::Ray(Vector3(100, 5, 100), Vector3::UNIT_Y)));
    EXPECT_EQ(cm->captureMarker, nullptr);
    EXPECT_FALSE(shown->flags & ControlPointItem::kVisible);
}

TEST_F(CaptureScene, BasePointShowsItsMarkerAndAGuideToTheCursor)
{
    buildPlan();
    captureMask = 0x401;
    cm->setCapturePoint(Vector3(10, 0, 10));
    // The base marker appears as soon as the point is set, before any capture.
    const auto markers = shownHistoryMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(at(markers[0]->position, Vector3(10, 0, 10)));
    EXPECT_EQ(markers[0]->colour, (Colour3{0.0f, 0.7f, 0.7f}));
    EXPECT_EQ(markers[0]->shape, 8);
    EXPECT_EQ(markers[0]->size, 5);
    ASSERT_TRUE(capture(down(0.02f, 0.01f)));
    const auto pieces = guidePieces();
    ASSERT_EQ(pieces.size(), 1u);
    // The piece starts at the captured end, not at the raw cursor position, and finishes at the
    // base point.
    EXPECT_TRUE(at(pieces[0].first, Vector3(0, 0, 0)));
    EXPECT_TRUE(at(pieces[0].second, Vector3(10, 0, 10)));
    // Resetting takes the base marker away.
    cm->resetCapture();
    EXPECT_TRUE(shownHistoryMarkers().empty());
}

TEST_F(CaptureScene, RestingOnAPointAcquiresItAndRestingAgainReleasesIt)
{
    buildPlan();
    // The bits 0x300 add tracking to end point capture; the resting tests below use them the same
    // way.
    captureMask = 0x401 | 0x300;
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    ASSERT_EQ(cm->captureHistory.size(), 1u);
    EXPECT_FALSE(cm->captureHistory[0]->active);
    // 8 frames stay under the half second a dwell needs; the 4 that follow bring the rest to 0.6 s
    // and past it.
    wait(0.4f);
    EXPECT_EQ(activeCount(), 0);
    wait(0.2f);
    ASSERT_EQ(activeCount(), 1);
    auto markers = shownHistoryMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(at(markers[0]->position, Vector3(2, 0, 0)));
    // Acquired points have a darker colour than the base point's marker, which is how tests tell
    // the two apart.
    EXPECT_EQ(markers[0]->colour, (Colour3{0.0f, 0.3f, 0.7f}));

    // Hovering the acquired point again for more than half a second releases it.
    ASSERT_TRUE(capture(down(2.01f, 0.0f)));
    wait(0.6f);
    EXPECT_TRUE(cm->captureHistory.empty());
    EXPECT_TRUE(shownHistoryMarkers().empty());
}

TEST_F(CaptureScene, AnUnacquiredPointIsOverwrittenByTheNextOne)
{
    buildPlan();
    captureMask = 0x401 | 0x300;
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    wait(0.2f);
    ASSERT_TRUE(capture(down(0.01f, 0.01f)));
    // The new point takes the place of the inactive one, so the history does not grow while the
    // cursor passes over points.
    ASSERT_EQ(cm->captureHistory.size(), 1u);
    EXPECT_TRUE(at(cm->captureHistory[0]->point, Vector3(0, 0, 0)));
    // Its dwell started anew: 0.4 s more is not enough, 0.6 s is.
    wait(0.4f);
    // Had the first 0.2 s been carried over, the rest would now be 0.6 s and the point active.
    EXPECT_EQ(activeCount(), 0);
    wait(0.2f);
    EXPECT_EQ(activeCount(), 1);
}

TEST_F(CaptureScene, HiddenMarkersAreHandedOutAgain)
{
    buildPlan();
    captureMask = 0x401;
    // Each round shows a cursor marker and a base marker and then gives both up. Without reuse,
    // five rounds would leave ten items in the pool.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(capture(down(0.01f, 0.01f)));
        cm->clearHighlights();
        cm->setCapturePoint(Vector3(float(i), 0, 0));
        cm->resetCapture();
    }
    // Checked before the lookup below, since operator[] on a missing key would insert an empty
    // entry that is then dereferenced.
    ASSERT_TRUE(om->markerPools.count(7));
    // One cursor marker and one base marker, whatever the number of rounds.
    EXPECT_LE(om->markerPools[7]->items.size(), 2u);
}

TEST_F(CaptureScene, MarkersOfAnEmptiedModelAreForgottenNotWritten)
{
    buildPlan();
    // Ends, ortho and tracking together make the manager hold cursor, ortho and history markers,
    // so each sort of pointer is present when the pools are emptied.
    captureMask = 0xC01 | 0x300;
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    wait(0.6f);
    cm->setCapturePoint(Vector3(10, 0, 10));
    ASSERT_TRUE(capture(down(13, 10.5f)));
    ASSERT_NE(cm->captureMarker, nullptr);
    ASSERT_NE(cm->orthoMarker, nullptr);
    ASSERT_FALSE(cm->historyMarkers.empty());
    // A new project empties the marker pools; the manager's markers must not be touched.
    om->clearModel();
    ASSERT_TRUE(om->markerPools.empty());
    om->reset();
    // Called with no capture in between, because hiding the highlights is what would reach for the
    // old markers first.
    cm->clearHighlights();
    cm->setCapturePoint(Vector3(10, 0, 10));
    ASSERT_TRUE(capture(down(13, 10.5f)));
    ASSERT_NE(cm->captureMarker, nullptr);
    ASSERT_TRUE(om->markerPools.count(7));
    // The marker must belong to the newly made pool; a pointer kept from before would not be found
    // among its items.
    bool inPool = false;
    for (const auto& item : om->markerPools[7]->items)
        inPool = inPool || item.get() == cm->captureMarker;
    EXPECT_TRUE(inPool);
    EXPECT_EQ(shownHistoryMarkers().size(), 1u);
}

TEST_F(CaptureScene, MovingAwayBeforeHalfASecondAcquiresNothing)
{
    buildPlan();
    captureMask = 0x401 | 0x300;
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    wait(0.3f);
    // Capturing only the plane cancels the pending dwell, so the long wait that follows has
    // nothing left to acquire.
    ASSERT_TRUE(capture(down(10, 10)));  // the work plane: no geometry
    EXPECT_FALSE(cm->dwellPending);
    wait(1.0f);
    EXPECT_EQ(activeCount(), 0);
    EXPECT_TRUE(shownHistoryMarkers().empty());
}

TEST_F(CaptureScene, ANewBasePointClearsTheTrackingPoints)
{
    buildPlan();
    captureMask = 0x401 | 0x300;
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    wait(0.6f);
    ASSERT_EQ(activeCount(), 1);
    // Setting a base point drops tracking points that are already active as well as any dwell in
    // progress.
    cm->setCapturePoint(Vector3(4, 0, 4));
    EXPECT_TRUE(cm->captureHistory.empty());
    EXPECT_FALSE(cm->dwellPending);
    const auto markers = shownHistoryMarkers();
    ASSERT_EQ(markers.size(), 1u);  // only the base point's
    EXPECT_EQ(markers[0]->colour, (Colour3{0.0f, 0.7f, 0.7f}));
}

TEST_F(CaptureScene, SharedEndBecomesOneTrackingPointWithBothEdges)
{
    buildPlan();
    captureMask = 0x401 | 0x300;
    ASSERT_TRUE(capture(down(30.01f, 0.01f)));
    ASSERT_EQ(cm->captureHistory.size(), 1u);
    // Both edges bring their own vertex at (30, 0, 0). The two hits are joined into one history
    // point that remembers both edges, so either could be extended from it.
    EXPECT_EQ(cm->captureHistory[0]->primitives.size(), 2u);
    wait(0.6f);
    EXPECT_EQ(activeCount(), 1);
}

TEST_F(CaptureScene, AcquiredPointsExtendTheirEdgesAndCrossTheirAxisGuides)
{
    buildPlan();
    captureMask = 0x40D | 0x300;  // end, closest, intersection, tracking
    // Acquire the end (2, 0, 0) of the x edge and the end (1.5, 0, 3) of the z edge.
    ASSERT_TRUE(capture(down(1.99f, 0.01f)));
    wait(0.6f);
    ASSERT_TRUE(capture(down(1.51f, 2.99f)));
    wait(0.6f);
    ASSERT_EQ(activeCount(), 2);
    EXPECT_EQ(shownHistoryMarkers().size(), 2u);

    // Beyond the x edge's end the cursor runs along its extension, guided back to the end.
    Vector3 p;
    // The edge stops at x = 2, so at x = 3 only its extension is within reach. The kind 0x104 is
    // the closest point bit 4 together with the tracking bit 0x100.
    ASSERT_TRUE(capture(down(3, 0.01f), &p));
    EXPECT_EQ(cm->currentCapture.kind, 0x104);
    EXPECT_TRUE(at(p, Vector3(3, 0, 0)));
    auto pieces = guidePieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_TRUE(at(pieces[0].second, Vector3(2, 0, 0)));

    // The z guide through (2, 0, 0) crosses the x guide through (1.5, 0, 3) at (2, 0, 3).
    ASSERT_TRUE(capture(down(2.01f, 3.01f), &p));
    EXPECT_EQ(cm->currentCapture.kind & 0xFF, 0x8);
    EXPECT_TRUE(cm->currentCapture.kind & 0x100);
    EXPECT_EQ(cm->currentCapture.secondKind, 0x100);
    EXPECT_TRUE(at(p, Vector3(2, 0, 3)));
    pieces = guidePieces();
    ASSERT_EQ(pieces.size(), 2u);
    // The order of the two guide pieces is not fixed, so both orders are accepted.
    std::vector<Vector3> anchors = {pieces[0].second, pieces[1].second};
    EXPECT_TRUE((at(anchors[0], Vector3(2, 0, 0)) && at(anchors[1], Vector3(1.5f, 0, 3))) ||
                (at(anchors[1], Vector3(2, 0, 0)) && at(anchors[0], Vector3(1.5f, 0, 3))));

    // Switching tracking off leaves the guides alone: the cursor there finds only the plane.
    clearCaptureList(cm->captureHistory);
    captureMask = 0x40D;
    ASSERT_TRUE(capture(down(2.01f, 3.01f)));
    EXPECT_EQ(cm->currentCapture.kind, 0x10000);
}

TEST_F(CaptureScene, NodeTransformCarriesEdgesIntoTheWorld)
{
    // The same edge under a moved and scaled node.
    addSegments({{Vector3(0, 0, 0), Vector3(1, 0, 0)}});
    // The entry is built by hand in place of publish, because its transform has to be changed
    // before the tree is built.
    std::vector<CollisionEntry> entries = {makeCollisionEntry(*records[0])};
    // World x is 10 + 2 * local x, so the edge from 0 to 1 runs from (10, 0, 5) to (12, 0, 5).
    entries[0].transform.position = Vector3(10, 0, 5);
    entries[0].transform.scale = Vector3(2, 1, 1);
    // The flag has to agree with the position and scale set above.
    entries[0].transform.identity = false;
    // The entry was made before the transform was set, so its bounds are replaced by the edge's
    // world box, which the tree needs to find it.
    entries[0].bounds = VORN::Aabb(Vector3(10, 0, 5), Vector3(12, 0, 5));
    cm->rebuildSceneTree(records, entries);
    captureMask = 0x401;
    Vector3 p;
    ASSERT_TRUE(capture(down(11.99f, 5.01f), &p));
    EXPECT_EQ(cm->currentCapture.kind, 0x1);
    EXPECT_TRUE(at(p, Vector3(12, 0, 5)));
}

}  // namespace
