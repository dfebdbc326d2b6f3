// The graphics system's frames and restarts against a shell that records what it is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/UndoStack.h"
#include "render/SceneNodePool.h"
#include "runtime/MessageQueueSystem.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Apart from mainWindowVisible, each override appends a fixed word to the trace, so a test can
// compare a whole frame or restart with one expected list. The trace pointer must be set before
// the first call, because note dereferences it unchecked.
struct RecordingShell : GraphicsShell {
    std::vector<std::string>* trace = nullptr;
    // Result that setUpRendering hands back. Setting it to false plays a failed engine start; the
    // call itself is still noted.
    bool renderingWorks = true;
    int suspension = 0;
    void note(const std::string& call) { trace->push_back(call); }
    bool setUpRendering() override
    {
        note("setUpRendering");
        return renderingWorks;
    }
    void destroyEngine() override { note("destroyEngine"); }
    void createMainWindow() override { note("createMainWindow"); }
    void destroyMainWindow() override { note("destroyMainWindow"); }
    void drainEvents() override { note("drainEvents"); }
    // The trace keeps just the direction, while suspension sums the deltas. A raise by 1 and a
    // lowering by 1 leave "suspend", "resume" and a sum of 0, so a sum other than 0 at the end of
    // a test means an unbalanced pair.
    void changeEventSuspension(int delta) override
    {
        suspension += delta;
        note(delta > 0 ? "suspend" : "resume");
    }
    void beginFrame() override { note("beginFrame"); }
    void pumpOnly() override { note("pumpOnly"); }
    void updateInput(float) override { note("updateInput"); }
    void renderScene(float) override { note("renderScene"); }
    void endFrame() override { note("endFrame"); }
    void drawGui() override { note("drawGui"); }
    // Answers without a note, so the expected lists need no entry for visibility queries.
    bool mainWindowVisible() override { return true; }
};

// A model object that only counts its refreshes.
struct CountingObject : BaseObject {
    int refreshes = 0;
    void markRenderDataDirty() override {}
    // Returns a reference, so the value has to live in a static; a plain local would be gone when
    // the caller reads it.
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = 0x1000;
        return flag;
    }
    // There is no geometry behind this object. The two updates just clear their own dirty flag,
    // slot 0 here and slot 1 in the Ex variant, so the object counts as up to date afterwards.
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
};

// The front end notes its calls into the same trace.
struct TracingFrontEnd : HeadlessProjectFrontEnd {
    std::vector<std::string>* trace = nullptr;
    // The headless base runs first and keeps its own handling; the trace then gets call and
    // argument in one string, so a wrong title fails the same comparison as a wrong order.
    void setWindowTitle(const std::string& title) override
    {
        HeadlessProjectFrontEnd::setWindowTitle(title);
        trace->push_back("title " + title);
    }
    void showLayerSettingPanel() override { trace->push_back("showLayerSettingPanel"); }
    // Caption and icon go to the base alone. Expected lists therefore hold "message " plus the
    // text and stay the same if the caption changes.
    void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override
    {
        HeadlessProjectFrontEnd::showMessageBox(text, caption, icon);
        trace->push_back("message " + text);
    }
};

// Gives each test a fresh system wired to the recording shell and front end. As both write to one
// trace, the order between window work and project messages can be checked too.
class GraphicsSystemFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The startup folder is set before the system exists, since initialise creates folders
        // below it; the first test looks for resource/imported there.
        setStartupFolderForTesting(start.str());
        globalSettings.clear();
        userSettings.clear();
        setCurrentUserName("tester");
        // The quit flag is global to the program, so it is lowered here; a nonzero value in a test
        // then comes from that test.
        quitFlag = 0;
        shell.trace = &trace;
        system = std::make_unique<GraphicsSystem>();
        auto frontEnd = std::make_unique<TracingFrontEnd>();
        // The trace has to be set before the move in the next step, which leaves frontEnd empty.
        frontEnd->trace = &trace;
        system->setProjectFrontEnd(std::move(frontEnd));
        system->setShell(&shell);
    }
    void TearDown() override
    {
        // The system goes before the settings are cleared, so a value written while it shuts down
        // does not reach the next test.
        system.reset();
        quitFlag = 0;
        globalSettings.clear();
        userSettings.clear();
    }

    // Members are destroyed in reverse order. The system holds a pointer to the shell and the
    // shell one to the trace, so the system must stay declared after both, and the folder before
    // them all.
    testsupport::TempDir start;
    std::vector<std::string> trace;
    RecordingShell shell;
    std::unique_ptr<GraphicsSystem> system;
};

TEST_F(GraphicsSystemFrame, InitialiseAndRestartRebuildEngineAndWindowInOrder)
{
    ASSERT_TRUE(system->initialise());
    EXPECT_TRUE(fs::is_directory(start.path() / "resource/imported"));
    EXPECT_EQ(trace, (std::vector<std::string>{"setUpRendering", "createMainWindow"}));
    EXPECT_NE(system->autoSavePath.find("/autosave/KVTA_"), std::string::npos);

    trace.clear();
    system->startNewProject();
    // A restart takes the window down before the engine and builds them up the other way round.
    // The list ends with the suspension still raised; lowering it is left to the next frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"destroyMainWindow", "destroyEngine", "setUpRendering",
                                               "createMainWindow", "drainEvents", "suspend", "title KVTA-新项目"}));
    // After a restart the autosave name has no underscore after "KVTA".
    EXPECT_EQ(system->autoSavePath.find("/autosave/KVTA_"), std::string::npos);

    // The frame after the restart takes no input; its end lowers the suspension again.
    trace.clear();
    system->update(0.016f);
    EXPECT_EQ(trace, (std::vector<std::string>{"beginFrame", "updateInput", "renderScene", "endFrame", "drawGui",
                                               "resume"}));
    // The restart added 1 and the frame took 1 away.
    EXPECT_EQ(shell.suspension, 0);

    trace.clear();
    system->deinitialise();
    EXPECT_EQ(trace, (std::vector<std::string>{"destroyMainWindow", "destroyEngine"}));
}

// The trace stops after the one failed call: without a render system no main window is made, and
// the raised quit flag is what ends the program.
TEST_F(GraphicsSystemFrame, NoRenderSystemSetsTheQuitFlag)
{
    shell.renderingWorks = false;
    EXPECT_FALSE(system->initialise());
    EXPECT_NE(quitFlag.load(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"setUpRendering"}));
}

TEST_F(GraphicsSystemFrame, DeferredCallsRunAtTheirPointsAndRequeuedOnesNextFrame)
{
    ASSERT_TRUE(system->initialise());
    trace.clear();
    // Queued as C, B, A on purpose: the order of the run comes from the point in the frame that
    // belongs to each list, not from the order of queueing. A runs before the frame begins, B
    // between input and rendering, C after the GUI is drawn.
    system->queueDeferred(GraphicsSystem::kDeferredC, [&] { trace.push_back("C"); });
    system->queueDeferred(GraphicsSystem::kDeferredB, [&] {
        trace.push_back("B");
        // Queued while list B is being worked. It must wait for the next frame; if the running
        // list picked it up, a callback that queues itself again would never let the frame end.
        // The inner lambda reaches trace and system through the fixture, so it may outlive the
        // outer one.
        system->queueDeferred(GraphicsSystem::kDeferredB, [&] { trace.push_back("B again"); });
    });
    system->queueDeferred(GraphicsSystem::kDeferredA, [&] { trace.push_back("A"); });
    system->update(0.016f);
    EXPECT_EQ(trace, (std::vector<std::string>{"A", "beginFrame", "updateInput", "B", "renderScene", "endFrame",
                                               "drawGui", "C"}));
    trace.clear();
    system->update(0.016f);
    EXPECT_EQ(trace, (std::vector<std::string>{"beginFrame", "updateInput", "B again", "renderScene", "endFrame",
                                               "drawGui"}));
}

TEST_F(GraphicsSystemFrame, RestartKeepsListAAndDropsListsBAndC)
{
    ASSERT_TRUE(system->initialise());
    trace.clear();
    system->queueDeferred(GraphicsSystem::kDeferredA, [&] { trace.push_back("import"); });
    system->queueDeferred(GraphicsSystem::kDeferredB, [&] { trace.push_back("B"); });
    system->queueDeferred(GraphicsSystem::kDeferredC, [&] { trace.push_back("C"); });
    system->pendingAction = GraphicsSystem::kActionNewProject;
    // Action and flag belong together: the action names the work, the flag releases it. With the
    // flag down, update leaves the action waiting.
    system->pendingFlag = true;
    // The project action is worked ahead of list A within the same update, which then goes on with
    // a complete frame. That is why the restart, the import and the closing "resume" all stand in
    // one trace.
    system->update(0.016f);
    // The queued import runs after the restart; B and C never run.
    const std::vector<std::string> expected{"destroyMainWindow", "destroyEngine", "setUpRendering",
                                            "createMainWindow", "drainEvents", "suspend", "title KVTA-新项目",
                                            "showLayerSettingPanel", "import", "beginFrame", "updateInput",
                                            "renderScene", "endFrame", "drawGui", "resume"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionNone);
}

TEST_F(GraphicsSystemFrame, PendingActionTable)
{
    struct Case {
        int32_t action;
        bool flag;
        const char* path;
        std::vector<std::string> calls;  // before the frame's window work
        // Action left over after the call. It differs from kActionNone just in the row whose flag
        // is down, where the request has to survive untouched.
        int32_t after;
    };
    // Names a file that is not created, so the open fails after the restart and ends in the
    // message box. The string must outlive the table, because the row keeps its c_str pointer.
    const std::string missing = (start.path() / "missing.kvtx").string();
    const std::vector<std::string> restart{"destroyMainWindow", "destroyEngine",  "setUpRendering",
                                           "createMainWindow",  "drainEvents",    "suspend",
                                           "title KVTA-新项目"};
    // Appends the tail to a copy of the restart calls, so restart itself stays unchanged for the
    // next row.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = restart;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {GraphicsSystem::kActionNone, true, "", {}, GraphicsSystem::kActionNone},
        {GraphicsSystem::kActionNewProject, false, "", {}, GraphicsSystem::kActionNewProject},  // not pending
        {GraphicsSystem::kActionNewProject, true, "", with({"showLayerSettingPanel"}), GraphicsSystem::kActionNone},
        {GraphicsSystem::kActionOpen, true, missing.c_str(), with({"message 加载项目失败！"}), GraphicsSystem::kActionNone},
        // An empty verification list ends the run with a new project.
        {GraphicsSystem::kActionVerifyNext, true, "", with({"showLayerSettingPanel"}), GraphicsSystem::kActionNone},
    };
    ASSERT_TRUE(system->initialise());
    for (const Case& c : cases) {
        system->pendingAction = c.action;
        system->pendingFlag = c.flag;
        system->pendingPath = c.path;
        // Emptied for the verify row: with no file left to check, that action falls back to a new
        // project.
        system->verificationList.clear();
        trace.clear();
        system->processPendingProjectAction();
        EXPECT_EQ(trace, c.calls) << c.action;
        EXPECT_EQ(system->pendingAction, c.after) << c.action;
        // Demands a lowered flag just for the rows that raised it. In the row with flag false the
        // expression is false whatever pendingFlag holds.
        EXPECT_FALSE(system->pendingFlag && c.flag) << c.action;
        system->update(0.016f);  // lowers a restart's suspension
        system->pendingFlag = false;
    }
    // Three rows restart, each raising the suspension by 1, and the update after each row lowers
    // it again.
    EXPECT_EQ(shell.suspension, 0);
}

// Entering the busy state raises the suspension and leaving it lowers it, so the two calls must
// come in pairs. In between, a frame keeps the window's messages moving but skips input, scene,
// GUI.
TEST_F(GraphicsSystemFrame, BusyFramesOnlyPumpAndDrawNothing)
{
    ASSERT_TRUE(system->initialise());
    system->beginBusy();
    EXPECT_EQ(shell.suspension, 1);
    trace.clear();
    system->update(0.2f);
    EXPECT_EQ(trace, (std::vector<std::string>{"beginFrame", "pumpOnly", "endFrame"}));
    system->endBusy();
    EXPECT_EQ(shell.suspension, 0);
}

// The object manager's timed steps (every half second) stand for its per-frame update here.
TEST_F(GraphicsSystemFrame, ModelUpdatesRunAfterInputAndBeforeDeferredBAndNeverWhileBusy)
{
    ASSERT_TRUE(system->initialise());
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    ASSERT_NE(objects, nullptr);
    // The observer is told the number of each timed step; noting a single one of them gives one
    // trace entry for a round of steps.
    objects->stepObserver = [&](int step) {
        if (step == 11)
            trace.push_back("objects");
    };
    system->queueDeferred(GraphicsSystem::kDeferredB, [&] { trace.push_back("B"); });
    trace.clear();
    // One second is longer than the half-second interval, so the steps are due in this frame. They
    // show up once, not twice, although two intervals have passed.
    system->update(1.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"beginFrame", "updateInput", "objects", "B", "renderScene", "endFrame",
                                               "drawGui"}));

    system->beginBusy();
    trace.clear();
    // The same elapsed time as before, so the missing "objects" entry is due to the busy state and
    // not to steps that were not yet due.
    system->update(1.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"beginFrame", "pumpOnly", "endFrame"}));
    system->endBusy();
    // The observer writes into the fixture's trace, so it is taken off while the manager is still
    // there.
    objects->stepObserver = nullptr;
}

TEST_F(GraphicsSystemFrame, RefreshQueueIsWorkedByAFrameAndEmptiedByARestart)
{
    ASSERT_TRUE(system->initialise());
    auto object = std::make_shared<CountingObject>();
    // The queue is given a raw pointer; the shared pointer above keeps the object alive through
    // the checks.
    queueObjectRefresh(object.get());
    ASSERT_TRUE(isInRefreshQueue(object.get()));
    system->beginBusy();
    system->update(0.016f);
    EXPECT_TRUE(isInRefreshQueue(object.get())) << "busy frames leave the model alone";
    system->endBusy();
    system->update(0.016f);
    EXPECT_FALSE(isInRefreshQueue(object.get()));

    // Queued again with no update before the restart, so it can be the restart alone that empties
    // the queue.
    queueObjectRefresh(object.get());
    system->startNewProject();
    EXPECT_FALSE(isInRefreshQueue(object.get()));
    EXPECT_EQ(objectListSizes().refreshQueue, 0u);
}

TEST_F(GraphicsSystemFrame, NewProjectHasNothingToSave)
{
    ASSERT_TRUE(system->initialise());
    UndoStack* undo = UndoStack::getSingletonPtr();
    ASSERT_NE(undo, nullptr);
    // Differing counters, 3 against 1, mean unsaved changes. The restart sets the change counter
    // to 0 and leaves nothing unsaved. The pointer taken before is read afterwards, so the test
    // also relies on the stack object surviving a restart.
    undo->changeCounter = 3;
    undo->savedCounter = 1;
    ASSERT_TRUE(undo->hasUnsavedChanges());
    system->startNewProject();
    EXPECT_FALSE(undo->hasUnsavedChanges());
    EXPECT_EQ(undo->changeCounter, 0);
}

TEST_F(GraphicsSystemFrame, CaptureMaskSettingIsReadAtStartAndWrittenAtShutDown)
{
    struct Case {
        // Text put into the settings before the start; an empty string means that the setting is
        // not stored at all.
        const char* stored;
        uint32_t mask;
        bool listCleared;
    };
    // The list is cleared when a value was read and has neither 0x100 nor 0x200. 1291 is 0x50B and
    // 527 is 0x20F, so both keep it; 15 is 0x0F and clears it. The default 11 has neither bit as
    // well, yet absent or damaged text clears nothing, because no value was read. 99999999999 does
    // not fit into 32 bits and counts as damaged.
    const Case cases[] = {
        {"", 11u, false},            // absent: the default stays, nothing cleared
        {"1291", 1291u, false},      // 0x100 set: tracking on
        {"527", 527u, false},        // 0x200 set
        {"15", 15u, true},           // no tracking: the capture list goes
        {"-1", 0xFFFFFFFFu, false},  // written by an older signed writer
        {"12abc", 11u, false},       // damaged text leaves the mask
        {"99999999999", 11u, false},
    };
    for (const Case& c : cases) {
        globalSettings.clear();
        if (*c.stored)
            setGlobalSettingValue("CaputreMask", c.stored);
        // Destroyed first on purpose: assigning straight from make_unique would build the new
        // system while the old one still exists.
        system.reset();
        system = std::make_unique<GraphicsSystem>();
        system->setShell(&shell);
        int cleared = 0;
        // Must be set before initialise, which reads the mask and does the clearing.
        system->clearCaptureList = [&] { ++cleared; };
        ASSERT_TRUE(system->initialise()) << c.stored;
        EXPECT_EQ(system->captureMask, c.mask) << c.stored;
        EXPECT_EQ(cleared, c.listCleared ? 1 : 0) << c.stored;
        // Changed after the start, so the stored text must come from the current mask and not from
        // the text read. 0x40B is 1024 + 11, written in decimal as 1035.
        system->captureMask = 0x40B;
        system->deinitialise();
        EXPECT_EQ(getGlobalSettingValue("CaputreMask"), "1035") << c.stored;
    }

    // A start that failed before reading the mask keeps the user's value.
    globalSettings.clear();
    setGlobalSettingValue("CaputreMask", "1291");
    system.reset();
    system = std::make_unique<GraphicsSystem>();
    system->setShell(&shell);
    // Rendering fails before the mask is read, so captureMask still holds its default. Writing
    // that at shutdown would replace the user's 1291 with 11.
    shell.renderingWorks = false;
    EXPECT_FALSE(system->initialise());
    system->deinitialise();
    EXPECT_EQ(getGlobalSettingValue("CaputreMask"), "1291");
}

TEST_F(GraphicsSystemFrame, QuitMessageWithFlagBitsEndsTheProgram)
{
    // Works on a system that was not initialised. SetUp lowered the flag, so the nonzero value
    // comes from this message.
    system->handleMessage(0xC001, nullptr, 0);
    EXPECT_NE(quitFlag.load(), 0);
}

}  // namespace
}  // namespace zel

// ---- view services -------------------------------------------------------------------------------

#include "dialogs/GUI_TutorialManager.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {
namespace {

// Adds a scene manager to the recording shell. It is null until a test supplies one, and the shell
// does not own it.
struct SceneShell : RecordingShell {
    VORN::SceneManager* scene = nullptr;
    VORN::SceneManager* sceneManager() override { return scene; }
};

TEST(GraphicsSystemView, ReleasedStaticNodesComeBackResetAndDynamicOnesNever)
{
    std::vector<std::string> trace;
    VORN::Root root;
    SceneShell shell;
    shell.trace = &trace;
    shell.scene = root.createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "scene");
    GraphicsSystem system;
    system.setShell(&shell);

    VORN::SceneNode* node = system.acquireStaticSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isStatic());
    // The node gets a parent and a changed position, scale and orientation, so that each part of
    // the later reset has something to undo.
    VORN::SceneNode* parent = shell.scene->getRootSceneNode(VORN::SCENE_STATIC)->createChildSceneNode(VORN::SCENE_STATIC);
    parent->addChild(node);
    node->setPosition(1, 2, 3);
    node->setScale(2, 2, 2);
    node->setOrientation(VORN::Quaternion(0, 1, 0, 0));
    system.releaseSceneNode(node);
    EXPECT_EQ(system.freeStaticSceneNodeCount(), 1u);

    // Getting the same pointer back proves reuse. The checks after it matter because a pooled node
    // that kept its old parent or transform would put the next user's content in the wrong place.
    EXPECT_EQ(system.acquireStaticSceneNode(), node);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getPosition(), VORN::Vector3::ZERO);
    EXPECT_EQ(node->getScale(), VORN::Vector3::UNIT_SCALE);
    EXPECT_EQ(node->getOrientation(), VORN::Quaternion::IDENTITY);

    VORN::SceneNode* dynamicNode = shell.scene->createSceneNode(VORN::SCENE_DYNAMIC);
    system.releaseSceneNode(dynamicNode);
    EXPECT_EQ(system.freeDynamicSceneNodeCount(), 1u);
    // The static node was taken out again above, so the dynamic one is the only free node left. A
    // static request must make a new node rather than hand that one out.
    EXPECT_NE(system.acquireStaticSceneNode(), dynamicNode);
    system.setShell(nullptr);
}

// The model gets the scene when the engine is built and loses it before the engine goes, so no
// object touches a dead scene manager while the engine is torn down.
TEST(GraphicsSystemView, ModelSceneFollowsTheEngineThroughARestart)
{
    std::vector<std::string> trace;
    struct Shell : SceneShell {
        void destroyEngine() override
        {
            // The text depends on whether the model still has a scene at this moment, so letting
            // go of it too late changes the trace entry and fails the comparison below.
            note(modelScene() ? "destroyEngine with scene" : "destroyEngine");
            scene = nullptr;
        }
        bool setUpRendering() override
        {
            // Serves as a non-null address for comparisons. No scene manager stands behind it, so
            // nothing in this test may call through the pointer.
            scene = reinterpret_cast<VORN::SceneManager*>(&built);
            note("setUpRendering");
            return true;
        }
        int built = 0;
    } shell;
    shell.trace = &trace;
    GraphicsSystem system;
    system.setShell(&shell);
    ASSERT_TRUE(system.initialise());
    EXPECT_EQ(modelScene(), shell.scene);
    trace.clear();
    system.startNewProject();
    // Guards the indexing below. Entry 0 is the window being destroyed; the engine follows at 1
    // and its rebuilding at 2.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[1], "destroyEngine");
    EXPECT_EQ(trace[2], "setUpRendering");
    EXPECT_EQ(modelScene(), shell.scene);
    system.deinitialise();
    EXPECT_EQ(modelScene(), nullptr);
}

TEST(GraphicsSystemView, ViewStateRestoresCameraFloorFlagsAndAsksForARedraw)
{
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "scene");
    GraphicsSystem system;
    // Makes the object manager without a shell or a full start; the test needs the model and a
    // view package, not a window.
    system.createProjectServices();
    ObjectManager& objects = *ObjectManager::getSingletonPtr();
    RenderPackage package(scene);
    system.viewPackage = &package;

    // One marked and highlighted object on the second floor: its depth-first index is kept.
    BuildingRecord& building = objects.currentBuilding();
    // Starts from an empty building so the indices are known: floor0 is 0, floor1 is 1 and the
    // wall below floor1 is 2, the value expected in markedObject.
    building.floors.clear();
    auto floor0 = std::make_shared<CountingObject>();
    auto floor1 = std::make_shared<CountingObject>();
    auto wall = std::make_shared<CountingObject>();
    floor0->stateFlags = floor1->stateFlags = 0;
    wall->stateFlags = BaseObject::kMarked | BaseObject::kHighlighted;
    floor1->children.push_back(wall);
    building.floors = {floor0, floor1};

    objects.currentFloor = 2;
    objects.viewFlags = 0x15;
    package.visibilityMask = 5;
    package.focusPoint = VORN::Vector3(1, 2, 3);
    package.camera->setPosition(4, 5, 6);
    package.camera->setOrientation(VORN::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    package.camera->setAspectRatio(2.0f);
    package.camera->setOrthoWindow(40.0f, 20.0f);
    package.camera->setFarClipDistance(900.0f);
    const ViewState saved = system.saveViewState();
    EXPECT_EQ(saved.markedObject, 2);
    EXPECT_FALSE(saved.referenceShown);

    // Each saved value is overwritten with a different one, so a field that restoreViewState skips
    // shows up in the checks.
    objects.currentFloor = -1;
    objects.viewFlags = 0;
    package.visibilityMask = 7;
    package.focusPoint = VORN::Vector3::ZERO;
    package.camera->setPosition(0, 0, 0);
    package.camera->setOrientation(VORN::Quaternion::IDENTITY);
    package.camera->setAspectRatio(1.0f);
    package.camera->setOrthoWindow(10.0f, 10.0f);
    package.camera->setFarClipDistance(100.0f);
    redrawCounter = 0;

    system.restoreViewState(saved);
    EXPECT_EQ(objects.currentFloor, 2);
    EXPECT_EQ(objects.viewFlags, 0x15u);
    EXPECT_EQ(package.visibilityMask, 5u);
    EXPECT_EQ(package.focusPoint, VORN::Vector3(1, 2, 3));
    EXPECT_EQ(package.camera->getPosition(), VORN::Vector3(4, 5, 6));
    // Four halves make a unit quaternion (4 × 0.25 = 1) and are exact in binary, so comparing for
    // equality is sound here.
    EXPECT_EQ(package.camera->getOrientation(), VORN::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(package.camera->getOrthoWindowWidth(), 40.0f);
    EXPECT_FLOAT_EQ(package.camera->getOrthoWindowHeight(), 20.0f);
    EXPECT_FLOAT_EQ(package.camera->getFarClipDistance(), 900.0f);
    // A lower bound, as restoring may ask for more than one redraw; the counter was set to 0 just
    // before the call.
    EXPECT_GE(redrawCounter.load(), 2);

    // Two marked objects: none is remembered.
    floor0->stateFlags = wall->stateFlags;
    // floor0 now carries the wall's flags too. An index is kept only for a single match; with two
    // the result is -1, the value for none.
    EXPECT_EQ(system.saveViewState().markedObject, -1);
    building.floors.clear();
    // The package is a local that the system merely points to, so it is detached before both go.
    // The references to the manager and its building must not be used once the services are
    // destroyed.
    system.viewPackage = nullptr;
    redrawCounter = 0;
    system.destroyProjectServices();
}

TEST(GraphicsSystemView, WorkPhaseSelectsTheTutorialGuide)
{
    // Not passed to the system, yet setWorkPhase drives it, so it has to exist before the first
    // phase change.
    GUI_TutorialManager tutorial;
    GraphicsSystem system;
    struct Case {
        int32_t phase;
        uint32_t mode;
        // Running totals over the whole table, since the tutorial is not reset between rows. A new
        // or moved row shifts the numbers of those after it.
        int clears, redraws;
    };
    const Case cases[] = {
        {0, 1, 0, 0},  // unchanged phase: nothing (the guide starts with the phase-0 bit)
        {1, 2, 1, 1},
        {2, 4, 2, 2},
        {3, 4, 2, 2},  // stored, panel untouched
        {4, 4, 2, 2},
        {2, 4, 3, 2},  // reset, same bits: no redraw
        {0, 1, 4, 3},
    };
    for (const Case& c : cases) {
        system.setWorkPhase(c.phase);
        EXPECT_EQ(system.workPhase, c.phase);
        // Phases 0, 1 and 2 select bits 1, 2 and 4; phases 3 and 4 leave the bit as it was.
        // Masking with 7 keeps other mode bits out of the comparison.
        EXPECT_EQ(tutorial.mode & 7u, c.mode) << c.phase;
        EXPECT_EQ(tutorial.clearCount, c.clears) << c.phase;
        EXPECT_EQ(tutorial.redrawCount, c.redraws) << c.phase;
    }
}

TEST(GraphicsSystemVerification, CallbacksLeaveAnObjectManagerThatOutlivesTheSystem)
{
    testsupport::TempDir dir;
    setStartupFolderForTesting(dir.str());
    // Made before the system, so createProjectServices works with this manager and
    // destroyProjectServices leaves it standing.
    ObjectManager objects;
    {
        GraphicsSystem system;
        system.createProjectServices();
        system.verificationFolder = dir.str();
        system.startVerificationCheck();
        // Proves that the check put its callbacks into this manager; without it the empty
        // callbacks at the end would say nothing.
        ASSERT_TRUE(objects.logVerification);
        system.destroyProjectServices();
    }
    // The system is gone: the manager must not call back into it.
    EXPECT_FALSE(objects.logVerification);
    EXPECT_FALSE(objects.saveVerifiedCopy);
    EXPECT_FALSE(objects.openNextVerificationFile);
}

}  // namespace
}  // namespace zel
