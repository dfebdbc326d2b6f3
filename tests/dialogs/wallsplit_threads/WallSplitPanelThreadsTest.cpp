// The wall split panel while its grouping runs on the pool: hidden and collecting again while a
// 400-wall floor groups, only the last collection is installed; a panel destroyed while its tasks
// run is never called back. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <chrono>
#include <memory>
#include <thread>

#include "../../commands/draw/DrawFixture.h"
#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSplitGroup.h"
#include "model/ObjectFactory.h"
#include "model/Wall.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "vorn/cegui/GuiSystem.h"

namespace zel {
namespace {

class SplitPanelThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

class WallSplitPanelThreads : public drawtest::DrawTest {
protected:
    static void SetUpTestSuite()
    {
        if (!VORN::GuiSystem::getSingletonPtr())
            new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
    }
    void SetUp() override
    {
        DrawTest::SetUp();
        // The thread keeps the first system registered for it (another test may have made it).
        static MessageQueueSystem* system = []() -> MessageQueueSystem* {
            if (MessageQueueSystem* current = currentThreadMessageSystem())
                return current;
            auto* made = new SplitPanelThreadSystem;
            registerThreadMessageSystem(made);
            return made;
        }();
        messages = system;
        window = VORN::GuiSystem::getSingletonPtr()->createWindow(CEGUI::Sizef(800, 600));
        // 100 rooms of four walls, 6 m apart.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const float x = float(i) * 6.0f, z = float(j) * 6.0f;
                addWall(x, z, x + 4.2f, z + 0.2f);
                addWall(x, z + 3.0f, x + 4.2f, z + 3.2f);
                addWall(x, z, x + 0.2f, z + 3.2f);
                addWall(x + 4.0f, z, x + 4.2f, z + 3.2f);
            }
        pool = std::make_unique<ThreadPool>(4);
    }
    void TearDown() override
    {
        pool.reset();
        VORN::GuiSystem::freeDeadWindows();
        VORN::GuiSystem::getSingletonPtr()->destroyWindow(window);
        DrawTest::TearDown();
    }
    void addWall(float x0, float z0, float x1, float z1)
    {
        auto wall = makeObjectByType(Wall::kTypeFlag);
        floor->addChild(wall);
        auto result = floor->search->createResult(kResultWall);
        for (const drawtest::V& p : drawtest::rectangle(x0, z0, x1, z1))
            result->recognisedOutline.push_back(p);
        wall->linkReference(result);
    }
    void press(GUI_WallSplit& panel, const char* name)
    {
        CEGUI::WindowEventArgs args(panel.child(name));
        panel.child(name)->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    template <class Done>
    bool pumpUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            messages->processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    MessageQueueSystem* messages = nullptr;
    VORN::GuiWindow* window = nullptr;
    std::unique_ptr<ThreadPool> pool;
};

TEST_F(WallSplitPanelThreads, HidingAndCollectingAgainWhileGroupingInstallsOnlyTheLastCollection)
{
    GUI_WallSplit panel;
    panel.setVisible(true);
    press(panel, "mPreProcessorAll");
    ASSERT_EQ(panel.mode, GUI_WallSplit::kModeGrouping);
    // The collect buttons are off while the grouping runs.
    EXPECT_TRUE(panel.child("mPreProcessorAll")->isDisabled());
    panel.setVisible(false);
    EXPECT_TRUE(panel.groups.empty());
    panel.setVisible(true);
    press(panel, "mPreProcessorAll");
    ASSERT_TRUE(pumpUntil([&] { return panel.mode == GUI_WallSplit::kModeReady; }));
    ASSERT_EQ(panel.groups.size(), 100u);
    for (const auto& group : panel.groups)
        EXPECT_EQ(group.lineList().size(), 4u);
    EXPECT_EQ(panel.walls.size(), 400u);
    // The first collection's completion, arriving late, changes nothing.
    for (int i = 0; i < 50; ++i) {
        messages->processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(panel.groups.size(), 100u);
    EXPECT_FALSE(panel.child("mApplySplit")->isDisabled());
}

TEST_F(WallSplitPanelThreads, APanelGoneWhileItsTasksRunIsNotCalledBack)
{
    {
        GUI_WallSplit panel;
        panel.setVisible(true);
        press(panel, "mPreProcessorAll");
        ASSERT_EQ(panel.mode, GUI_WallSplit::kModeGrouping);
    }
    // The pool finishes the tasks; their completion finds the panel gone.
    for (int i = 0; i < 1000; ++i) {
        messages->processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SUCCEED();
}

}  // namespace
}  // namespace zel
