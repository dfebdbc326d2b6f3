// The shared add-object manager: created by the command manager after the registered commands,
// never registered under a keyword and never on the active stack. It holds what the add-object
// commands share while one of them runs: the preview shape that follows the cursor, its outline,
// the work plane the mouse is read on, the point picked in panel coordinates and the panels that
// received an item. The main window calls its onMouseMove every frame after the top command's.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "command/Command_Base.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class Shape3D;
class UndoBase;

class Command_AddObjectManager : public Command_Base {
public:
    Command_AddObjectManager();
    ~Command_AddObjectManager() override;

    // Makes the preview shape (colour class 6, hidden) and reserves its outline.
    void initialise() override;
    // Drops the preview and the outline.
    void releaseResources() override;
    void onClick() override {}
    void onInput(const std::string& /*text*/) override {}
    void prepareStep() override {}
    // "开始添加" while a slab panel is open; empty (and the refusal printed) otherwise.
    std::string prompt() override;
    // The preview follows the cursor over the open slab panels.
    void onMouseMove() override;

    // True when the open group holds a slab panel; otherwise prints "请先打开至少一块板".
    static bool hasOpenPanel();
    // Whether the click under the mouse lands inside (or on) the panel's outline on the work
    // plane; the point in panel coordinates becomes placementPoint and the panel is touched.
    // A ray that misses the work plane (parallel to it, or the plane behind the camera) misses.
    bool pickPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel);
    // The open group changed: true when it holds a slab panel (the slab tool bar enables its add
    // buttons then); the work plane is handed to the main window; the touched panels are
    // forgotten. False with no open group.
    bool onIsolationChanged();
    // Kept name of onIsolationChanged for the slab tool bar.
    bool preparePanelEdit() { return onIsolationChanged(); }
    // Puts the outline (with its arc values when there is one per point) into the preview.
    void rebuildPreview();

    // The point in the panel's own coordinates.
    static VORN::Vector3 toPanelFrame(const BaseObject& panel, const VORN::Vector3& world);
    // The same point, for the preview's follow of the cursor: the decomposition of a node-less
    // panel's world matrix is kept, by panel, with the matrix it came from, and used again while
    // the panel's matrix is the same to the bit (the same result as toPanelFrame).
    VORN::Vector3 panelFrame(const BaseObject& panel, const VORN::Vector3& world);

    bool active = false;
    // The slab panels on which a click placed an item, by address; the slab tool bar visits them
    // after an undo. Emptied when the open group changes.
    std::map<const BaseObject*, std::shared_ptr<BaseObject>> editedObjects;
    std::shared_ptr<Shape3D> preview;
    // The panel the preview is a child of (not owned).
    std::weak_ptr<BaseObject> previewParent;
    bool follow = false;
    bool outlineDirty = false;
    bool swapWithCtrl = true;
    bool lastCtrl = false;
    std::vector<VORN::Vector3> outline;
    std::vector<float> arcValues;
    VORN::Vector3 centreOffset = VORN::Vector3::ZERO;
    bool offsetKnown = false;
    VORN::Vector3 lastCapturePoint = VORN::Vector3::ZERO;
    VORN::Vector3 placementPoint = VORN::Vector3::ZERO;
    VORN::Plane workPlane;

private:
    struct PanelFrame {
        VORN::Matrix4 matrix;
        VORN::Vector3 position, scale;
        VORN::Quaternion inverse;  // of the orientation
    };
    std::unordered_map<const BaseObject*, PanelFrame> panelFrames_;
};

// The manager of the one command manager (null without one).
Command_AddObjectManager* addObjectManager();

}  // namespace zel
