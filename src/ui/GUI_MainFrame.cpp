// The main window's frame update and navigation: the deferred layout and probe, tree views, the
// second timer, the auto-save trigger, the pointer-move work (pan, zoom drag, orbit, box, type
// pick, hover, snapping), wheel zoom, the view overlay, object placement and the child dialogs;
// framing of the view and the standard views.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "command/Command_Base.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_CreateStair.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_Merge.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "dialogs/GUI_StairSetting.h"
#include "dialogs/GUI_TutorialManager.h"
#include "dialogs/GUI_WallSetting.h"
#include "dialogs/GUI_WallSplit.h"
#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/CollisionData3.h"
#include "render/RenderManager.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Toolbar_Plate.h"
#include "ui/TreeView_Container.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

std::array<float, 4> extentsOf(const RenderPackage* package)
{
    if (!package || !package->camera)
        return {0, 0, 0, 0};
    const VORN::Plane* planes = package->camera->getFrustumPlanes();
    return {-planes[VORN::FRUSTUM_PLANE_LEFT].d, -planes[VORN::FRUSTUM_PLANE_TOP].d,
            planes[VORN::FRUSTUM_PLANE_RIGHT].d, planes[VORN::FRUSTUM_PLANE_BOTTOM].d};
}

VORN::Quaternion turnAboutY(float radians)
{
    return VORN::Quaternion(VORN::Radian(radians), VORN::Vector3::UNIT_Y);
}

VORN::Quaternion turnAboutX(float radians)
{
    return VORN::Quaternion(VORN::Radian(radians), VORN::Vector3::UNIT_X);
}

// World height of the plan the view shows: the frame of the first shown floor (its members
// stand on its height 0); 0 when no floor is shown.
float currentWorkPlaneHeight()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return 0.0f;
    const BaseObject* floor = objects->currentBuilding().shownFloor();
    if (!floor)
        return 0.0f;
    const float height = floor->getPosition().y;
    return std::isfinite(height) ? height : 0.0f;
}

}  // namespace

// ---- per-frame update -----------------------------------------------------------------------------

void GUI_Main::update(double frameSeconds)
{
    const float seconds = float(frameSeconds);
    // Messages printed since the last frame, from any thread, reach the console's view first.
    if (console_)
        console_->drainPending();
    // A resize only set the flag: the layout and the probe run here, at the start of a frame.
    if (layoutPending)
        layoutWindow(pendingWidth, pendingHeight);
    if (probePending)
        probeGraphicsCompatibility();

    if (!visible_)
        return;
    releaseFinishedLabelEdit();
    // Tree views lay out at most once a frame, in address order (the registry is kept sorted);
    // they are windows of their own and do not wait for the 3D view.
    for (TreeView_Container* tree : std::vector<TreeView_Container*>(TreeView_Container::s_instances))
        if (std::binary_search(TreeView_Container::s_instances.begin(), TreeView_Container::s_instances.end(), tree))
            tree->update();

    RenderPackage* mainPackage = viewports.empty() ? nullptr : viewports.front().package;
    if (!mainPackage || !mainPackage->targets[0])
        return;

    secondsSinceStart_ += seconds;
    if (secondsSinceStart_ >= nextSecond_) {
        nextSecond_ = secondsSinceStart_ + 1.0f;
        const bool low = BaseObject::useLowShaderForRebar();
        if (low != noticeShown_) {
            noticeShown_ = low;
            if (compatibilityNotice)
                compatibilityNotice->setVisible(low);
        }
    }

    if (UndoStack* undo = UndoStack::getSingletonPtr())
        checkAutoSave(seconds, undo->appliedCount);

    if (firstFrame_) {
        firstFrame_ = false;
        rebuildLoopMarkers();
    }

    RenderPackage* package = currentPackage();
    const bool moved = pointerX != previousPointerX || pointerY != previousPointerY;
    bool inside = false;
    zoomAboutAnchor = false;
    if (moved) {
        VORN::Ray ray;
        inside = buildPickRay(pointerX, pointerY, ray);
        if (inside)
            pickRay = ray;
        CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
        if (mode & kModePan) {
            panView(previousPointerX, previousPointerY, pointerX, pointerY);
        } else if (mode & kModeZoom) {
            zoomAmount = float(previousPointerY - pointerY) * 0.2f;
            zoomAboutAnchor = true;
        } else if (mode & kModeOrbit) {
            orbitView(previousPointerX, previousPointerY, pointerX, pointerY);
            zoomAboutAnchor = true;
        } else if (mode & kModeSticky) {
            // Typed-input steps look for no hover, but the cursor point still follows the mouse
            // on the floor's work plane: the wall item commands pick by it in a plan view.
            if (inside && collisions) {
                collisions->workPlaneHeight = currentWorkPlaneHeight();
                hitPoint = collisions->workPlanePoint(pickRay);
            }
        } else if (mode == kModeBoxPressed || mode == kModeBoxRunning || mode == kModePanelRect2 ||
                   mode == kModePanelRect3) {
            if (inside)
                boxSelectionStep();
        } else if (mode == kModeSlabSplit) {
        } else if (mode & kModeSurfacePick) {
            pickedTypeFlag = 0;
            pickedHit = false;
            if (inside)
                surfacePointAt(pickRay);
            // Whether a click here would pick a line ("pick: X Y segment", or "-"): the scene tree
            // the pick asks takes new lines some frames after they are drawn (on a busy machine,
            // long after), and a click before that picks nothing and says nothing. Echoed only
            // with KVTA_CONSOLE_ECHO, for tests driving the program from outside.
            bool segment = false;
            if (inside && collisions) {
                CollisionHitList lines;
                collisions->pickObjects(lines, pickRay, false, pickTolerance(), true);
                for (const CollisionHit& hit : lines)
                    segment = segment || (hit.snapshot && !hit.items.empty());
            }
            echoProgramState("pick", std::to_string(pointerX) + " " + std::to_string(pointerY) + (segment ? " segment" : " -"));
        } else if (!(mode & kModeArmedBits)) {
            if (collisions)
                collisions->workPlaneHeight = currentWorkPlaneHeight();
            if (inside && mode == kModePointInput) {
                // Point input: the snapping query gives the point.
                capturePointAt(pickRay);
            } else if (inside) {
                hoverAt(pickRay, pointerX, pointerY);
                boxQueryRunning = false;
                updateSelectionBox();
            }
        }

        previousPointerX = pointerX;
        previousPointerY = pointerY;
        // The frame's pointer pass has taken the move (hover, cursor point, box): tests driving
        // the program from outside wait for this before they click.
        echoProgramState("pointer", std::to_string(pointerX) + " " + std::to_string(pointerY));
        previousViewExtents = viewExtents;
        viewExtents = extentsOf(package);
        if (CommandManager* commands = CommandManager::getSingletonPtr()) {
            if (commands->busy) {
                if (console_)
                    console_->resetInput();
            } else if (commands->hasActiveCommand()) {
                commands->onMouseMove();
            }
        }
    }

    if (zoomAmount != 0.0f) {
        if (zoomAboutAnchor)
            applyZoom(zoomAmount, anchorX, anchorY);
        else
            applyZoom(zoomAmount, pointerX, pointerY);
        zoomAmount = 0.0f;
    }

    if (viewOverlay && viewOverlay->isVisible() && package) {
        const auto [left, top, right, bottom] = extentsOf(package);
        const float width = right - left, height = bottom - top;
        if (width != 0.0f && height != 0.0f)
            viewOverlay->setArea(CEGUI::URect(
                CEGUI::UDim((overlayRect[0] - left) / width, 0), CEGUI::UDim((overlayRect[1] - top) / height, 0),
                CEGUI::UDim((overlayRect[2] - left) / width, 0), CEGUI::UDim((overlayRect[3] - top) / height, 0)));
    }

    if (placing) {
        VORN::Ray ray;
        const bool over = buildPickRay(pointerX, pointerY, ray);
        const float along = placementPlaneNormal.dotProduct(ray.getDirection());
        if (over && std::fabs(along) > 1e-6f) {
            const float t = -(placementPlaneNormal.dotProduct(ray.getOrigin()) + placementPlaneDistance) / along;
            placementPoint = ray.getPoint(t);
        }
        if (!over)
            return;
    }

    auto updateVisible = [seconds](GUI_Base* dialog) {
        if (dialog && dialog->visible)
            dialog->update(seconds);
    };
    updateVisible(buildingList.get());
    updateVisible(plateBar);
    updateVisible(createStair.get());
    updateVisible(merge.get());
    if (tutorialManager)
        tutorialManager->update(seconds);
    updateVisible(plateSettings.built());
    updateVisible(wallSplit.get());
    updateVisible(modelSetting.get());
    updateVisible(customRebar.built());
    // The animation player's progress bar follows the animation's time.
    updateVisible(animationController.built());
    // A manual slab split whose region, selection or phase went away is left.
    if (selectionProperty)
        if (GUI_PlateSplit* split = selectionProperty->plateSplit())
            split->checkManualSplit();
}

void GUI_Main::hoverAt(const VORN::Ray& ray, int x, int y)
{
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    // With nothing under the cursor the point lies on the current floor's plane.
    if (collisions)
        collisions->workPlaneHeight = currentWorkPlaneHeight();
    const VORN::Vector3 onPlane = collisions ? collisions->workPlanePoint(ray) : ray.getPoint(1.0f);
    const RenderPackage* package = currentPackage();
    hitPoint = onPlane;
    if (!pickingSuspended && queryHover(ray, pickTolerance(), package && (package->displayFlags & 0x1)))
        if (hitList && !hitList->empty() && !hitList->front().items.empty())
            hitPoint = ray.getPoint(hitList->front().items.front().distance);
    hoverPixelX = pickingSuspended ? kNoHoverPixel : x;
    hoverPixelY = pickingSuspended ? kNoHoverPixel : y;
}

bool GUI_Main::hoverFollowsPointer() const
{
    // The modes of the frame's pointer pass that look for no hover.
    if (mode & (kModePan | kModeZoom | kModeOrbit | kModeSticky | kModeSurfacePick | kModeArmedBits))
        return false;
    return mode != kModeBoxPressed && mode != kModeBoxRunning && mode != kModePanelRect2 &&
           mode != kModePanelRect3 && mode != kModeSlabSplit && mode != kModePointInput;
}

void GUI_Main::surfacePointAt(const VORN::Ray& ray)
{
    pickedTypeFlag = 0;
    pickedHit = false;
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (!collisions)
        return;
    const RenderPackage* package = currentPackage();
    CollisionHitList hits;
    collisions->pickObjects(hits, ray, package && (package->displayFlags & 0x1), pickTolerance(), false);
    if (!hits.empty() && !hits.front().items.empty()) {
        pickedHit = true;
        hitPoint = ray.getPoint(hits.front().items.front().distance);
        pickedNormal = -ray.getDirection();
        if (hits.front().mesh)
            if (auto owner = hits.front().mesh->owner.lock())
                pickedTypeFlag = int(owner->getTypeFlag());
    }
}

bool GUI_Main::bringPickTreeUpToDate()
{
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    const RenderPackage* package = currentPackage();
    if (!collisions || !package)
        return false;
    return collisions->bringSceneTreeUpToDate({package->camera, package->visibilityMask});
}

void GUI_Main::capturePointAt(const VORN::Ray& ray)
{
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (!collisions)
        return;
    collisions->workPlaneHeight = currentWorkPlaneHeight();
    VORN::Vector3 snapped = collisions->workPlanePoint(ray);
    collisions->capturePoint(ray, pickTolerance(), snapped);
    hitPoint = snapped;
}

bool GUI_Main::checkAutoSave(float seconds, int64_t appliedCount)
{
    if (autoSaveElapsed < autoSaveInterval) {
        autoSaveElapsed += seconds;
        return false;
    }
    autoSaveElapsed = 0;
    if (appliedCount < counterAtLastSave) {
        counterAtLastSave = appliedCount;
        return false;
    }
    if (appliedCount - counterAtLastSave > autoSaveThreshold) {
        counterAtLastSave = appliedCount;
        if (autoSave)
            autoSave();
        else if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
            system->autoSave();
        return true;
    }
    return false;
}

// ---- navigation -----------------------------------------------------------------------------------

void GUI_Main::panView(int fromX, int fromY, int toX, int toY)
{
    RenderPackage* package = currentPackage();
    const auto [left, top, w, h] = viewportPixelRect();
    if (!package || !package->camera || w <= 0 || h <= 0)
        return;
    VORN::Camera& camera = *package->camera;
    const float dx = ((float(fromX) - left) / w - (float(toX) - left) / w) * camera.getOrthoWindowWidth();
    const float dy = ((float(toY) - top) / h - (float(fromY) - top) / h) * camera.getOrthoWindowHeight();
    const VORN::Vector3 move = camera.getOrientation() * VORN::Vector3(dx, dy, 0.0f);
    camera.move(move);
    package->focusPoint = package->focusPoint + move;
    requestRedraw();
}

void GUI_Main::orbitView(int fromX, int fromY, int toX, int toY)
{
    RenderPackage* package = currentPackage();
    if (!package || !package->camera)
        return;
    VORN::Camera& camera = *package->camera;
    const float yaw = float(fromX - toX) * 0.005f, pitch = float(fromY - toY) * 0.005f;
    // Yaw about the vertical, pitch about the camera's own horizontal axis.
    const VORN::Quaternion turned = turnAboutY(yaw) * camera.getOrientation() * turnAboutX(pitch);
    camera.setOrientation(turned);
    camera.setPosition(package->focusPoint - camera.getDirection() * package->distance);
    requestRedraw();
}

void GUI_Main::applyZoom(float amount, int centreX, int centreY)
{
    RenderPackage* package = currentPackage();
    const auto [left, top, w, h] = viewportPixelRect();
    if (!package || !package->camera || w <= 0 || h <= 0 || amount == 0.0f)
        return;
    VORN::Camera& camera = *package->camera;
    if (camera.getProjectionType() != VORN::PT_ORTHOGRAPHIC)
        return;
    const float rx = (float(centreX) - left) / w - 0.5f, ry = (float(centreY) - top) / h - 0.5f;
    const float width = camera.getOrthoWindowWidth(), height = camera.getOrthoWindowHeight();
    if (amount > 0.0f && height <= 0.1f)
        return;
    float f = amount > 0.0f ? std::pow(0.9090909f, amount) : std::pow(1.1f, -amount);
    // Zooming out stops at the largest window: far enough for any building, short of the
    // precision loss that would make the view unusable.
    if (f > 1.0f && height * f > kMaxOrthoHeight) {
        if (height >= kMaxOrthoHeight)
            return;
        f = kMaxOrthoHeight / height;
    }
    const VORN::Vector3 move = camera.getOrientation() * VORN::Vector3(rx * width * (1.0f - f), ry * height * (f - 1.0f), 0.0f);
    camera.move(move);
    package->focusPoint = package->focusPoint + move;
    requestRedraw();
    package->setViewWindow(package->referenceWidth * f, package->referenceHeight * f);
    camera.setOrthoWindow(width * f, height * f);
    updateSelectionBox();
}

GUI_Main::ZoomBox GUI_Main::getZoomBounds()
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    constexpr uint32_t kMask = ~0x200000u;
    if (!isSelectionEmpty(selection)) {
        for (const auto& object : selection.objects)
            if (object && (object->displayFlags & 0x101u) == 0x101u && !object->isGhosted())
                box.merge(object->getWorldBounds(false, kMask));
    } else if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        for (const auto& building : objects->buildings)
            if (building)
                for (const auto& floor : building->floors)
                    if (floor && (floor->displayFlags & 0x101u) == 0x101u)
                        box.merge(floor->getWorldBounds(true, kMask));
    }
    ZoomBox result;
    if (!box.isNull()) {
        result.centre = box.m_center;
        result.halfSize = box.m_halfSize;
    } else {
        result.halfSize = VORN::Vector3(-1.0f, -1.0f, -1.0f);
    }
    for (int axis = 0; axis < 3; ++axis)
        if (result.halfSize[axis] > 10000.0f || result.halfSize[axis] < 0.0f) {
            result.halfSize[axis] = 10000.0f;
            result.centre[axis] = 0.0f;
        }
    return result;
}

void GUI_Main::zoomExtents()
{
    RenderPackage* package = currentPackage();
    if (!package || !package->camera)
        return;
    ZoomBox bounds = getZoomBounds();
    if (bounds.halfSize.y == 0.0f)
        bounds.halfSize.y = 1.0f;
    package->zoomToBox(VORN::Aabb(bounds.centre, bounds.halfSize));
}

VORN::Quaternion GUI_Main::topViewOrientation(const VORN::Quaternion& base)
{
    VORN::Radian angle;
    VORN::Vector3 axis;
    base.ToAngleAxis(angle, axis);
    VORN::Quaternion turn = base;
    if (std::fabs(axis.y) > 0.9f) {
        float a = angle.valueRadians();
        if (axis.y < 0.0f)
            a = -a;
        const float pi = VORN::Math::PI, margin = 0.017453f;
        while (a > pi / 2 + margin)
            a -= pi;
        while (a < -(pi / 2 + margin))
            a += pi;
        while (a > pi / 4 + margin)
            a -= pi / 2;
        while (a < -(pi / 4 + margin))
            a += pi / 2;
        turn = turnAboutY(a);
    }
    // -Z turned onto -Y: looking straight down.
    return turn * turnAboutX(-VORN::Math::HALF_PI);
}

namespace {

VORN::Quaternion baseOrientation(const SelectionSet& selection)
{
    if (selection.objects.size() == 1 && selection.objects.front())
    {
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        selection.objects.front()->worldTransform(position, orientation, scale);
        return orientation;
    }
    return VORN::Quaternion::IDENTITY;
}

// The standard views turn the camera from the single selected object's orientation (the world's
// when the selection is not one object) and frame the view.
template <class Orientation>
void showStandardView(GUI_Main& main, Orientation orientation)
{
    if (RenderPackage* package = main.currentPackage(); package && package->camera) {
        package->camera->setOrientation(orientation(baseOrientation(main.selection)));
        main.zoomExtents();
    }
}

}  // namespace

void GUI_Main::viewTop()
{
    showStandardView(*this, [](const VORN::Quaternion& base) { return topViewOrientation(base); });
}

void GUI_Main::viewFront()
{
    showStandardView(*this, [](const VORN::Quaternion& base) { return base; });
}

void GUI_Main::viewBack()
{
    showStandardView(*this, [](const VORN::Quaternion& base) { return base * turnAboutY(VORN::Math::PI); });
}

void GUI_Main::viewLeft()
{
    // -Z turned onto +X.
    showStandardView(*this, [](const VORN::Quaternion& base) { return base * turnAboutY(-VORN::Math::HALF_PI); });
}

void GUI_Main::viewRight()
{
    // -Z turned onto -X.
    showStandardView(*this, [](const VORN::Quaternion& base) { return base * turnAboutY(VORN::Math::HALF_PI); });
}

// ---- dialogs --------------------------------------------------------------------------------------

void GUI_Main::setDialogsHidden(bool hide)
{
    dialogsHidden_ = hide;
    forEachChild([hide](GUI_Base& child) {
        if (hide) {
            child.rememberVisibility();
            child.setVisible(false);
        } else {
            child.restoreVisibility();
        }
    });
}

void GUI_Main::refreshComponentSettingDialogs()
{
    // A panel not built yet has never been shown.
    for (GUI_Base* dialog : {static_cast<GUI_Base*>(beamSetting.built()), static_cast<GUI_Base*>(stairSetting.built()),
                             static_cast<GUI_Base*>(columnSetting.built()), static_cast<GUI_Base*>(wallSetting.built())})
        if (dialog && dialog->visible)
            dialog->refresh();
}

}  // namespace zel
