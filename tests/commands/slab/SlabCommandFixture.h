// The command framework with opened slab panels: a host whose pick ray looks straight down at
// the cursor (or along a ray a test sets), with Ctrl state, work plane and captured line, and
// rectangular panels made for the opened group.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../command/CommandFixture.h"
#include "../../slab/services/PanelFixtures.h"
#include "catalogue/PropertyLibrary.h"
#include "command/Command_AddObjectManager.h"
#include "commands/AddObjectDialog.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/ObjectFactory.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace slabcmd {

class PanelHost : public cmdtest::RecordingHost {
public:
    bool buildPickRay(VORN::Ray& ray) const override
    {
        if (!pointerInView)
            return false;
        ray = customRay ? *customRay : VORN::Ray(VORN::Vector3(cursor.x, 10, cursor.z), VORN::Vector3(0, -1, 0));
        return true;
    }
    void setWorkPlaneTracking(bool on) override { tracking = on; }
    void setWorkPlane(const VORN::Plane& plane) override { workPlane = plane; }
    VORN::Vector3 workPlanePoint() const override { return VORN::Vector3(cursor.x, 1.5f, cursor.z); }
    bool ctrlHeld() const override { return ctrl; }
    void setCapturePoint(const VORN::Vector3& point) override
    {
        if (failOnCapture)
            throw std::runtime_error("capture failed");
        RecordingHost::setCapturePoint(point);
    }
    void setIsolationLock(bool on) override { isolationLock = on; }
    bool capturedLine(VORN::Vector3& a, VORN::Vector3& b, uint32_t& kind) const override
    {
        if (lineKind == 0)
            return false;
        a = lineA, b = lineB, kind = lineKind;
        return true;
    }

    bool pointerInView = true;
    std::optional<VORN::Ray> customRay;
    bool tracking = false;
    VORN::Plane workPlane;
    bool ctrl = false;
    // A typed point raises (an error in the middle of a command's step).
    bool failOnCapture = false;
    bool isolationLock = false;
    VORN::Vector3 lineA{0, 0, 0}, lineB{0, 0, 0};
    uint32_t lineKind = 0;
};

// A rectangular panel from the origin of its frame, placed at `at`.
inline std::shared_ptr<zel::subPlate> rectanglePanel(float length, float width, const VORN::Vector3& at = {0, 0, 0})
{
    auto panel = testpanel::rectangle(length, width);
    panel->setPositionPlain(at);
    return panel;
}

class SlabCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<zel::CommandManager>(&host);
        manager->hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
        manager->registerCommands();
        console.lines.clear();
    }
    void TearDown() override
    {
        manager->clear();
        manager.reset();
        // The settings dialog is one for the whole program and a placing command leaves it as it
        // was; closed while this test's undo stack exists, so that no later test finds it shown.
        zel::builtInDialog()->setVisible(false);
        zel::getPropertyLibrary(zel::kPropertyCableBox).clear();
        zel::getPropertyLibrary(zel::kPropertyWaterStop).clear();
    }

    // The built-in settings dialog with the first records chosen and sizes of 100 mm.
    static void resetBuiltInDialog()
    {
        zel::GUI_CustomBuildInManager* dialog = zel::builtInDialog();
        dialog->chosenCableBox = 0;
        dialog->chosenWaterStop = 0;
        dialog->cableBoxWidthText = "100";
        dialog->cableBoxDepthText = "100";
        dialog->waterStopSizeText = "100";
    }
    // Opens the panels (the opened group) and tells the add-object manager.
    void open(std::vector<std::shared_ptr<zel::BaseObject>> panels)
    {
        host.group = std::move(panels);
        if (manager->addObjectManager)
            manager->addObjectManager->onIsolationChanged();
    }
    void type(const std::string& text) { manager->executeText(text); }
    void click(float x, float z)
    {
        host.cursor = VORN::Vector3(x, 0, z);
        manager->onClick();
    }
    void hover(float x, float z)
    {
        host.cursor = VORN::Vector3(x, 0, z);
        manager->onMouseMove();
    }
    bool printed(const std::string& text) const
    {
        for (const auto& line : console.lines)
            if (line.text == text)
                return true;
        return false;
    }
    std::string activeKeyword() const
    {
        return manager->activeCommand() ? manager->activeCommand()->keyword : std::string();
    }
    zel::Command_AddObjectManager& adder() { return *manager->addObjectManager; }
    size_t undoCount() const { return undo.activeRecords().size(); }

    testsupport::RecordingConsole console;
    testsupport::TempDir folder;
    zel::ObjectManager objects;
    zel::UndoStack undo;
    PanelHost host;
    std::unique_ptr<zel::CommandManager> manager;
};

}  // namespace slabcmd
