// Picking walls in the 3D view: a ray and a selection box over the scene's pick tree reach a
// prefabricated wall through the meshes of its parts, the way the main window picks (each hit's
// owner asked for its selection target); the parts show, and so are found, while the object
// manager's display word asks for them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../model/ModelTestSupport.h"
#include "WallCommandFixture.h"
#include "model/CollisionManager3.h"
#include "model/ObjectRefresh.h"
#include "vorn/core/Ray.h"
#include "wallpart/subwall_base.h"

namespace {

using V = VORN::Vector3;
using Targets = std::vector<std::shared_ptr<zel::BaseObject>>;

// Every bit of the new-project display word but 0x4.
constexpr uint64_t kNewProjectViewFlags = 0xFFFFFFFFFFFFFFFBull;

class WallPickTest : public walltest::WallCommandTest {
protected:
    void SetUp() override
    {
        zel::clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        zel::setModelScene(scene);
        WallCommandTest::SetUp();
        objects.viewFlags = kNewProjectViewFlags;
        query = std::make_unique<zel::CollisionManager3>();
        boxAround(V(-100, -100, -100), V(100, 100, 100), everywhere);
    }
    void TearDown() override
    {
        // Every holder of the wall lets go before the scene its labels live in.
        query.reset();
        host.mainSelection.objects.clear();
        wall.reset();
        WallCommandTest::TearDown();
        objects.currentBuilding().floors.clear();
        floor.reset();
        zel::releaseDeferredSceneObjects();
        zel::clearObjectLists();
        zel::setModelScene(nullptr);
        zel::clearSceneNodePool();
    }

    // The planes of a box; the first two are the view's near and far planes, which a selection
    // box leaves to the view: the box is the four others.
    static void boxAround(const V& lo, const V& hi, VORN::Plane planes[6])
    {
        planes[0] = VORN::Plane(V(0, 0, -1), V(0, 0, hi.z));
        planes[1] = VORN::Plane(V(0, 0, 1), V(0, 0, lo.z));
        planes[2] = VORN::Plane(V(1, 0, 0), V(lo.x, 0, 0));
        planes[3] = VORN::Plane(V(-1, 0, 0), V(hi.x, 0, 0));
        planes[4] = VORN::Plane(V(0, -1, 0), V(0, hi.y, 0));
        planes[5] = VORN::Plane(V(0, 1, 0), V(0, lo.y, 0));
    }
    // What a frame of the program does before a pick: the refresh pass, the display word applied
    // to the floors, then the pick tree gathered from the pickable objects and culled to the view.
    void rebuild()
    {
        for (int i = 0; i < 20 && (zel::objectListSizes().newObjects || zel::objectListSizes().refreshQueue); ++i)
            zel::runObjectRefreshPass(0.016f);
        zel::updateCollisionDataRecursive(floor.get());
        zel::updateCollisionDataExRecursive(floor.get());
        objects.applyDetailFlags();
        scene->updateSceneGraph();
        std::vector<std::shared_ptr<zel::CollisionData3>> meshes;
        std::vector<zel::CollisionEntry> entries;
        zel::CollisionObjectContainer3::gatherMeshes(zel::BaseObject::collectPickableObjects(), {}, meshes, entries);
        for (int i = 0; i < 6; ++i)
            query->frustumPlanes[i] = everywhere[i];
        query->busy.store(1);
        query->rebuildSceneTree(std::move(meshes), std::move(entries));
    }
    static void addTarget(Targets& out, const std::shared_ptr<zel::CollisionData3>& mesh)
    {
        if (auto o = mesh ? mesh->owner.lock() : nullptr) {
            auto target = o->getSelectionTarget();
            if (std::find(out.begin(), out.end(), target) == out.end())
                out.push_back(target);
        }
    }
    Targets picked(const V& origin, const V& direction)
    {
        zel::CollisionHitList hits;
        query->pickObjects(hits, VORN::Ray(origin, direction), true, 0.01f, false);
        Targets out;
        for (const auto& h : hits)
            addTarget(out, h.mesh);
        return out;
    }
    Targets boxed(const V& lo, const V& hi, bool crossing)
    {
        VORN::Plane planes[6];
        boxAround(lo, hi, planes);
        zel::CollisionHitList hits;
        zel::CollisionObjectContainer3::queryFrustum(query->currentSceneTree(), planes, true, hits,
                                                     (crossing ? 1 : 0) | 2, true, false);
        Targets out;
        for (const auto& h : hits)
            addTarget(out, h.mesh);
        return out;
    }
    bool holdsWall(const Targets& t) const { return std::find(t.begin(), t.end(), wall) != t.end(); }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<zel::CollisionManager3> query;
    VORN::Plane everywhere[6];
};

TEST_F(WallPickTest, RaysOnTheWallFromAboveAndFromBothFacesSelectTheWallAndRaysBesideItNothing)
{
    rebuild();
    struct Case {
        const char* name;
        V origin, direction;
        bool hits;
    };
    const Case cases[] = {
        {"down onto the top", V(1.5f, 10, 0), V(0, -1, 0), true},
        {"at the +z face", V(1.0f, 1.5f, 10), V(0, 0, -1), true},
        {"at the -z face", V(2.5f, 0.5f, -10), V(0, 0, 1), true},
        {"down beside the wall", V(1.5f, 10, 0.6f), V(0, -1, 0), false},
        {"down past its end", V(3.6f, 10, 0), V(0, -1, 0), false},
    };
    for (const Case& c : cases) {
        const Targets t = picked(c.origin, c.direction);
        if (c.hits) {
            ASSERT_FALSE(t.empty()) << c.name;
            EXPECT_EQ(t.front(), wall) << c.name;
        } else {
            EXPECT_FALSE(holdsWall(t)) << c.name;
        }
    }
}

TEST_F(WallPickTest, WindowBoxesHoldingTheWallAndCrossingBoxesTouchingItSelectTheWall)
{
    rebuild();
    EXPECT_TRUE(holdsWall(boxed(V(-1, -1, -1), V(4, 4, 1), false)));
    EXPECT_FALSE(holdsWall(boxed(V(1.4f, -1, -1), V(1.6f, 4, 1), false))) << "a window box holding none of its parts";
    EXPECT_TRUE(holdsWall(boxed(V(1, -1, -1), V(2, 4, 1), true)));
    EXPECT_FALSE(holdsWall(boxed(V(3.5f, -1, -1), V(4, 4, 1), true))) << "past the wall's end";
    // Each wall comes once, however many of its parts the box meets.
    const Targets t = boxed(V(-1, -1, -1), V(4, 4, 1), true);
    EXPECT_EQ(std::count(t.begin(), t.end(), wall), 1);
}

TEST_F(WallPickTest, PartsAreFoundOnlyWhileTheDisplayWordShowsThemAndAnOpenedWallGivesItsParts)
{
    // The display word of a new project shows the parts: the manager built without a reset has
    // none of its bits, and then nothing of the wall can be picked.
    objects.viewFlags = kNewProjectViewFlags & ~uint64_t(0x200000);
    rebuild();
    EXPECT_FALSE(holdsWall(picked(V(1.5f, 10, 0), V(0, -1, 0))));

    objects.viewFlags = kNewProjectViewFlags;
    rebuild();
    ASSERT_TRUE(holdsWall(picked(V(1.5f, 10, 0), V(0, -1, 0))));

    // A wall opened for its parts (unmarked, as an isolation leaves it) gives the part picked.
    wall->setMarkedRecursive(false, false);
    const Targets t = picked(V(1.5f, 10, 0), V(0, -1, 0));
    ASSERT_FALSE(t.empty());
    EXPECT_NE(dynamic_cast<zel::subwall_base*>(t.front().get()), nullptr);
    EXPECT_EQ(t.front()->getOwner().lock(), wall);
}

}  // namespace
