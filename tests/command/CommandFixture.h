// A headless command framework for tests: a recording console, the object manager, the undo
// stack and the command manager with a host that records what the commands ask of the window.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "building/SelectionSet.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"

namespace cmdtest {

// Stands in for the window: setters store into the public fields, getters answer from them and
// requests for dialogs or refreshes are counted. A test sets the fields before it runs a command
// and reads them afterwards.
class RecordingHost : public zel::CommandHost {
public:
    void setPrompt(const std::string& prompt) override { prompts.push_back(prompt); }
    void resetInput() override { ++inputResets; }
    // Texts are joined without a separator and kept apart from prompts, which gets one entry per
    // setPrompt call.
    void appendPrompt(const std::string& text) override { appended += text; }
    // Going idle also sets the interaction mode to 0; prompts, selection and noCommand stay as
    // they were.
    void restoreIdleState() override
    {
        ++idleRestores;
        mode = 0;
    }
    void setNoCommand(bool value) override { noCommand = value; }
    void setInteractionMode(uint32_t value) override { mode = value; }
    uint32_t interactionMode() const override { return mode; }
    VORN::Vector3 cursorPoint() const override { return cursor; }
    // Hands out the host's own set, so a change made through the pointer shows in mainSelection at
    // once.
    zel::SelectionSet* selection() override { return &mainSelection; }
    void setSelection(const zel::SelectionSet& value) override { mainSelection = value; }
    void clearSelection(bool) override { mainSelection.clear(); }
    std::vector<std::shared_ptr<zel::BaseObject>> openedGroup() const override { return group; }
    void setCapturePoint(const VORN::Vector3& point) override { capture = point; }
    void setPickTargets(bool drawingTexts, bool modelObjects) override
    {
        textsPickable = drawingTexts;
        objectsPickable = modelObjects;
    }
    VORN::Vector3 cameraRight() const override { return right; }
    VORN::Vector3 cameraDirection() const override { return view; }
    // Steps back from the cursor against the view: with the cursor at the origin, view (0, -1, 0)
    // and distance 10 the camera is at (0, 10, 0). The view must have length 1 for eyeDistance to
    // be the true distance.
    VORN::Vector3 cameraPosition() const override { return cursor - view * eyeDistance; }
    int workPhase() const override { return phase; }
    uint32_t snapFlags() const override { return snap; }
    void setSnapFlags(uint32_t flags) override { snap = flags; }
    void showNumberingDialog() override { ++numberingDialogs; }
    void showLayerManager() override { ++layerManagers; }
    void showSearchDialog() override { ++searchDialogs; }
    void assignCableBoxReference() override { ++cableBoxAssignments; }
    void refreshMainMenu() override { ++menuRefreshes; }
    bool edgeUnderCursor(VORN::Vector3& a, VORN::Vector3& b, VORN::Vector3& rayDirection) const override
    {
        // Without an edge the three outputs keep the caller's values.
        if (!hasEdge)
            return false;
        // The ray points straight down even when a test has turned view.
        a = edge[0], b = edge[1], rayDirection = VORN::Vector3(0, -1, 0);
        return true;
    }
    // setInteractionMode does not update this value; a test that needs a previous mode sets
    // previousMode itself.
    uint32_t previousInteractionMode() const override { return previousMode; }
    bool boxSelectionPlanes(std::array<VORN::Plane, 6>& planes) const override
    {
        // The planes are copied even when the result is false, so only the return value tells
        // whether there is a box.
        planes = box;
        return hasBox;
    }
    void showBendRebarDialog() override { ++bendRebarDialogs; }
    void refreshStairSettingPanel() override { ++stairPanelRefreshes; }
    void showBeamNotchPopup(bool show) override { notchPopupShown = show; }
    // Answers from the fields whether or not the popup is shown.
    bool beamNotchSettings(float& length, float& depth, bool& singleSide) const override
    {
        length = notchLength, depth = notchDepth, singleSide = notchSingleSide;
        return true;
    }

    std::vector<std::string> prompts;
    int inputResets = 0;
    std::string appended;
    int idleRestores = 0;
    bool noCommand = true;
    uint32_t mode = 0;
    VORN::Vector3 cursor{0, 0, 0};
    zel::SelectionSet mainSelection;
    std::vector<std::shared_ptr<zel::BaseObject>> group;
    VORN::Vector3 capture{0, 0, 0};
    bool textsPickable = true, objectsPickable = true;
    VORN::Vector3 right{1, 0, 0};
    // The camera looks down (a plan view) from 10 m unless a test turns it.
    VORN::Vector3 view{0, -1, 0};
    float eyeDistance = 10.0f;
    int phase = 2;
    uint32_t snap = 0;
    bool hasEdge = false;
    VORN::Vector3 edge[2]{{0, 0, 0}, {0, 0, 0}};
    uint32_t previousMode = 0;
    bool hasBox = false;
    std::array<VORN::Plane, 6> box{};
    int bendRebarDialogs = 0, stairPanelRefreshes = 0;
    // The notch popup: width and depth in metres, one side only.
    bool notchPopupShown = false;
    float notchLength = 0.2f, notchDepth = 0.1f;
    bool notchSingleSide = false;
    int numberingDialogs = 0, layerManagers = 0, searchDialogs = 0, cableBoxAssignments = 0, menuRefreshes = 0;
};

// Base for command tests: each test gets a new manager with the commands registered, wired to the
// recording host. Tests act through click or the manager and read the outcome from host and the
// console helpers.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<zel::CommandManager>(&host);
        // Set before registerCommands, so the hotkey path already lies in the test's temporary
        // folder when the commands are registered.
        manager->hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
        manager->registerCommands();
        // Drops whatever was printed during set-up, so a test sees only its own lines.
        console.lines.clear();
    }
    void TearDown() override
    {
        // The manager holds a pointer to host, so it is cleared and destroyed here while the host,
        // the undo stack and the objects still exist.
        manager->clear();
        manager.reset();
    }

    // The console texts since the last call.
    std::vector<std::string> takeLines()
    {
        std::vector<std::string> out;
        for (const auto& line : console.lines)
            out.push_back(line.text);
        console.lines.clear();
        return out;
    }
    // Compares whole lines, not parts of them, and looks only at those not yet removed by
    // takeLines.
    bool printed(const std::string& text) const
    {
        for (const auto& line : console.lines)
            if (line.text == text)
                return true;
        return false;
    }
    std::string activeKeyword() const
    {
        // With no active command the keyword is empty, so a test can compare with "" to see that a
        // command has ended.
        return manager->activeCommand() ? manager->activeCommand()->keyword : std::string();
    }
    void click(float x, float y, float z)
    {
        // onClick takes no point, so the cursor must be in place before the call.
        host.cursor = VORN::Vector3(x, y, z);
        manager->onClick();
    }

    // Members are built in this order and destroyed in reverse: the console is there before the
    // objects, the undo stack and the host, and outlives them.
    testsupport::RecordingConsole console;
    testsupport::TempDir folder;
    zel::ObjectManager objects;
    zel::UndoStack undo;
    RecordingHost host;
    std::unique_ptr<zel::CommandManager> manager;
};

}  // namespace cmdtest
