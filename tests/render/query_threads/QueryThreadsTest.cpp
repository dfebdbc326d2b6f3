// The scene trees rebuilt on workers while the application thread queries, moves, adds and
// drops objects; built with the thread checker this runs without a report.
#include <chrono>
#include <random>
#include <thread>

#include "../query/QueryScene.h"
#include "model/ObjectRefresh.h"
#include "render/RenderManager.h"
#include "runtime/ThreadPool.h"

using namespace zel;
using namespace querytest;
using VORN::Ray;

namespace {

class QueryThreadsTest : public modeltest::SceneFixture {
protected:
    void TearDown() override
    {
        objects.clear();
        SceneFixture::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 20 && (objectListSizes().newObjects || objectListSizes().refreshQueue); ++i)
            runObjectRefreshPass(0.016f);
    }
    std::shared_ptr<MeshProbe> addRandom(std::mt19937& rng)
    {
        std::uniform_int_distribution<int> kind(0, 2);
        auto o = meshProbe(randomMesh(rng, kind(rng)));
        objects.push_back(o);
        return o;
    }
    void placeRandom(std::mt19937& rng, MeshProbe& o)
    {
        std::uniform_real_distribution<float> u(-20.0f, 20.0f);
        place(o, Vector3(u(rng), u(rng), u(rng) * 0.2f), randomOrientation(rng), Vector3::UNIT_SCALE);
    }

    std::vector<std::shared_ptr<MeshProbe>> objects;
};

TEST_F(QueryThreadsTest, QueriesAnswerWhileWorkersRebuildTheSceneTrees)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i)
        addRandom(rng);
    settle();
    for (auto& o : objects)
        placeRandom(rng, *o);

    auto pool = std::make_unique<ThreadPool>(3);
    auto manager = std::make_unique<CollisionManager3>();
    boxPlanes(manager->frustumPlanes, Vector3(-100, -100, -100), Vector3(100, 100, 100));
    Plane selection[6];
    boxPlanes(selection, Vector3(-10, -10, -10), Vector3(10, 10, 10));
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    std::uniform_int_distribution<size_t> which(0, 199);

    int rebuilds = 0, hitsSeen = 0;
    int32_t lastTree = manager->currentTree.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int frame = 0; frame < 3000 && (rebuilds < 200 || frame < 500); ++frame) {
        // A rebuild is due every frame; the update queues one whenever the last has ended.
        manager->nextRebuildTime = 0;
        manager->update({}, 0.016f);

        // The model changes on this thread meanwhile: objects move, get new meshes, die and
        // are made.
        auto& moved = objects[which(rng)];
        placeRandom(rng, *moved);
        moved->spec = randomMesh(rng, 0);
        queueObjectRefresh(moved.get());
        if (frame % 10 == 0) {
            objects[which(rng)] = meshProbe(randomMesh(rng, 1));
        }
        settle();
        for (auto& o : objects)
            if (o->sceneNode() && o->sceneNode()->_isTransformDirty())
                placeRandom(rng, *o);

        const Ray ray(Vector3(u(rng), u(rng), 50), Vector3::NEGATIVE_UNIT_Z);
        CollisionHitList hits;
        manager->pickObjects(hits, ray, frame % 2 == 0, 0.3f, false);
        for (const CollisionHit& hit : hits) {
            ASSERT_FALSE(hit.items.empty());
            ASSERT_TRUE(hit.snapshot);
        }
        hitsSeen += !hits.empty();
        CollisionHitList box;
        CollisionObjectContainer3::queryFrustum(manager->currentSceneTree(), selection, true, box, 3, true, false);
        Vector3 a, b;
        std::shared_ptr<CollisionData3> mesh;
        manager->pickSegment(ray, a, b, mesh, 0.3f);

        const int32_t tree = manager->currentTree.load();
        rebuilds += tree != lastTree;
        lastTree = tree;
        if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    EXPECT_GT(rebuilds, 20);
    EXPECT_GT(hitsSeen, 0);
    // The manager goes while a rebuild may still be queued or running: it waits for it.
    manager.reset();
    pool.reset();
}

TEST_F(QueryThreadsTest, APickRightAfterAChangeFindsItWhileAWorkerRebuildsTheTree)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 100; ++i)
        addRandom(rng);
    // A short line, moved before each pick to where the pick looks.
    auto marker = meshProbe({{Vector3(-0.5f, 0, 0), Vector3(0.5f, 0, 0)}, {0, 1}, {}});
    objects.push_back(marker);
    settle();
    for (auto& o : objects)
        placeRandom(rng, *o);

    auto pool = std::make_unique<ThreadPool>(2);
    auto manager = std::make_unique<CollisionManager3>();
    boxPlanes(manager->frustumPlanes, Vector3(-100, -100, -100), Vector3(100, 100, 100));
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    std::uniform_int_distribution<int32_t> delay(0, 3);
    int renewed = 0;
    for (int round = 0; round < 300; ++round) {
        // A rebuild is queued (its job sleeping a little or not at all), then the line moves and
        // the pick comes at once, while the job may be building the other tree.
        manager->rebuildDelayMs.store(delay(rng));
        manager->nextRebuildTime = 0;
        requestRedraw();
        manager->update({}, 0.016f);
        const Vector3 at(u(rng), u(rng), 30.0f);
        place(*marker, at, Quaternion::IDENTITY, Vector3::UNIT_SCALE);
        requestRedraw();
        renewed += manager->bringSceneTreeUpToDate({});
        CollisionHitList hits;
        manager->pickObjects(hits, Ray(Vector3(at.x, at.y, 50), Vector3::NEGATIVE_UNIT_Z), false, 0.05f, false);
        ASSERT_FALSE(hits.empty()) << "round " << round;
        ASSERT_TRUE(hits.front().mesh);
        EXPECT_EQ(hits.front().mesh->owner.lock(), marker) << "round " << round;
    }
    EXPECT_GT(renewed, 0);
    manager->rebuildDelayMs.store(0);
    manager.reset();
    pool.reset();
}

TEST_F(QueryThreadsTest, SuspendingFromAnotherThreadWaitsForTheRunningRebuild)
{
    std::mt19937 rng(8);
    for (int i = 0; i < 100; ++i)
        addRandom(rng);
    settle();
    for (auto& o : objects)
        placeRandom(rng, *o);
    auto pool = std::make_unique<ThreadPool>(2);
    auto manager = std::make_unique<CollisionManager3>();
    boxPlanes(manager->frustumPlanes, Vector3(-100, -100, -100), Vector3(100, 100, 100));
    for (int round = 0; round < 50; ++round) {
        manager->nextRebuildTime = 0;
        manager->update({}, 0.016f);
        // A long job elsewhere suspends the manager, works, and resumes it.
        std::thread job([&] {
            manager->suspend();
            EXPECT_EQ(manager->busy.load(), 0);
            manager->resume();
        });
        job.join();
    }
    manager.reset();
    pool.reset();
}

}  // namespace
