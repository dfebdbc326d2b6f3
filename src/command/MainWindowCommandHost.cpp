/*
 * Passes what a running command asks for on to the singletons of the program: the main window, its
 * dialogs, the collision manager, the graphics system and the console. Each method looks its
 * singleton up anew and tests it, so a call made before the window exists does nothing or returns
 * a fallback. Mode changes go to the window when there is one and to the fields of this class
 * otherwise; the two are not synchronised, and the getters choose between them in the same way.
 * Edge picking for commands runs through pickEdge, which builds a ray from the pointer position
 * and asks the collision manager for a segment.
 */
#include "command/MainWindowCommandHost.h"

#include "dialogs/GUI_AppointReference.h"

#include "dialogs/GUI_WallSplit.h"

#include <algorithm>

#include <CEGUI/Window.h>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_BendRebar.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_Merge.h"
#include "dialogs/GUI_StairSetting.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "render/CollisionData3.h"
#include "model/Shape3D.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_LayerManager.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_WinBreakPop.h"
#include "ui/ToolBar_Function.h"
#include "vorn/core/Camera.h"

namespace zel {

namespace {

// The window's own console comes first; without one, the log singleton serves if it happens to be
// a GUI_Console. The result can be null, so each caller tests it.
GUI_Console* console()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->console())
            return main->console();
    // dynamic_cast gives null both for a missing log and for a log of another class, so no
    // separate test is needed.
    return dynamic_cast<GUI_Console*>(LogBase::getSingletonPtr());
}

// Compares addresses only and never dereferences object, so a null or foreign pointer can be
// passed in.
bool holds(const std::vector<std::shared_ptr<Shape3D>>& list, const BaseObject* object)
{
    return std::any_of(list.begin(), list.end(), [object](const auto& s) { return s.get() == object; });
}

}  // namespace

void MainWindowCommandHost::setPrompt(const std::string& utf8Prompt)
{
    // Stored before the console is looked up, so the last prompt is kept here with or without a
    // console.
    prompt = utf8Prompt;
    if (GUI_Console* c = console())
        c->setPrompt(utf8Prompt);
}

void MainWindowCommandHost::resetInput()
{
    if (GUI_Console* c = console())
        c->resetInput();
}

// The text goes to the console only: the stored prompt keeps what setPrompt last gave it.
void MainWindowCommandHost::appendPrompt(const std::string& utf8Text)
{
    if (GUI_Console* c = console())
        c->appendPrompt(utf8Text);
}

// Ends a command's hold on the window: rectangle, highlights, isolation lock, busy flag, hover and
// capture are reset and the mode returns to 0. Compare setInteractionMode, which leaves the
// rectangle, the highlights and the capture alone.
void MainWindowCommandHost::restoreIdleState()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Without a window only the two mode fields move: from mode 0x80000 the call leaves
    // previousMode 0x80000 and mode 0. The highlights and the busy flag are not touched on this
    // path.
    if (!main) {
        previousMode = mode;
        mode = 0;
        return;
    }
    if (main->selectionRectangle)
        main->selectionRectangle->setVisible(false);
    // The collision manager is looked up once and may be null; it is used twice, before and after
    // the mode change.
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (collisions)
        collisions->clearHighlights();
    main->isolationLocked = false;
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->busy = false;
    // Must be read before the mode is zeroed below, or previousInteractionMode would report 0
    // instead of the mode just left.
    main->previousMode = main->mode;
    main->clearHover();
    main->mode = 0;
    if (collisions)
        collisions->resetCapture();
    // Comes last, when the mode, hover and lock already have their idle values.
    main->updateMouseCursor();
}

void MainWindowCommandHost::setNoCommand(bool value)
{
    // Kept here as well, so the state is recorded even when there is no window to switch undo
    // recording on.
    noCommand = value;
    // Selection changes become undo records only while no command runs.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->undoRecording = value;
}

// Switches the mode and remembers the one being left. Setting the same mode twice makes the
// previous mode equal to the current one, so the older value is lost after the second call.
void MainWindowCommandHost::setInteractionMode(uint32_t value)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main) {
        previousMode = mode;
        mode = value;
        return;
    }
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->busy = false;
    // Each mode change releases the isolation lock, so a command that wants it must call
    // setIsolationLock(true) after this, not before.
    main->isolationLocked = false;
    main->previousMode = main->mode;
    main->clearHover();
    main->mode = value;
    main->updateMouseCursor();
}

// Removes the selection rectangle and the highlights, then changes mode. The three parts are
// independent: without a window the highlights are still cleared and the mode is kept in this
// object.
void MainWindowCommandHost::enterPointPick()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->selectionRectangle)
            main->selectionRectangle->setVisible(false);
    if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
        collisions->clearHighlights();
    // Goes through setInteractionMode rather than writing the mode, so that the previous mode, the
    // busy flag and the cursor are handled too.
    setInteractionMode(0x80000);
}

void MainWindowCommandHost::clearCaptureList()
{
    // clearCaptureList is a callable held by the graphics system that may be unset, hence the
    // second test before it is invoked.
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        if (graphics->clearCaptureList)
            graphics->clearCaptureList();
}

// With a window, the mode field of this class is ignored, even if it was set earlier while no
// window existed.
uint32_t MainWindowCommandHost::interactionMode() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? main->mode : mode;
}

// The fallback is the origin, which a caller cannot tell from a real hit at (0, 0, 0).
VORN::Vector3 MainWindowCommandHost::cursorPoint() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? main->hitPoint : VORN::Vector3(0, 0, 0);
}

// Points at the window's live selection, so changes through it take effect at once. The window
// keeps ownership, and the result is null without one.
SelectionSet* MainWindowCommandHost::selection()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? &main->selection : nullptr;
}

void MainWindowCommandHost::setSelection(const SelectionSet& value)
{
    // No undo record and no notification: the command's own filtering of the selection.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->selection = value;
}

void MainWindowCommandHost::clearSelection(bool notify)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->clearSelection(nullptr, notify, false);
}

// Gives a copy of the last level on the isolation stack, that is, the group opened most recently.
// The shared pointers keep its objects alive while the caller loops, and changing the returned
// list does not alter the stack.
std::vector<std::shared_ptr<BaseObject>> MainWindowCommandHost::openedGroup() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || main->isolationStack.empty())
        return {};
    return main->isolationStack.back();
}

bool MainWindowCommandHost::isOutlineControlPoint(const BaseObject* object) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main && holds(main->loopMarkers, object);
}

bool MainWindowCommandHost::isBarControlPoint(const BaseObject* object) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main && holds(main->barPointMarkers, object);
}

// Both flags are overwritten by each call, so a caller who wants to change one must pass the
// current value of the other.
void MainWindowCommandHost::setPickTargets(bool drawingTexts, bool modelObjects)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->overlayItemsPickable = drawingTexts;
        main->objectsPickable = modelObjects;
    }
}

void MainWindowCommandHost::setCapturePoint(const VORN::Vector3& point)
{
    if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
        collisions->setCapturePoint(point);
}

// Without a window, package or camera the answer is the X axis; the direction, up and position
// queries fall back to the base class instead.
VORN::Vector3 MainWindowCommandHost::cameraRight() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (package && package->camera)
        return package->camera->getDerivedRight();
    return VORN::Vector3(1, 0, 0);
}

void MainWindowCommandHost::setBrushCursor(bool on)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->formatBrush = on;
        main->updateMouseCursor();
    }
}

VORN::Vector3 MainWindowCommandHost::cameraDirection() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (package && package->camera)
        return package->camera->getDerivedDirection();
    // The qualified name calls the base version directly; an unqualified call would dispatch back
    // to this override and recurse without end.
    return CommandHost::cameraDirection();
}

VORN::Vector3 MainWindowCommandHost::cameraUp() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (package && package->camera)
        return package->camera->getDerivedUp();
    return CommandHost::cameraUp();
}

VORN::Vector3 MainWindowCommandHost::cameraPosition() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (package && package->camera)
        return package->camera->getDerivedPosition();
    return CommandHost::cameraPosition();
}

// Tests the point against the four side planes only, so one beyond the far plane but between the
// sides still counts as in view.
bool MainWindowCommandHost::isOutsideView(const VORN::Vector3& point) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    // With no camera nothing can be ruled out, so the point counts as in view.
    if (!package || !package->camera)
        return false;
    // The side planes: left, right, top, bottom (after near and far); normals point inside.
    const VORN::Plane* planes = package->camera->getFrustumPlanes();
    // One negative distance is enough: a point 0.1 behind the left plane (index 2) returns true at
    // once, while a point exactly on a plane, at distance 0, is still inside.
    for (int side = 2; side < 6; ++side)
        if (planes[side].getDistance(point) < 0)
            return true;
    return false;
}

// The same pick as capturedLine, but it hands back the ray direction and drops the type flag.
bool MainWindowCommandHost::edgeUnderCursor(VORN::Vector3& a, VORN::Vector3& b, VORN::Vector3& rayDirection) const
{
    uint32_t kind = 0;
    return pickEdge(a, b, rayDirection, kind);
}

int MainWindowCommandHost::workPhase() const
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return graphics ? graphics->workPhase : 0;
}

uint32_t MainWindowCommandHost::snapFlags() const
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return graphics ? graphics->captureMask : 0;
}

// Replaces the whole mask. To change one flag, read snapFlags, combine the bits and write the
// result back.
void MainWindowCommandHost::setSnapFlags(uint32_t flags)
{
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->captureMask = flags;
}

void MainWindowCommandHost::showMergeDialog()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->merge)
            main->merge->setVisible(true);
}

void MainWindowCommandHost::assignCableBoxReference()
{
    // Both the window and the dialog may be missing; the request is then dropped without a
    // message, as in the other dialog calls here.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->appointReference)
            main->appointReference->startImport(true);
}

void MainWindowCommandHost::hideWallSplitPanel()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->wallSplit)
            main->wallSplit->setVisible(false);
}

void MainWindowCommandHost::showNumberingDialog()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->createNameID)
            main->createNameID->setVisible(true);
}

// The callback is moved into the dialog only when there is one; otherwise it is destroyed with the
// parameter and never runs, so a command cannot rely on being called back.
void MainWindowCommandHost::showHoleSizeDialog(float lengthMm, float widthMm, bool round,
                                               std::function<void(float, float)> changed)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->holeProperty)
            main->holeProperty->showBesideCommand(lengthMm, widthMm, round, std::move(changed));
}

void MainWindowCommandHost::showStiffenerDialog(bool throughLength, float diameterMm,
                                                std::function<void(bool, float)> changed)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->stiffenerEdit)
            main->stiffenerEdit->showBesideCommand(throughLength, diameterMm, std::move(changed));
}

// Hides both dialogs whichever one the command opened, so commands need not track that themselves.
void MainWindowCommandHost::hideCommandDialogs()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        if (main->holeProperty)
            main->holeProperty->hideFromCommand();
        if (main->stiffenerEdit)
            main->stiffenerEdit->hideFromCommand();
    }
}

void MainWindowCommandHost::showLayerManager()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->layerManager)
            main->layerManager->setVisible(true);
}

void MainWindowCommandHost::showSearchDialog()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->showSearchPanel();
}

void MainWindowCommandHost::requestControlPointRebuild()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->rebuildLoopMarkers();
}

void MainWindowCommandHost::requestBarControlPointRebuild()
{
    // The main window rebuilds the bar-vertex control points together with the outline ones.
    requestControlPointRebuild();
}

void MainWindowCommandHost::refreshMainMenu()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->mainMenu)
            main->mainMenu->refresh();
}

// ---- add-object placement ------------------------------------------------------------------------

bool MainWindowCommandHost::buildPickRay(VORN::Ray& ray) const
{
    // False means that no usable ray was built, so the caller must test the result before reading
    // ray.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main && main->buildPickRay(main->pointerX, main->pointerY, ray);
}

void MainWindowCommandHost::setWorkPlaneTracking(bool on)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->placing = on;
}

void MainWindowCommandHost::setWorkPlane(const VORN::Plane& plane)
{
    // The window keeps the plane as separate normal and distance, so the two must be written
    // together to describe one plane.
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->placementPlaneNormal = plane.normal;
        main->placementPlaneDistance = plane.d;
    }
}

// The window's placement point is separate from its hit point. Without a window this goes through
// cursorPoint, which then gives the origin.
VORN::Vector3 MainWindowCommandHost::workPlanePoint() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? main->placementPoint : cursorPoint();
}

bool MainWindowCommandHost::ctrlHeld() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main && main->ctrlHeld;
}

void MainWindowCommandHost::setIsolationLock(bool on)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->isolationLocked = on;
}

// The same pick as edgeUnderCursor, but it keeps the type flag and drops the ray direction. A true
// result can still carry kind 0; see pickEdge.
bool MainWindowCommandHost::capturedLine(VORN::Vector3& a, VORN::Vector3& b, uint32_t& kind) const
{
    VORN::Vector3 direction;
    return pickEdge(a, b, direction, kind);
}

// Shared by edgeUnderCursor and capturedLine. On a false result rayDirection and kind are not
// written, so callers must not read them then.
bool MainWindowCommandHost::pickEdge(VORN::Vector3& a, VORN::Vector3& b, VORN::Vector3& rayDirection,
                                     uint32_t& kind) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    VORN::Ray ray;
    // The order matters: main and collisions are tested before the ray is built through main, and
    // the pick below needs that ray.
    if (!main || !collisions || !main->buildPickRay(main->pointerX, main->pointerY, ray))
        return false;
    std::shared_ptr<CollisionData3> mesh;
    if (!collisions->pickSegment(ray, a, b, mesh, main->pickTolerance()))
        return false;
    rayDirection = ray.getDirection();
    // Stays 0 when the segment belongs to no mesh or when the mesh's owner no longer exists. The
    // owner is held weakly, so it is locked for as long as its flag is read.
    kind = 0;
    if (mesh)
        if (auto owner = mesh->owner.lock())
            kind = owner->getTypeFlag();
    return true;
}

uint32_t MainWindowCommandHost::previousInteractionMode() const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? main->previousMode : previousMode;
}

// Copies the window's six box planes into the caller's array; on false the array is left as it
// was.
bool MainWindowCommandHost::boxSelectionPlanes(std::array<VORN::Plane, 6>& planes) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return false;
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = main->boxFrustum[i];
    return true;
}

void MainWindowCommandHost::showBendRebarDialog()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->bendRebar)
            main->bendRebar->setVisible(true);
}

// One entry for both directions: the same call opens the popup with true and closes it with false.
void MainWindowCommandHost::showBeamNotchPopup(bool show)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->winBreakPop)
            main->winBreakPop->setVisible(show);
}

// Reads the values from the popup whether or not it is visible. On false the three outputs keep
// what the caller put in them, so defaults can be set beforehand.
bool MainWindowCommandHost::beamNotchSettings(float& length, float& depth, bool& singleSide) const
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !main->winBreakPop)
        return false;
    length = main->winBreakPop->notchLength();
    depth = main->winBreakPop->notchHeight();
    singleSide = main->winBreakPop->singleSide();
    return true;
}

void MainWindowCommandHost::refreshStairSettingPanel()
{
    // built() is used so that a refresh does not have to create the panel: null means there is
    // nothing on screen to update.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (GUI_StairSetting* panel = main->stairSetting.built())  // unbuilt, it is hidden
            panel->refresh();
}

}  // namespace zel
