// Objects made and destroyed on worker threads while the application thread runs refresh
// passes: the lists stay consistent, no pass touches a dying object, and the scene is only
// touched on the application thread. Meant to run under ThreadSanitizer and AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/BaseObject.h"
#include "model/ObjectRefresh.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace zel;

namespace {

class Part : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x1000;
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = kTypeFlag;
        return flag;
    }
    void updateCollisionData() override
    {
        dirtyFlags[0] = 0;
        auto p = std::make_shared<Vector3Array>();
        p->push_back(VORN::Vector3(0, 0, 0));
        p->push_back(VORN::Vector3(1, 0, 0));
        auto i = std::make_shared<IndexArray>();
        i->push_back(0);
        i->push_back(1);
        setCollisionMesh(VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0.1f, 0.1f)), p, i,
                         nullptr);
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
};

class ThreadsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "threads");
        setModelScene(scene);
    }
    void TearDown() override
    {
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
};

TEST_F(ThreadsFixture, WorkersMakeAndDropObjectsDuringRefreshPasses)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 300;
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    // Objects that workers finished and hand to the application thread, and objects that the
    // application thread gives away to be dropped on another thread.
    std::mutex completedMutex, dropMutex;
    std::vector<std::shared_ptr<BaseObject>> completed, toDrop;

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int r = 0; r < kRounds; ++r) {
                auto parent = makeObject<Part>();
                for (int c = 0; c < 3; ++c)
                    parent->addChild(makeObject<Part>());
                if ((r + w) % 3 == 0) {
                    std::lock_guard<std::mutex> lock(completedMutex);
                    completed.push_back(parent);
                }
                // The others die here, on the worker, while passes run.
            }
            ++finished;
        });
    std::thread dropper([&] {
        while (!stop) {
            std::vector<std::shared_ptr<BaseObject>> batch;
            {
                std::lock_guard<std::mutex> lock(dropMutex);
                batch.swap(toDrop);
            }
            batch.clear();
            std::this_thread::yield();
        }
    });

    std::vector<std::shared_ptr<BaseObject>> held;
    int passes = 0;
    while (finished < kWorkers || passes < 50) {
        std::vector<std::shared_ptr<BaseObject>> taken;
        {
            std::lock_guard<std::mutex> lock(completedMutex);
            taken.swap(completed);
        }
        for (auto& o : taken) {
            queueRefreshRecursive(o.get());
            held.push_back(std::move(o));
        }
        runObjectRefreshPass(0.016f);
        (void)BaseObject::collectPickableObjects();
        if (held.size() > 40) {
            std::lock_guard<std::mutex> lock(dropMutex);
            toDrop.insert(toDrop.end(), held.begin(), held.begin() + 20);
            held.erase(held.begin(), held.begin() + 20);
        }
        ++passes;
    }
    for (auto& t : workers)
        t.join();
    stop = true;
    dropper.join();
    toDrop.clear();
    for (auto& o : completed)
        held.push_back(o);
    completed.clear();
    for (int i = 0; i < 10; ++i)
        runObjectRefreshPass(0.016f);
    held.clear();
    runObjectRefreshPass(0.016f);
    const ObjectListSizes sizes = objectListSizes();
    EXPECT_EQ(sizes.allObjects, 0u);
    EXPECT_EQ(sizes.newObjects, 0u);
    EXPECT_EQ(sizes.refreshQueue, 0u);
    EXPECT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 0u);
}

TEST_F(ThreadsFixture, ObjectsWithSceneDataDieOnWorkers)
{
    std::vector<std::shared_ptr<BaseObject>> objects;
    for (int i = 0; i < 400; ++i)
        objects.push_back(makeObject<Part>());
    runObjectRefreshPass(0.016f);
    ASSERT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 800u);

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        std::vector<std::shared_ptr<BaseObject>> share(objects.begin() + w * 100, objects.begin() + (w + 1) * 100);
        workers.emplace_back([share = std::move(share)]() mutable {
            while (!share.empty())
                share.pop_back();
        });
    }
    objects.clear();
    // Passes and queries run while the workers drop their objects.
    for (int i = 0; i < 20; ++i) {
        runObjectRefreshPass(0.016f);
        (void)BaseObject::collectPickableObjects();
    }
    for (auto& t : workers)
        t.join();
    runObjectRefreshPass(0.016f);
    EXPECT_EQ(scene->getNumMovableObjects(DynamicRenderableFactory::FACTORY_TYPE_NAME), 0u);
    EXPECT_EQ(objectListSizes().allObjects, 0u);
}

// Workers queue refreshes inside batches (as the pool's waves do) while the application thread
// runs passes: every kept object reaches the queue once its batch ends, the dropped ones never
// do, and the lists end empty.
TEST_F(ThreadsFixture, BatchedRefreshesFromWorkers)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 200;
    std::atomic<int> finished{0};
    std::mutex keptMutex;
    std::vector<std::shared_ptr<BaseObject>> kept;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int r = 0; r < kRounds; ++r) {
                ObjectRefreshBatch batch;
                auto part = makeObject<Part>();
                auto dropped = makeObject<Part>();
                queueObjectRefresh(part.get());
                queueObjectRefresh(dropped.get());
                queueObjectRefresh(part.get());
                dropped.reset();
                if ((r + w) % 2 == 0) {
                    std::lock_guard<std::mutex> lock(keptMutex);
                    kept.push_back(part);
                }
            }
            ++finished;
        });
    while (finished < kWorkers)
        runObjectRefreshPass(0.016f);
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(kept.size(), size_t(kWorkers * kRounds / 2));
    for (int i = 0; i < 10; ++i)
        runObjectRefreshPass(0.016f);
    kept.clear();
    runObjectRefreshPass(0.016f);
    const ObjectListSizes sizes = objectListSizes();
    EXPECT_EQ(sizes.allObjects, 0u);
    EXPECT_EQ(sizes.refreshQueue, 0u);
}

// One thread adds and removes children while another collects them: each result is one
// consistent snapshot (every pointer a live child of the class at the time of the call).
TEST_F(ThreadsFixture, CollectingWhileChildrenComeAndGo)
{
    auto node = std::make_shared<Part>();
    std::atomic<bool> done{false};
    std::thread editor([&] {
        std::vector<std::shared_ptr<Part>> kept;
        for (int round = 0; round < 300; ++round) {
            auto child = std::make_shared<Part>();
            node->addChild(child);
            kept.push_back(child);
            if (round % 3 == 2) {
                node->removeChild(kept[size_t(round) / 2].get(), false);
            }
        }
        done = true;
        // The removed children stay alive until the collector has stopped looking.
        while (done.load())
            std::this_thread::yield();
    });
    size_t largest = 0;
    while (!done.load()) {
        const std::vector<Part*> parts = node->childrenOfType<Part>();
        for (Part* p : parts)
            ASSERT_NE(p, nullptr);
        largest = std::max(largest, parts.size());
    }
    const size_t finalCount = node->childrenOfType<Part>().size();
    done = false;
    editor.join();
    EXPECT_EQ(finalCount, 200u);
    EXPECT_LE(largest, 300u);
}

// A floor-like object with groups of parts under it, every level moved, turned and scaled, in
// the scene with their nodes. Worker threads that read world transforms and world boxes at once
// (as drawing tasks do) get the very values the application thread gets, and leave the nodes'
// cached transforms, which the frames own, alone.
TEST_F(ThreadsFixture, WorkersReadWorldTransformsOfOneNodeChain)
{
    auto top = makeObject<Part>();
    std::vector<std::shared_ptr<BaseObject>> leaves;
    for (int g = 0; g < 3; ++g) {
        auto group = makeObject<Part>();
        top->addChild(group);
        for (int i = 0; i < 4; ++i) {
            auto part = makeObject<Part>();
            group->addChild(part);
            leaves.push_back(part);
        }
    }
    runObjectRefreshPass(0.016f);
    ASSERT_NE(top->sceneNode(), nullptr);
    top->setPosition(VORN::Vector3(12.5f, 3.0f, -7.25f), false, false);
    top->setOrientation(VORN::Quaternion(VORN::Radian(0.7f), VORN::Vector3::UNIT_Y), false);
    top->setScale(VORN::Vector3(1.0f, 1.5f, 1.0f));
    int n = 0;
    for (const auto& group : top->getChildren()) {
        group->setPosition(VORN::Vector3(0.3f * float(++n), 0.1f, 2.0f), false, false);
        group->setOrientation(VORN::Quaternion(VORN::Radian(-0.2f * float(n)), VORN::Vector3::UNIT_X), false);
        for (const auto& part : group->getChildren()) {
            ++n;
            part->setPosition(VORN::Vector3(1.0f / float(n), 0.5f, -0.125f * float(n)), false, false);
            part->setOrientation(VORN::Quaternion(VORN::Radian(0.05f * float(n)), VORN::Vector3::UNIT_Z), false);
            // A box with geometry: its world box comes from the line renderable.
            auto positions = std::make_shared<Vector3Array>();
            positions->push_back(VORN::Vector3(0, 0, 0));
            positions->push_back(VORN::Vector3(1, 0.25f, 0.5f));
            auto indices = std::make_shared<IndexArray>();
            indices->push_back(0);
            indices->push_back(1);
            ASSERT_NE(part->lineRenderable, nullptr);
            ASSERT_TRUE(part->lineRenderable->setLines(
                positions, indices, VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0.25f, 0.5f))));
        }
    }
    // The scene graph as a frame leaves it, then the values the application thread reads.
    scene->updateSceneGraph();
    struct World {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        VORN::Aabb box;
    };
    const auto read = [](const BaseObject& object) {
        World w;
        object.worldTransform(w.position, w.orientation, w.scale);
        w.box = object.getWorldBounds(false, 0xFFFFFFFFu);
        return w;
    };
    std::vector<World> expected;
    for (const auto& leaf : leaves)
        expected.push_back(read(*leaf));
    // Each leaf sits where its chain puts it, not at its local place.
    EXPECT_NE(expected[0].position, leaves[0]->getPosition());
    EXPECT_FALSE(expected[0].box.isNull());
    std::vector<VORN::Matrix4> cached;
    for (const auto& leaf : leaves)
        cached.push_back(leaf->sceneNode()->_getFullTransform());

    constexpr int kReaders = 6, kRounds = 40;
    std::vector<int> mismatches(kReaders, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t)
        readers.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r)
                for (size_t i = 0; i < leaves.size(); ++i) {
                    const World w = read(*leaves[(i + size_t(t)) % leaves.size()]);
                    const World& e = expected[(i + size_t(t)) % leaves.size()];
                    if (!(w.position == e.position && w.orientation == e.orientation && w.scale == e.scale &&
                          w.box == e.box))
                        ++mismatches[size_t(t)];
                }
        });
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(kReaders, 0));
    for (size_t i = 0; i < leaves.size(); ++i)
        EXPECT_EQ(leaves[i]->sceneNode()->_getFullTransform(), cached[i]) << i;
}

// Workers moving objects of their own, each in the scene with a static node, at once (as the
// recognition build places its floors): the next scene-graph update on the application thread
// brings every moved node up to date.
TEST_F(ThreadsFixture, WorkersMovingTheirOwnObjectsMarkTheStaticTreeChanged)
{
    constexpr int kWorkers = 4, kObjects = 12;
    std::vector<std::vector<std::shared_ptr<BaseObject>>> owned(kWorkers);
    for (auto& list : owned)
        for (int i = 0; i < kObjects; ++i)
            list.push_back(makeObject<Part>());
    runObjectRefreshPass(0.016f);
    scene->updateSceneGraph();
    const auto placeOf = [](int w, int i) { return VORN::Vector3(float(w), 2.5f * float(i), -float(w + i)); };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kObjects; ++i)
                owned[size_t(w)][size_t(i)]->setPosition(placeOf(w, i), false, false);
        });
    for (auto& t : workers)
        t.join();
    scene->updateSceneGraph();
    for (int w = 0; w < kWorkers; ++w)
        for (int i = 0; i < kObjects; ++i) {
            const VORN::SceneNode* node = owned[size_t(w)][size_t(i)]->sceneNode();
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->_getDerivedPosition(), placeOf(w, i)) << w << " " << i;
        }
}
}  // namespace

// A worker marks a member's collision data dirty again and again and queues it, while the
// frame's refresh passes rebuild that data and clear the byte: the dirty bytes are shared by
// both threads.
TEST_F(ThreadsFixture, WorkersMarkDirtyWhileRefreshPassesClear)
{
    auto part = makeObject<Part>();
    runObjectRefreshPass(0.016f);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int r = 0; r < 2000; ++r) {
            part->dirtyFlags[0] = 1;
            part->dirtyFlags[1] = 1;
            queueObjectRefresh(part.get());
        }
        done = true;
    });
    while (!done)
        runObjectRefreshPass(0.016f);
    worker.join();
    for (int i = 0; i < 3; ++i)
        runObjectRefreshPass(0.016f);
    EXPECT_EQ(part->dirtyFlags[0], 0);
    EXPECT_EQ(part->dirtyFlags[1], 0);
}
