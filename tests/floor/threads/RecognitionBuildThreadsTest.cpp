// The staged recognition build makes its members on worker threads and the completion step adds
// them to the floor on the application thread: it gives the same floor as the direct build, with
// every member linked to its result, and no worker writes the floor's list meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectRefresh.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct Built {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<FloorLayer::SplitDataList> splits = std::make_shared<FloorLayer::SplitDataList>();

    Built()
    {
        floor->search = std::make_shared<BPCSearch>();
        BPCSearch& s = *floor->search;
        const auto add = [&s](int32_t kind, float x0, float z0, float x1, float z1) {
            auto r = s.createResult(kind);
            for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
                r->recognisedOutline.push_back(p);
            return r;
        };
        for (int i = 0; i < 40; ++i) {
            const float z = float(i) * 3;
            add(3, 0, z, 6, z + 0.3f);
            add(1, 0, z, 0.5f, z + 0.5f);
            add(i % 2 ? 8 : 2, 10, z, 14, z + 0.2f);
            // A wall too short to be prefabricated: it becomes a plain wall on its task.
            add(8, 20, z, 20.4f, z + 0.2f);
            splits->push_back(std::make_shared<plateSplitData>(add(4, 0, z + 0.3f, 6, z + 3)));
        }
    }
    std::map<uint32_t, size_t> kinds() const
    {
        std::map<uint32_t, size_t> out;
        for (const auto& c : floor->getChildren())
            if (!c->isRemoved()) {
                ++out[c->getTypeFlag()];
                EXPECT_NE(c->getSearchResult(), nullptr);
            }
        return out;
    }
};

// The test thread's message system: completions of the tasks it makes are dispatched here.
class TestThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

MessageQueueSystem& testThreadSystem()
{
    // On the heap and never freed, as the application's own system lives for the whole run.
    static MessageQueueSystem* system = [] {
        auto* made = new TestThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// The floor's children as the application thread sees them: type and placement of each.
size_t readMembers(const FloorLayer& floor)
{
    size_t n = 0;
    for (const auto& c : floor.getChildren()) {
        if (c->isRemoved())
            continue;
        const Vector3 p = c->getPosition();
        n += c->getTypeFlag() != 0 && std::isfinite(p.x);
    }
    return n;
}

}  // namespace

TEST(RecognitionBuildThreadsTest, GeneratingFloorIsFilledOnlyByTheCompletionStep)
{
    setModelScene(nullptr);  // this thread is the application thread
    MessageQueueSystem& app = testThreadSystem();

    Built direct;
    direct.floor->buildFromRecognition(nullptr, direct.splits);
    const auto expected = direct.kinds();
    ASSERT_EQ(expected.at(Beam2::kTypeFlag), 40u);
    ASSERT_EQ(expected.at(Column2::kTypeFlag), 40u);
    ASSERT_EQ(expected.at(Plate::kTypeFlag), 40u);
    ASSERT_EQ(expected.at(Wall_prefab3D::kTypeFlag), 20u);
    ASSERT_EQ(expected.at(0x4000), 60u);

    Built staged;
    const size_t before = staged.floor->getChildren().size();
    auto pool = std::make_unique<ThreadPool>(4);
    std::atomic<bool> finished{false};
    size_t attached = 0;
    int result = -2;
    std::vector<std::thread::id> finishThreads;
    ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](ThreadTaskBase*, int, int r) {
        finishThreads.push_back(std::this_thread::get_id());
        result = r;
        attached = staged.floor->attachRecognitionBuild();
        finished = true;
    });
    group->addChildTask([&](ThreadTaskBase* task) { return staged.floor->buildFromRecognition(task, staged.splits); });
    group->submitChildren(true);

    // The application thread goes on reading the floor while the tasks run: it never sees a
    // member that the completion step has not added.
    size_t seenWhileRunning = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        seenWhileRunning = std::max(seenWhileRunning, staged.floor->getChildren().size() - before);
        (void)readMembers(*staged.floor);
        app.processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    pool.reset();
    EXPECT_EQ(seenWhileRunning, 0u);
    EXPECT_EQ(finishThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(attached, 120u);
    EXPECT_EQ(staged.kinds(), expected);
    EXPECT_EQ(staged.floor->search->results[2].size(), direct.floor->search->results[2].size());
    EXPECT_EQ(staged.floor->search->results[8].size(), direct.floor->search->results[8].size());
    // The members stand in the floor's list in the direct build's order.
    std::vector<uint32_t> directOrder, stagedOrder;
    for (const auto& c : direct.floor->getChildren())
        directOrder.push_back(c->getTypeFlag());
    for (const auto& c : staged.floor->getChildren())
        stagedOrder.push_back(c->getTypeFlag());
    EXPECT_EQ(stagedOrder, directOrder);
    // Nothing is left for a second completion.
    EXPECT_EQ(staged.floor->attachRecognitionBuild(), 0u);
}

// Floors that hang in the model scene built by one task each at once, as the model generation
// stage runs them: every task places its floor (its node, under the static root all floors
// share) while the others do, and the scene-graph update after the completion step brings each
// floor's node to its storey.
TEST(RecognitionBuildThreadsTest, FloorsInTheSceneBuiltAtOnce)
{
    clearObjectLists();
    auto root = std::make_unique<VORN::Root>();
    VORN::SceneManager* scene =
        root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "floors");
    setModelScene(scene);  // this thread is the application thread
    MessageQueueSystem& app = testThreadSystem();
    {
        constexpr int kFloors = 4;
        std::vector<std::unique_ptr<Built>> floors;
        for (int i = 0; i < kFloors; ++i) {
            floors.push_back(std::make_unique<Built>());
            floors.back()->floor->storeyHeight = 2.8f + 0.1f * float(i);
        }
        runObjectRefreshPass(0.016f);
        for (const auto& f : floors)
            f->floor->attachToScene();
        scene->updateSceneGraph();
        for (const auto& f : floors)
            ASSERT_NE(f->floor->sceneNode(), nullptr);

        auto pool = std::make_unique<ThreadPool>(kFloors);
        std::atomic<bool> finished{false};
        std::vector<size_t> attached;
        ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](ThreadTaskBase*, int, int) {
            for (const auto& f : floors)
                attached.push_back(f->floor->attachRecognitionBuild());
            finished = true;
        });
        for (const auto& f : floors)
            group->addChildTask([floor = f->floor, splits = f->splits](ThreadTaskBase* task) {
                return floor->buildFromRecognition(task, splits);
            });
        group->submitChildren(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            app.processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(finished);
        pool.reset();
        EXPECT_EQ(attached, std::vector<size_t>(kFloors, 120u));
        scene->updateSceneGraph();
        for (int i = 0; i < kFloors; ++i) {
            const VORN::SceneNode* node = floors[size_t(i)]->floor->sceneNode();
            EXPECT_EQ(node->_getDerivedPosition(), Vector3(0, 2.8f + 0.1f * float(i), 0)) << i;
        }
        runObjectRefreshPass(0.016f);
    }
    releaseDeferredSceneObjects();
    clearObjectLists();
    setModelScene(nullptr);
    clearSceneNodePool();
}
