// The command framework's view of the running program's window: the console's prompt and input
// line, and the main window's selection, interaction mode, cursor point, dialogs and control
// points. Without a main window (headless runs) it keeps the mode and prompt itself.
#pragma once

#include "command/CommandHost.h"

namespace zel {

class MainWindowCommandHost : public CommandHost {
public:
    void setPrompt(const std::string& utf8Prompt) override;
    void resetInput() override;
    void appendPrompt(const std::string& utf8Text) override;
    void restoreIdleState() override;
    void setNoCommand(bool value) override;
    void enterPointPick() override;
    void clearCaptureList() override;
    void setInteractionMode(uint32_t mode) override;
    uint32_t interactionMode() const override;
    VORN::Vector3 cursorPoint() const override;
    SelectionSet* selection() override;
    void setSelection(const SelectionSet& selection) override;
    void clearSelection(bool notify) override;
    std::vector<std::shared_ptr<BaseObject>> openedGroup() const override;
    bool isOutlineControlPoint(const BaseObject* object) const override;
    bool isBarControlPoint(const BaseObject* object) const override;
    void setPickTargets(bool drawingTexts, bool modelObjects) override;
    void setCapturePoint(const VORN::Vector3& point) override;
    VORN::Vector3 cameraRight() const override;
    VORN::Vector3 cameraDirection() const override;
    void setBrushCursor(bool on) override;
    void showMergeDialog() override;
    void assignCableBoxReference() override;
    void hideWallSplitPanel() override;
    VORN::Vector3 cameraUp() const override;
    VORN::Vector3 cameraPosition() const override;
    bool isOutsideView(const VORN::Vector3& point) const override;
    bool edgeUnderCursor(VORN::Vector3& a, VORN::Vector3& b, VORN::Vector3& rayDirection) const override;
    int workPhase() const override;
    uint32_t snapFlags() const override;
    void setSnapFlags(uint32_t flags) override;
    void showNumberingDialog() override;
    void showHoleSizeDialog(float lengthMm, float widthMm, bool round, std::function<void(float, float)> changed) override;
    void showStiffenerDialog(bool throughLength, float diameterMm, std::function<void(bool, float)> changed) override;
    void hideCommandDialogs() override;
    void showLayerManager() override;
    void showSearchDialog() override;
    void requestControlPointRebuild() override;
    void requestBarControlPointRebuild() override;
    void refreshMainMenu() override;
    bool buildPickRay(VORN::Ray& ray) const override;
    void setWorkPlaneTracking(bool on) override;
    void setWorkPlane(const VORN::Plane& plane) override;
    VORN::Vector3 workPlanePoint() const override;
    bool ctrlHeld() const override;
    void setIsolationLock(bool on) override;
    bool capturedLine(VORN::Vector3& a, VORN::Vector3& b, uint32_t& kind) const override;
    uint32_t previousInteractionMode() const override;
    bool boxSelectionPlanes(std::array<VORN::Plane, 6>& planes) const override;
    void showBendRebarDialog() override;
    void showBeamNotchPopup(bool show) override;
    bool beamNotchSettings(float& length, float& depth, bool& singleSide) const override;
    void refreshStairSettingPanel() override;

    // The snappable edge under the mouse, the pick ray's direction and the type flag of the
    // edge's object.
    bool pickEdge(VORN::Vector3& a, VORN::Vector3& b, VORN::Vector3& rayDirection, uint32_t& kind) const;

    // Used while no main window exists.
    std::string prompt;
    uint32_t mode = 0;
    uint32_t previousMode = 0;
    bool noCommand = true;
};

}  // namespace zel
