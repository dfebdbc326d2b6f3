// The model generation stage of floors that hang in the model scene: one task per floor builds
// its members while the application thread goes on running frames, each of which walks the
// scene's static tree, the floors' nodes with it. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace zel;
using VORN::Vector3;

namespace {

class StageThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

// This thread's message system: the stage's completion step is dispatched here.
MessageQueueSystem& stageThreadSystem()
{
    // On the heap and never freed, as the application's own system lives for the whole run.
    static MessageQueueSystem* system = [] {
        auto* made = new StageThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// Beams and columns recognised on the floor, one of each per row.
void addResults(FloorLayer& floor, int rows)
{
    floor.search = std::make_shared<BPCSearch>();
    const auto add = [&floor](int32_t kind, float x0, float z0, float x1, float z1) {
        auto r = floor.search->createResult(kind);
        for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
            r->recognisedOutline.push_back(p);
    };
    for (int i = 0; i < rows; ++i) {
        const float z = float(i) * 3;
        add(3, 0, z, 6, z + 0.3f);
        add(1, 0, z, 0.5f, z + 0.5f);
    }
}

size_t countOf(const FloorLayer& floor, uint32_t typeFlag)
{
    size_t n = 0;
    for (const auto& c : floor.getChildren())
        n += !c->isRemoved() && c->getTypeFlag() == typeFlag;
    return n;
}

}  // namespace

TEST(ModelStageThreads, FloorsBuiltOnTasksWhileFramesWalkTheScene)
{
    clearObjectLists();
    auto root = std::make_unique<VORN::Root>();
    VORN::SceneManager* scene =
        root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "stage");
    setModelScene(scene);  // this thread is the application thread
    MessageQueueSystem& app = stageThreadSystem();
    {
        constexpr int kFloors = 3, kRows = 8;
        ObjectManager m;
        m.reset();
        auto pool = std::make_unique<ThreadPool>(kFloors);
        ASSERT_EQ(ThreadPool::getSingletonPtr(), pool.get());
        std::vector<std::shared_ptr<FloorLayer>> floors;
        for (int i = 0; i < kFloors; ++i) {
            floors.push_back(m.currentBuilding().addFloor(1));
            addResults(*floors.back(), kRows);
        }
        runObjectRefreshPass(0.016f);
        scene->updateSceneGraph();
        for (const auto& floor : floors) {
            ASSERT_NE(floor->sceneNode(), nullptr);
            // Not yet where the build puts it.
            EXPECT_NE(floor->sceneNode()->_getDerivedPosition(), Vector3(0, floor->placementHeight(), 0));
        }

        m.runModelGenerationStage(nullptr);
        size_t frames = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (m.busy && std::chrono::steady_clock::now() < deadline) {
            app.processIncoming();
            scene->updateSceneGraph();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(m.busy);
        pool.reset();
        EXPECT_GT(frames, 0u);
        scene->updateSceneGraph();
        for (int i = 0; i < kFloors; ++i) {
            const FloorLayer& floor = *floors[size_t(i)];
            EXPECT_EQ(floor.sceneNode()->_getDerivedPosition(), Vector3(0, 3.0f * float(i + 1), 0)) << i;
            EXPECT_EQ(countOf(floor, Beam2::kTypeFlag), size_t(kRows)) << i;
            EXPECT_EQ(countOf(floor, Column2::kTypeFlag), size_t(kRows)) << i;
        }
        runObjectRefreshPass(0.016f);
        m.clear();
    }
    releaseDeferredSceneObjects();
    clearObjectLists();
    setModelScene(nullptr);
    clearSceneNodePool();
}
