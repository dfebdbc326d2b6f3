// The main window's input: keyboard and pointer events of the window system, the events of the
// viewport image windows and of the root window, and the interaction mode word they switch. The
// handlers only record positions, modifiers and the mode and call the selection operations; the
// frame update does the per-frame work. Application thread only.
#include "ui/GUI_Main.h"

#include "dialogs/GUI_LayoutManager.h"

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "layout/DimItem.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "model/ControlPoint2D.h"
#include "model/UndoRecords.h"
#include "recognition/SearchResult.h"
#include "render/GUIElement.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_PopupMenu.h"
#include "vorn/cegui/InputAggregator.h"
#include "vorn/cegui/SemanticEvent.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Scan codes of the window system.
constexpr int kKeyEscape = 41, kKeyF3 = 60, kKeyF8 = 65;
constexpr int kKeyLCtrl = 224, kKeyLShift = 225, kKeyLAlt = 226, kKeyRCtrl = 228, kKeyRShift = 229, kKeyRAlt = 230;

// Only dimension labels and nothing else: the pick of a dimension to drag or type into.
bool holdsDimensionLabelsOnly(const SelectionSet& set)
{
    return !set.labels.empty() && set.objects.empty() && set.rebarParts.empty() && set.trussParts.empty() &&
           set.outlineLines.empty() && std::all_of(set.labels.begin(), set.labels.end(), [](const auto& batch) {
               if (!batch)
                   return false;
               const auto elements = batch->snapshot();
               return !elements.empty() && std::all_of(elements.begin(), elements.end(), [](const auto& e) {
                   return dynamic_cast<const DimItem*>(e->valueSource) != nullptr;
               });
           });
}

// The line-editing values the command line takes from the root window and the viewports.
bool isLineEditingValue(int value)
{
    return (value >= 9 && value <= 23) || (value >= 26 && value <= 28) || value == 37 || value == 38;
}

CommandManager* commands() { return CommandManager::getSingletonPtr(); }

void setSlabSplitMode(bool on)
{
    if (CommandManager* cm = commands())
        cm->busy = on;
}

// The console's command line ("input_text"), or null while the console has no windows.
CEGUI::Editbox* findInputLine(const GUI_Console* console)
{
    CEGUI::Window* line = console ? console->inputLine() : nullptr;
    return line ? dynamic_cast<CEGUI::Editbox*>(line) : nullptr;
}

// Registered panels are offered a pick until one takes it.
template <class Call>
bool offerToPanels(const std::vector<GUI_Base*>& panels, Call call)
{
    for (GUI_Base* panel : panels)
        if (panel && call(*panel))
            return true;
    return false;
}

int workPhase()
{
    const GraphicsSystem* gs = GraphicsSystem::getSingletonPtr();
    return gs ? gs->workPhase : 0;
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------------

std::array<float, 4> GUI_Main::currentViewExtents() const
{
    const RenderPackage* package = currentPackage();
    if (!package || !package->camera)
        return viewExtents;
    const VORN::Plane* planes = package->camera->getFrustumPlanes();
    return {-planes[VORN::FRUSTUM_PLANE_LEFT].d, -planes[VORN::FRUSTUM_PLANE_TOP].d,
            planes[VORN::FRUSTUM_PLANE_RIGHT].d, planes[VORN::FRUSTUM_PLANE_BOTTOM].d};
}

bool GUI_Main::viewportDetailMeshes() const
{
    // The render packages carry no detail-mesh switch: picking uses the plain meshes.
    return false;
}

int GUI_Main::viewportOfWindow(const CEGUI::Window* window) const
{
    for (size_t i = 0; i < viewports.size(); ++i)
        if (window && viewports[i].imageWindow == window)
            return int(i);
    return -1;
}

void GUI_Main::clearTransientMarks()
{
    if (selectionRectangle)
        selectionRectangle->hide();
    if (CollisionManager3* cm = CollisionManager3::getSingletonPtr()) {
        cm->clearHighlights();
        if (cm->captureMarker)
            cm->captureMarker->flags &= ~ControlPointItem::kVisible;
    }
}

void GUI_Main::dropToModeZero()
{
    clearTransientMarks();
    isolationLocked = false;
    setSlabSplitMode(false);
    previousMode = mode;
    clearHover();
    mode = 0;
    if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
        cm->resetCapture();
    updateMouseCursor();
}

void GUI_Main::enterRectangleMode(uint32_t target)
{
    clearTransientMarks();
    isolationLocked = false;
    setSlabSplitMode(false);
    previousMode = mode;
    clearHover();
    mode = target;
    if (selectionRectangle && !viewports.empty() && viewports[currentViewport].imageWindow) {
        if (CEGUI::Window* parent = selectionRectangle->getParent())
            parent->removeChild(selectionRectangle);
        viewports[currentViewport].imageWindow->addChild(selectionRectangle);
        selectionRectangle->show();
    }
    updateSelectionBox();
    if (layerSetting)
        layerSetting->updateCreateModelButton();
    if (!(target & kModePointInput))
        if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
            cm->resetCapture();
    updateMouseCursor();
}

void GUI_Main::placeOrbitCentre()
{
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    RenderPackage* package = currentPackage();
    if (!cm || !package || !package->camera)
        return;
    std::vector<CollisionHit> hits;
    cm->pickObjects(hits, pickRay, false, pickTolerance(), false);
    if (hits.size() > 100)
        hits.resize(100);
    if (hits.empty() || hits.front().items.empty())
        return;
    const VORN::Ray centre = package->camera->getCameraToViewportRay(0.5f, 0.5f);
    package->focusPoint = centre.getPoint(hits.front().items.front().distance);
}

// ---- the mode word -----------------------------------------------------------------------------------

void GUI_Main::setInteractionMode(uint32_t newMode)
{
    clearTransientMarks();
    if (!(newMode & 0x6001f7)) {
        isolationLocked = false;
        setSlabSplitMode(false);
        previousMode = mode;
    }
    if (newMode != kModePan && newMode != kModeZoom && newMode != kModeOrbit && newMode != kModeEndDrag)
        clearHover();
    switch (newMode) {
    case kModePan:
    case kModeZoom:
    case kModeOrbit:
        if (newMode == kModeOrbit)
            placeOrbitCentre();
        mode = (mode & ~kModeDragBits) | newMode;
        break;
    case 0x10:
    case 0x20:
    case 0x40: {
        // A tool armed during a drag: the running drag becomes the armed tool and the request
        // becomes the temporary drag.
        const uint32_t rest = mode & ~kModeArmedBits;
        if (mode & kModeDragBits)
            mode = (rest << 4) | (newMode >> 4);
        else
            mode = rest | newMode;
        break;
    }
    case kModeEndDrag:
        mode &= ~kModeDragBits;
        break;
    case kModeBoxPressed:
    case kModeBoxRunning:
    case kModePanelRect2:
    case kModePanelRect3:
        mode = newMode;
        if (selectionRectangle && !viewports.empty() && viewports[currentViewport].imageWindow) {
            if (CEGUI::Window* parent = selectionRectangle->getParent())
                parent->removeChild(selectionRectangle);
            viewports[currentViewport].imageWindow->addChild(selectionRectangle);
            selectionRectangle->show();
        }
        updateSelectionBox();
        if (layerSetting)
            layerSetting->updateCreateModelButton();
        break;
    case kModeSlabSplit:
        isolationLocked = true;
        setSlabSplitMode(true);
        mode = kModeSlabSplit;
        break;
    default:
        mode = newMode;
        break;
    }
    if (!(mode & kModePointInput))
        if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
            cm->resetCapture();
    updateMouseCursor();
}

void GUI_Main::leaveMode()
{
    if (mode == kModeSticky)
        return;
    if (GUI_PopupMenu* menu = GUI_PopupMenu::instance())
        menu->hide();
    dropToModeZero();
    clearHighlightedObjects();
    // Dimension labels were picked without an undo step (commitCandidates): letting go of them
    // is none either, or undo would first bring back a pick instead of the last edit.
    clearSelection(nullptr, false, !holdsDimensionLabelsOnly(selection));
    for (GUI_Base* panel : registeredPanels)
        if (panel)
            panel->leaveMode();
}

// ---- keyboard --------------------------------------------------------------------------------------

bool GUI_Main::keyPressed(const SDL_KeyboardEvent& event)
{
    bool* flag = nullptr;
    switch (int(event.keysym.scancode)) {
    case kKeyLCtrl:
    case kKeyRCtrl: flag = &ctrlHeld; break;
    case kKeyLShift:
    case kKeyRShift: flag = &shiftHeld; break;
    case kKeyLAlt:
    case kKeyRAlt: flag = &altHeld; break;
    default: break;
    }
    if (flag && !*flag) {
        *flag = true;
        updateMouseCursor();
    }
    return true;
}

bool GUI_Main::keyReleased(const SDL_KeyboardEvent& event)
{
    switch (int(event.keysym.scancode)) {
    case kKeyEscape: {
        CommandManager* cm = commands();
        if (dimensionDrag.holding()) {
            // Escape while a dimension is dragged leaves it as it was.
            dimensionDrag.cancel();
        } else if (cm && cm->hasActiveCommand()) {
            cm->cancelAll();
        } else if (mode == 0 && isSelectionEmpty(selection) && !(subWallSettingManager && subWallSettingManager->isVisible())) {
            if (!isolationStack.empty())
                popIsolation(nullptr, true);
        } else {
            leaveMode();
        }
        break;
    }
    case kKeyF3:
    case kKeyF8:
        captureMask ^= int(event.keysym.scancode) == kKeyF3 ? 0x400u : 0x800u;
        if (!(captureMask & 0x300))
            if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
                clearCaptureList(cm->captureHistory);
        break;
    case kKeyLCtrl:
    case kKeyRCtrl:
        ctrlHeld = false;
        updateMouseCursor();
        break;
    case kKeyLShift:
    case kKeyRShift:
        shiftHeld = false;
        updateMouseCursor();
        if (cyclePickingActive) {
            addHoverToCandidates();
            commitCandidates();
            boxInProgress = false;
            cyclePickingActive = false;
        }
        break;
    case kKeyLAlt:
    case kKeyRAlt:
        altHeld = false;
        updateMouseCursor();
        break;
    default: break;
    }
    for (GUI_Base* panel : registeredPanels)
        if (panel)
            panel->keyReleased(event);
    return true;
}

void GUI_Main::windowFocusLost()
{
    // Keys held when the focus went elsewhere send no release here: forget them, end what they
    // drove, and let go of the pointer.
    const bool cycling = cyclePickingActive;
    ctrlHeld = altHeld = shiftHeld = false;
    leftButtonHeld = false;
    cyclePickingActive = false;
    dimensionDrag.cancel();
    // A sheet frame held in a layout editor gets no release either.
    if (layoutManager)
        layoutManager->cancelDrags();
    if (cycling) {
        boxInProgress = false;
        clearHighlightedObjects();
    }
    if (mode & kModeDragBits) {
        clearTransientMarks();
        mode &= ~kModeDragBits;
    }
    if (selectionRectangle && (mode & (kModeBoxPressed | kModeBoxRunning))) {
        clearHighlightedObjects();
        dropToModeZero();
    }
    if (CEGUI::Window* root = rootWindow())
        if (CEGUI::Window* capture = root->getGUIContext().getInputCaptureWindow())
            capture->releaseInput();
    updateMouseCursor();
}

// ---- window-system pointer ----------------------------------------------------------------------------

void GUI_Main::mouseMoved(const SDL_Event& event)
{
    pointerX = event.motion.x;
    pointerY = event.motion.y;
}

bool GUI_Main::pointerLeftWindow(const SDL_Event&)
{
    pointerInWindow = false;
    updateMouseCursor();
    return false;
}

bool GUI_Main::pointerEnteredWindow(const SDL_Event&)
{
    pointerInWindow = true;
    updateMouseCursor();
    return false;
}

void GUI_Main::commitCandidates()
{
    SelectionSet copy = boxCandidates;
    clearHighlightedObjects();
    // A click that picks only dimension labels picks them to be dragged or typed into, and the
    // edit ends that pick again (releaseFinishedLabelEdit): it is no step of its own for undo,
    // which would otherwise take back the picks between two typed edits one by one.
    selectCandidates(copy, false, nullptr, true, !holdsDimensionLabelsOnly(copy));
}

void GUI_Main::mouseReleased(const SDL_Event& event)
{
    switch (event.button.button) {
    case SDL_BUTTON_LEFT: {
        leftButtonHeld = false;
        if (dimensionDrag.release()) {
            clearTransientMarks();
            updateMouseCursor();
            return;
        }
        if (mode == kModePanelRect3) {
            std::array<VORN::Plane, 6> volume;
            std::copy(std::begin(boxFrustum), std::end(boxFrustum), volume.begin());
            offerToPanels(registeredPanels, [&](GUI_Base& p) { return p.pickRay(volume); });
            dropToModeZero();
            return;
        }
        if (mode == kModeSlabSplit) {
            placeSlabSplitPoint();
            return;
        }
        if (mode == kModeBoxRunning) {
            dropToModeZero();
        } else if (!(mode & (kModeBoxPressed | kModePanelRect2))) {
            clearTransientMarks();
            mode &= ~kModeDragBits;
            if (!(mode & kModePointInput))
                if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
                    cm->resetCapture();
            updateMouseCursor();
        }
        commitCandidates();
        if (pointerOverFirstViewport) {
            if (CommandManager* cm = commands())
                cm->onClick();
            placeWallSplitPoint();
        }
        break;
    }
    case SDL_BUTTON_MIDDLE:
        // Motions that came in since the last frame still belong to the drag: on a busy machine
        // the last of them and the release arrive before the next frame, which no longer drags.
        // The release's own position ends the travel, so motions lost on the way (a cursor change
        // drops queued ones) cost nothing. The pointer stays "moved" for that frame, which then
        // hovers at the new place.
        pointerX = event.button.x;
        pointerY = event.button.y;
        if (pointerX != previousPointerX || pointerY != previousPointerY) {
            if (mode & kModePan)
                panView(previousPointerX, previousPointerY, pointerX, pointerY);
            else if (mode & kModeZoom)
                applyZoom(float(previousPointerY - pointerY) * 0.2f, anchorX, anchorY);
            else if (mode & kModeOrbit)
                orbitView(previousPointerX, previousPointerY, pointerX, pointerY);
        }
        if (selectionRectangle)
            selectionRectangle->hide();
        clearHover();
        // The middle release ends the drag. Handed to the mode switch as a plain mode word, an
        // armed tool's word would turn the running drag into the armed tool and keep dragging:
        // end it as a temporary drag instead.
        setInteractionMode((mode & kModeArmedBits) ? kModeEndDrag : (mode & ~kModeDragBits));
        break;
    default: break;
    }
}

// ---- viewport image windows -----------------------------------------------------------------------------

bool GUI_Main::onViewportScroll(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (e.wheelChange == 0)
        return true;
    const int index = viewportOfWindow(e.window);
    if (index < 0)
        return true;
    setCurrentViewport(size_t(index));
    zoomAmount += e.wheelChange * 2.0f;
    pointerX = int(e.position.d_x);
    pointerY = int(e.position.d_y);
    return true;
}

bool GUI_Main::onViewportPress(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    const int index = viewportOfWindow(e.window);
    if (index < 0)
        return false;
    viewports[size_t(index)].imageWindow->activate();
    setCurrentViewport(size_t(index));
    // The press picks from the scene as it stands now, whatever the worker that rebuilds the
    // view's line tree has done with the last changes.
    const bool renewed = bringPickTreeUpToDate();
    const VORN::CursorSource source = VORN::cursorSourceOf(e.button);
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    if (source == VORN::CursorSource::Middle) {
        pointerX = previousPointerX = int(e.position.d_x);
        pointerY = previousPointerY = int(e.position.d_y);
        viewExtents = previousViewExtents = currentViewExtents();
        clearTransientMarks();
        if (ctrlHeld) {
            mode = (mode & ~kModeDragBits) | kModeOrbit;
            buildPickRay(pointerX, pointerY, pickRay);
            placeOrbitCentre();
        } else {
            mode = (mode & ~kModeDragBits) | (shiftHeld ? kModeZoom : kModePan);
        }
        if (cm && !(mode & kModePointInput))
            cm->resetCapture();
        updateMouseCursor();
    } else if (source == VORN::CursorSource::Left) {
        if (mode == kModeBoxRunning || mode == kModePanelRect2 || mode == kModePanelRect3)
            return true;
        // A press where no frame has seen the pointer yet (the move and the press came within
        // one frame, as on a busy machine): the point a command takes on the release is the
        // press's own, not the one of the last frame's position.
        const int pressX = int(e.position.d_x), pressY = int(e.position.d_y);
        if (mode == kModePointInput && (renewed || pressX != previousPointerX || pressY != previousPointerY)) {
            VORN::Ray ray = pickRay;
            if (buildPickRay(pressX, pressY, ray)) {
                pickRay = ray;
                capturePointAt(ray);
            }
        }
        // A press the hover was not looked for at (the move came within the press's frame, or
        // nothing could be picked when it was looked for, as while a project was still being
        // made ready): it is looked for here, so that one click selects what lies under it.
        if (hoverFollowsPointer() && (renewed || !hasHover() || pressX != hoverPixelX || pressY != hoverPixelY)) {
            VORN::Ray ray = pickRay;
            if (buildPickRay(pressX, pressY, ray)) {
                pickRay = ray;
                hoverAt(ray, pressX, pressY);
            }
        }
        // The surface point the frame found came from the tree as it was.
        if (renewed && (mode & kModeSurfacePick)) {
            VORN::Ray ray = pickRay;
            if (buildPickRay(pressX, pressY, ray))
                surfacePointAt(ray);
        }
        pointerX = previousPointerX = anchorX = int(e.position.d_x);
        pointerY = previousPointerY = anchorY = int(e.position.d_y);
        viewExtents = previousViewExtents = boxStartExtents = currentViewExtents();
        if (!selection.hoveredObject && selection.focusedElement && selection.focusedElement->enabled) {
            VORN::Ray ray = pickRay;
            if (buildPickRay(pointerX, pointerY, ray))
                selection.focusedElement->onPointerPressed(ray);
        } else if (mode == 0) {
            // A press on a dimension's label may start dragging the dimension.
            VORN::Ray ray = pickRay;
            if (buildPickRay(pointerX, pointerY, ray)) {
                const std::shared_ptr<GUIElement> label = dimensionLabelAt(ray);
                dimensionDrag.press(label.get(), ray, pointerX, pointerY);
                // A press on a dimension that takes no edit says which ones do.
                if (!label)
                    if (const std::string hint = fixedDimensionHintAt(ray); !hint.empty())
                        consolePrint(hint, kConsoleHint, kConsoleBlack);
            }
        }
        if (mode != kModeSlabSplit)
            startViewDrag();
        leftButtonHeld = true;
    }
    return true;
}

bool GUI_Main::onViewportPointerMove(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (viewports.empty() || e.window != viewports[currentViewport].imageWindow || !leftButtonHeld)
        return false;
    if (dimensionDrag.holding()) {
        VORN::Ray ray = pickRay;
        const int x = int(e.position.d_x), y = int(e.position.d_y);
        if (buildPickRay(x, y, ray))
            dimensionDrag.move(ray, x, y);
        return true;
    }
    if (mode & ~kModeSlabSplit)
        return false;
    const int x = int(e.position.d_x), y = int(e.position.d_y);
    // Five pixels in either direction make a drag.
    if (std::abs(x - anchorX) < 5 && std::abs(y - anchorY) < 5)
        return false;
    if (selection.focusedElement) {
        VORN::Ray ray = pickRay;
        if (buildPickRay(x, y, ray))
            selection.focusedElement->onPointerDragged(ray);
        return true;
    }
    if (mode == kModeSlabSplit)
        return false;
    leftButtonHeld = false;
    enterRectangleMode(kModeBoxPressed);
    return true;
}

void GUI_Main::cyclePickStep()
{
    const int rows = int(hitCount());
    cycleIndex = cycleIndex + 1;
    if (cycleIndex >= rows)
        cycleIndex = 0;
    consolePrint("开始循环挑选，当前选择： " + std::to_string(cycleIndex + 1) + " / " + std::to_string(rows) +
                     "  ，松开Shift完成选择",
                 kConsoleHint, kConsoleBlack);
    cyclePickingActive = true;
    makeHoverRecord(size_t(cycleIndex));
}

bool GUI_Main::onViewportClick(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    const VORN::CursorSource source = VORN::cursorSourceOf(e.button);
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    if (viewportOfWindow(e.window) >= 0)
        bringPickTreeUpToDate();
    if (source == VORN::CursorSource::Right) {
        if (CommandManager* commandsNow = commands(); commandsNow && commandsNow->cancelAll() > 0)
            return true;
        // A right click leaves the seam placing of a slab region like Escape.
        if (mode == kModeSlabSplit && viewportOfWindow(e.window) >= 0) {
            leaveMode();
            return true;
        }
        if (workPhase() == 2) {
            VORN::Ray ray = pickRay;
            bool opened = false;
            if (buildPickRay(pointerX, pointerY, ray) &&
                queryHover(ray, pickTolerance(), viewportDetailMeshes()) && selection.hoveredObject &&
                !selection.hoveredObject->isRemoved()) {
                showObjectMenu(selection.hoveredObject);
                opened = true;
            }
            if (opened)
                return true;
            if (CommandManager* commandsNow = commands())
                commandsNow->onClick();
        }
        if (viewportOfWindow(e.window) >= 0)
            leaveMode();
        return true;
    }
    if (source != VORN::CursorSource::Left)
        return false;
    // The release that ends a dimension drag selects nothing.
    if (dimensionDrag.dragging())
        return true;
    // A dialog's own view (the custom bar sample) handles its clicks itself.
    if (e.window && e.window->isUserStringDefined(kDialogViewMark))
        return false;
    if (selection.focusedElement && selection.focusedElement->enabled)
        return true;
    switch (mode) {
    case kModePanelRect1:
        enterRectangleMode(kModePanelRect2);
        return true;
    case kModePanelRect2:
        enterRectangleMode(kModePanelRect3);
        return true;
    case kModePointInput:
        if (cm) {
            if (cm->currentCapture.active) {
                if (!cm->basePoint)
                    cm->basePoint = std::make_unique<CollisionManager3::CaptureRecord>();
                *cm->basePoint = cm->currentCapture;
            } else {
                cm->basePoint.reset();
            }
            cm->updateCaptureMarkers();
        }
        offerToPanels(registeredPanels, [&](GUI_Base& p) { return p.pickPoint(hitPoint); });
        if (layerSetting)
            layerSetting->updateCreateModelButton();
        return true;
    case kModeSurfacePick: {
        // The segment under the pointer goes first to the panels that pick lines; the surface
        // point follows when none of them took it.
        VORN::Vector3 a, b;
        std::shared_ptr<CollisionData3> segmentMesh;
        VORN::Ray ray = pickRay;
        if (cm && buildPickRay(pointerX, pointerY, ray) && cm->pickSegment(ray, a, b, segmentMesh, pickTolerance())) {
            uint32_t ownerType = 0;
            if (segmentMesh)
                if (auto owner = segmentMesh->owner.lock())
                    ownerType = owner->getTypeFlag();
            if (offerToPanels(registeredPanels, [&](GUI_Base& p) { return p.pickSegment(a, b, ownerType); }))
                return true;
            // Nobody picks lines now: the surface pick goes on without the segment's highlight.
            cm->showPickedSegment(false, a, b);
        }
        offerToPanels(registeredPanels,
                      [&](GUI_Base& p) { return p.pickSurfacePoint(hitPoint, pickedNormal, float(pickedTypeFlag)); });
        return true;
    }
    case kModeCapturedPick:
        offerToPanels(registeredPanels, [&](GUI_Base& p) { return p.pickCapturedPoint(hitPoint); });
        return true;
    default: break;
    }
    if (hasHover() && !(mode & 0x6007)) {
        if (shiftHeld)
            cyclePickStep();
        else
            addHoverToCandidates();
    } else if (!hasHover() && leftButtonHeld && !selection.hoveredElement && mode == 0) {
        enterRectangleMode(kModeBoxPressed);
    }
    return true;
}

bool GUI_Main::onViewportSemantic(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const VORN::SemanticEventArgs&>(args);
    const int value = e.d_semanticValue;
    if (value == int(VORN::SemanticValue::SelectWord) && e.d_payload == VORN::CursorSource::Left) {
        leftButtonHeld = false;
        if (AppWindow* window = AppWindow::getSingletonPtr())
            window->resyncMouse();
        if (selection.focusedElement) {
            selection.focusedElement->setEditing(false, false);
            selection.focusedElement = nullptr;
        }
        selection.hoveredElement = nullptr;
        VORN::Ray ray = pickRay;
        const bool inside = buildPickRay(pointerX, pointerY, ray);
        if (inside) {
            bringPickTreeUpToDate();
            queryHover(ray, 0.0f, false);
        }
        if (!selection.hoveredElement) {
            // A double click on a dimension that takes no edit keeps what is opened: its press
            // already said which dimensions do.
            if (!inside || fixedDimensionHintAt(ray).empty())
                isolateSelection(nullptr, true);
        } else if (inside) {
            selection.focusedElement = selection.hoveredElement;
            selection.focusedElement->onPointerPressed(ray);
        }
        if (mode & (kModeBoxPressed | kModePanelRect2))
            dropToModeZero();
        return true;
    }
    if (value == int(VORN::SemanticValue::SelectWord) && e.d_payload == VORN::CursorSource::Middle) {
        zoomExtents();
        return true;
    }
    if (value == int(VORN::SemanticValue::SelectAll) && e.d_payload == VORN::CursorSource::Left)
        return true;
    if (isLineEditingValue(value))
        return onRootSemantic(args);
    return false;
}

bool GUI_Main::onViewportEntered(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (!viewports.empty() && e.window == viewports[0].imageWindow)
        pointerOverFirstViewport = true;
    return false;
}

bool GUI_Main::onViewportLeft(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (!viewports.empty() && e.window == viewports[0].imageWindow)
        pointerOverFirstViewport = false;
    return false;
}

bool GUI_Main::onAreaHover(const CEGUI::EventArgs&)
{
    updateMouseCursor();
    return false;
}

// ---- typing anywhere edits the command line ----------------------------------------------------------------

bool GUI_Main::onCharacterKey(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::KeyEventArgs&>(args);
    CEGUI::Editbox* line = findInputLine(console_);
    if (!line) {
        if (console_)
            console_->commandLineChar(char32_t(e.codepoint));
        return true;
    }
    // A key that came back from the edit box itself (it did not take it) stops here.
    if (deliveringCharacters_)
        return true;
    // The edit box takes keys only while it is active: activate it now and give it the key once
    // this event has returned, never from inside it.
    if (!line->isActive())
        line->activate();
    const bool first = queuedCharacters_.empty();
    queuedCharacters_.push_back(char32_t(e.codepoint));
    if (first) {
        // Through the program-wide pointer: the window may be gone when the call runs.
        auto deliver = [] {
            if (GUI_Main* main = GUI_Main::getSingletonPtr())
                main->deliverQueuedCharacters();
        };
        if (AppWindow* app = AppWindow::getSingletonPtr())
            app->afterCharacter = deliver;
        else if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
            gs->queueDeferred(GraphicsSystem::kDeferredA, deliver);
    }
    return true;
}

void GUI_Main::deliverQueuedCharacters()
{
    if (deliveringCharacters_ || queuedCharacters_.empty())
        return;
    std::vector<char32_t> pending;
    pending.swap(queuedCharacters_);
    CEGUI::Editbox* line = findInputLine(console_);
    if (!line)
        return;
    deliveringCharacters_ = true;
    if (!line->isActive())
        line->activate();
    CEGUI::GUIContext& context = line->getGUIContext();
    for (char32_t cp : pending)
        context.injectChar(CEGUI::utf32(cp));
    deliveringCharacters_ = false;
}

bool GUI_Main::onRootSemantic(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const VORN::SemanticEventArgs&>(args);
    const int value = e.d_semanticValue;
    if (!isLineEditingValue(value))
        return false;
    CEGUI::Editbox* line = findInputLine(console_);
    if (!line) {
        if (console_)
            console_->commandLineSemantic(value);
        return true;
    }
    if (!line->isActive())
        line->activate();
    VORN::InputAggregator::applyEditSemantic(*line, value);
    return true;
}

// ---- custom split points ---------------------------------------------------------------------------------

void GUI_Main::placeSlabSplitPoint()
{
    VORN::Ray ray = pickRay;
    if (!buildPickRay(pointerX, pointerY, ray))
        return;
    if (!slabBeingSplit || slabBeingSplit->getTypeFlag() != 0x80000 || !slabBeingSplit->sceneNode())
        return;
    auto plate = std::static_pointer_cast<Plate>(slabBeingSplit);
    // Seams are placed only while the region's split editor is open.
    if (!plate->splitEditOutline || !(plate->splitEditOutline->displayFlags & BaseObject::kVisible))
        return;
    VORN::SceneNode* node = plate->sceneNode();
    const VORN::Vector3 origin = node->_getDerivedPositionUpdated();
    const auto [hit, t] = ray.intersects(VORN::Plane(VORN::Vector3::UNIT_Y, origin));
    if (!hit)
        return;
    const VORN::Vector3 point = ray.getPoint(t);
    if (SearchResult* found = plate->getSearchResult()) {
        const auto& outline = found->outline();
        if (!outline.empty() && pointInPolygon2D(VORN::Vector2(point.x, point.z), outline, 1) == -1)
            return;
    }
    const VORN::Vector3 local = node->_getFullTransformUpdated().inverse() * point;
    if (!plate->addSplitPoint(local))
        consolePrint(kSeamTooCloseText, kConsoleHint, kConsoleBlack);
}

void GUI_Main::placeWallSplitPoint()
{
    if (placeWallSplitPointAt)
        placeWallSplitPointAt(hitPoint);
}

}  // namespace zel
