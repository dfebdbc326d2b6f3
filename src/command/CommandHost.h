// What the command framework needs of the window it runs in beyond the message sink: the
// console's prompt and input line and the main window's interaction state. The running program hands the manager an
// adapter over its console and main window; tests hand it a recording one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
struct SelectionSet;

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // ---- console -----------------------------------------------------------------------------
    // Two blanks and the prompt in the input line (the idle marker for an empty prompt).
    virtual void setPrompt(const std::string& utf8Prompt) = 0;
    // Puts the remembered prompt back into the input line, dropping what was typed.
    virtual void resetInput() = 0;
    // Inserts the text at the input line's caret.
    virtual void appendPrompt(const std::string& utf8Text) = 0;

    // ---- main window ---------------------------------------------------------------------------
    // The plain state after the last command finished: box rectangle hidden, highlights, snap
    // marker and hover cleared, isolation lock released, interaction flags remembered and set to
    // 0, capture reset, mouse cursor updated.
    virtual void restoreIdleState() = 0;
    // Set while no command runs (selection changes are undoable only then).
    virtual void setNoCommand(bool value) = 0;
    // Point picking: box rectangle hidden, pick highlights cleared, capture marker hidden, the
    // interaction mode 0x80000 (previous mode remembered, hover cleared), mouse cursor updated.
    virtual void enterPointPick() { setInteractionMode(0x80000); }
    // Empties the snapper's capture candidates (when neither 0x100 nor 0x200 is set).
    virtual void clearCaptureList() {}
    // Remembers the current mode as the previous one, clears hover and lock, stores the new mode.
    virtual void setInteractionMode(uint32_t mode) = 0;
    virtual uint32_t interactionMode() const = 0;
    // The snapped world point under the mouse (refreshed every frame).
    virtual VORN::Vector3 cursorPoint() const = 0;
    virtual VORN::Vector3 snapPoint() const { return cursorPoint(); }
    // The main window's selection, or null when there is none.
    virtual SelectionSet* selection() { return nullptr; }
    // Replaces the main window's selection (no undo record, panels not told).
    virtual void setSelection(const SelectionSet& /*selection*/) {}
    // Empties the main window's selection (hover and highlight cleared); notify tells the panels.
    virtual void clearSelection(bool /*notify*/) {}
    // The top group of the main window's isolation stack (the opened group); empty when none.
    virtual std::vector<std::shared_ptr<BaseObject>> openedGroup() const { return {}; }
    // Whether the object is one of the main window's slab-outline or bar-vertex control points.
    virtual bool isOutlineControlPoint(const BaseObject* /*object*/) const { return false; }
    virtual bool isBarControlPoint(const BaseObject* /*object*/) const { return false; }
    // What a click in the view can pick: the texts of the reference drawings, the model objects.
    virtual void setPickTargets(bool /*drawingTexts*/, bool /*modelObjects*/) {}
    // Pins the capture marker at the point.
    virtual void setCapturePoint(const VORN::Vector3& /*point*/) {}
    // The right direction of the active viewport's camera.
    virtual VORN::Vector3 cameraRight() const { return VORN::Vector3(1, 0, 0); }
    // The view and up directions of the active viewport's camera (the plan view by default:
    // looking down, plan +Y up on the screen).
    virtual VORN::Vector3 cameraDirection() const { return VORN::Vector3(0, -1, 0); }
    virtual VORN::Vector3 cameraUp() const { return VORN::Vector3(0, 0, -1); }
    // Where the active viewport's camera stands (10 m back from the cursor along the view by
    // default).
    virtual VORN::Vector3 cameraPosition() const { return cursorPoint() - cameraDirection() * 10.0f; }
    // The graphics system's work phase (1 recognition done, 2 model, 4 scheme, 5 assignment).
    virtual int workPhase() const { return 2; }
    // Dialogs and panels the commands open.
    virtual void showNumberingDialog() {}
    // Small dialogs beside the running command showing its values (millimetres); an edit in one
    // reaches the command through changed. The command line keeps the keyboard until the user
    // clicks into the dialog. hideCommandDialogs hides them and lets go of the calls.
    virtual void showHoleSizeDialog(float /*lengthMm*/, float /*widthMm*/, bool /*round*/,
                                    std::function<void(float, float)> /*changed*/)
    {
    }
    virtual void showStiffenerDialog(bool /*throughLength*/, float /*diameterMm*/,
                                     std::function<void(bool, float)> /*changed*/)
    {
    }
    virtual void hideCommandDialogs() {}
    virtual void showLayerManager() {}
    virtual void showSearchDialog() {}
    virtual void showMergeDialog() {}
    // Hides the automatic wall-split panel (the wall merge command works on the same walls).
    virtual void hideWallSplitPanel() {}
    virtual void assignCableBoxReference() {}
    // The control points of the opened group are rebuilt in the next frame.
    virtual void requestControlPointRebuild() {}
    virtual void requestBarControlPointRebuild() {}
    // The main menu re-reads the display switches.
    virtual void refreshMainMenu() {}
    // The snap settings word of picking (0x400 point capture, 0x800 ortho, 0x800000 ortho held).
    virtual uint32_t snapFlags() const { return 0; }
    virtual void setSnapFlags(uint32_t /*flags*/) {}
    // The brush image as the mouse cursor (format brushes), cursor updated.
    virtual void setBrushCursor(bool /*on*/) {}
    // Asks the main window to redraw its panels after a model change.
    virtual void refreshPanels() {}
    // Whether the world point lies outside at least one of the four side clipping planes of the
    // active viewport's camera (the boundary search leaves edges out whose ends both do).
    virtual bool isOutsideView(const VORN::Vector3& /*point*/) const { return false; }
    // Edge capture: the model edge under the mouse (its two ends as captured) and the direction of
    // the pick ray through the mouse; false when no edge lies within the pick tolerance.
    virtual bool edgeUnderCursor(VORN::Vector3& /*a*/, VORN::Vector3& /*b*/, VORN::Vector3& /*rayDirection*/) const
    {
        return false;
    }

    // ---- add-object placement ------------------------------------------------------------------
    // The camera ray through the mouse pointer; false (ray untouched) when the pointer lies
    // outside the viewport image.
    virtual bool buildPickRay(VORN::Ray& /*ray*/) const { return false; }
    // While tracking is on, the main window intersects the pick ray with its work plane every
    // frame and keeps the point (workPlanePoint).
    virtual void setWorkPlaneTracking(bool /*on*/) {}
    virtual void setWorkPlane(const VORN::Plane& /*plane*/) {}
    virtual VORN::Vector3 workPlanePoint() const { return cursorPoint(); }
    // Whether a Ctrl key is held.
    virtual bool ctrlHeld() const { return false; }
    // While locked the opened group cannot change.
    virtual void setIsolationLock(bool /*on*/) {}
    // The edge of edgeUnderCursor with the type flag of the object it belongs to (0 when it
    // belongs to none); false when there is none.
    virtual bool capturedLine(VORN::Vector3& /*a*/, VORN::Vector3& /*b*/, uint32_t& /*kind*/) const { return false; }

    // ---- bar and stair commands ----------------------------------------------------------------
    // The interaction mode that was in force before the current one (0x4000 right after a box
    // was drawn in the view).
    virtual uint32_t previousInteractionMode() const { return 0; }
    // The six planes of the last box selection drawn in the view; false when there is none.
    virtual bool boxSelectionPlanes(std::array<VORN::Plane, 6>& /*planes*/) const { return false; }
    // Shows the bent-bar dialog.
    virtual void showBendRebarDialog() {}
    // The beam-notch popup ("梁自定义槽口"): shown or hidden; its notch length and depth in metres
    // and its one-side switch, false when there is no popup to read.
    virtual void showBeamNotchPopup(bool /*show*/) {}
    virtual bool beamNotchSettings(float& /*length*/, float& /*depth*/, bool& /*singleSide*/) const { return false; }
    // The stair settings panel shows the selected stair's values again.
    virtual void refreshStairSettingPanel() {}
};

}  // namespace zel
