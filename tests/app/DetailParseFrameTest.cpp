// A detail-drawing parse seen from the frame: the program is busy from its start to its finish,
// saves, autosaves and project writes asked for meanwhile are refused with the hint and write
// nothing, and the end of the program stops a parse under way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "dialogs/GUI_LayerSetting.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "reverse/ParmTabSearchProssor.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A shell without window or engine, so that the frame runs in a test. Its one piece of state is
// the running sum of the suspension changes: 1 while a parse holds events back, 0 once each
// suspension has been undone.
struct SuspensionShell : GraphicsShell {
    int suspension = 0;
    bool setUpRendering() override { return true; }
    void destroyEngine() override {}
    void createMainWindow() override {}
    void destroyMainWindow() override {}
    void drainEvents() override {}
    void changeEventSuspension(int delta) override { suspension += delta; }
    void beginFrame() override {}
    void pumpOnly() override {}
    void updateInput(float) override {}
    void renderScene(float) override {}
    void endFrame() override {}
    void drawGui() override {}
    bool mainWindowVisible() override { return true; }
};

// Waits for a state reached on other threads (no fixed sleep decides anything).
template <typename F>
bool waitFor(F&& reached, const std::function<void()>& step = {})
{
    // A limit for the failing case only: a state that is never reached makes the test fail instead
    // of hanging. The state is checked before the clock, so one that already holds returns true
    // without a step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The step runs on the waiting thread, for states that need this thread's own work, such
        // as processIncoming, to come about.
        if (step)
            step();
        std::this_thread::yield();
    }
    return true;
}

// Gives each test a fresh system, with its own start folder, cleared settings, a two-thread pool
// and a drawing of four detail sheets.
class DetailParseFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folder, settings and user name are set before the system is created and initialised, so
        // that nothing left by an earlier test is in place by then.
        setStartupFolderForTesting(start.str());
        globalSettings.clear();
        userSettings.clear();
        setCurrentUserName("tester");
        system = std::make_unique<GraphicsSystem>();
        system->setProjectFrontEnd(std::make_unique<HeadlessProjectFrontEnd>());
        system->setShell(&shell);
        ASSERT_TRUE(system->initialise());
        pool = std::make_unique<ThreadPool>(2);
        // Four sheets, at 0, 10, 20 and 30 along the first coordinate; the finished parse is
        // expected to report this count.
        for (int i = 0; i < 4; ++i)
            drawing.addDetailSheet(float(i) * 10, 0);
        drawing.addRange(1, 5.0f, 0.5f, 8.0f, 0.8f);
        // Only a plain pointer is handed over. The drawing is a member of the fixture and so stays
        // alive until after TearDown.
        ObjectManager::getSingletonPtr()->currentReferenceGraph = drawing.graph.get();
    }
    void TearDown() override
    {
        // The hook outlives the test body but captures its local counter by reference, so it is
        // cleared before anything else is taken down.
        ParmTabSearchProssor::runHooks().sheetAnalysed = nullptr;
        // A test that has shut the system down itself clears live, which keeps the shut-down from
        // running twice.
        if (live)
            system->deinitialise();
        system.reset();
        pool.reset();
        globalSettings.clear();
        userSettings.clear();
    }
    ParmTabSearchProssor* processor()
    {
        // Looked up on each call rather than kept; null when the building has no floor or its
        // first one is not a FloorLayer.
        auto& floors = ObjectManager::getSingletonPtr()->building(0).floors;
        auto* floor = floors.empty() ? nullptr : dynamic_cast<FloorLayer*>(floors.front().get());
        return floor ? floor->slabDrawingProcessor.get() : nullptr;
    }

    testsupport::RecordingConsole console;
    testsupport::TempDir start;
    // Declared before the system, which gets only its address, so the shell is destroyed after it.
    SuspensionShell shell;
    std::unique_ptr<GraphicsSystem> system;
    std::unique_ptr<ThreadPool> pool;
    testsupport::SheetDrawing drawing;
    bool live = true;
};

TEST_F(DetailParseFrame, SavesDuringAParseAreRefusedAndTheBusyMarkLastsUntilItsFinish)
{
    // The sheet analyses are held until the saves have been tried.
    std::promise<void> release;
    // A shared future lets each worker wait on its own copy, and a single set_value lets them all
    // go on.
    std::shared_future<void> go = release.get_future().share();
    // Counted up on the pool's threads before they wait, so a value above 0 shows that an analysis
    // is under way and held.
    std::atomic<int> held{0};
    ParmTabSearchProssor::runHooks().sheetAnalysed = [go, &held](const DwgDraw_SingleSubPlate&) {
        ++held;
        go.wait();
    };
    // Opens the gate on every way out of the test. A failing ASSERT returns early, and the workers
    // would otherwise still be held when TearDown shuts the system down.
    struct Releaser {
        std::promise<void>& p;
        bool done = false;
        void operator()()
        {
            // set_value throws when called a second time, and the destructor runs after the
            // explicit call too.
            if (!done)
                p.set_value();
            done = true;
        }
        ~Releaser() { (*this)(); }
    } releaser{release};

    GUI_LayerSetting panel;
    SearchParams params;
    ASSERT_TRUE(panel.startDetailParse(params));
    ASSERT_NE(processor(), nullptr);
    ASSERT_TRUE(waitFor([&] { return held.load() > 0; }));
    EXPECT_TRUE(processor()->isSearching());
    EXPECT_TRUE(system->detailParseRunning());
    EXPECT_TRUE(system->busy.load());
    EXPECT_EQ(shell.suspension, 1) << "window events wait while the parse runs";

    const fs::path project = start.path() / "p.kvtx", copy = start.path() / "copy.kvtx";
    system->projectPath = project.string();
    // Cleared so that the count below covers just the four attempts: save, save as, autosave and
    // the direct write.
    console.lines.clear();
    EXPECT_FALSE(system->saveProject());
    EXPECT_FALSE(system->saveProjectAs());
    system->autoSave();
    EXPECT_FALSE(system->writeProject(copy.string(), true, 0));
    EXPECT_FALSE(fs::exists(project));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(system->autoSavePath));
    ASSERT_EQ(console.lines.size(), 4u);
    for (const auto& line : console.lines) {
        EXPECT_EQ(line.text, "正在解析图纸，请稍后再保存");
        EXPECT_EQ(line.level, kConsoleError);
    }
    // Frames while busy do not end the parse or the busy mark.
    system->update(0.016f);
    EXPECT_TRUE(system->busy.load());

    releaser();
    // The workers' results are taken in on this thread, so the wait has to keep calling
    // processIncoming; waiting alone would not deliver the finish.
    ASSERT_TRUE(waitFor([&] { return !processor()->isSearching(); }, [&] { system->processIncoming(); }));
    EXPECT_FALSE(system->busy.load());
    EXPECT_EQ(shell.suspension, 0);
    EXPECT_FALSE(system->detailParseRunning());
    // Checked with ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(console.lines.empty());
    // The fixture's sheets carry their numbers in their tables.
    EXPECT_EQ(console.lines.back().text, "共解析出 4 个图纸");
    EXPECT_EQ(processor()->sheets.size(), 4u);
    // Saving works again.
    EXPECT_TRUE(system->writeProject(copy.string(), true, 0));
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(DetailParseFrame, TheEndOfTheProgramStopsAParseUnderWay)
{
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> held{0};
    ParmTabSearchProssor::runHooks().sheetAnalysed = [go, &held](const DwgDraw_SingleSubPlate&) {
        ++held;
        go.wait();
    };
    GUI_LayerSetting panel;
    SearchParams params;
    ASSERT_TRUE(panel.startDetailParse(params));
    ASSERT_TRUE(waitFor([&] { return held.load() > 0; }));
    // The held steps go on once the shut-down has begun to wait for them.
    std::thread releaser([&] { release.set_value(); });
    system->deinitialise();
    live = false;
    // A thread must be joined before its object is destroyed, or the program terminates; the join
    // also ends its use of the local promise.
    releaser.join();
    EXPECT_FALSE(system->busy.load());
    EXPECT_EQ(shell.suspension, 0);
    // The finish of the stopped parse, delivered later, finds nothing to do.
    pool.reset();
    system->processIncoming();
    // The console was never cleared here, so neither the start, the stop nor the late finish may
    // have written a line. The message with back() is evaluated only on failure, when there is at
    // least one line.
    EXPECT_EQ(console.lines.size(), 0u) << console.lines.back().text;
}

}  // namespace
}  // namespace zel
