// Small view services of the graphics system: view state, the top-view texture, scene-node reuse
// and the work phase.
#include "app/GraphicsSystem.h"

#include "app/GraphicsShell.h"
#include "catalogue/ColumnSectionPreview.h"
#include "dialogs/GUI_TutorialManager.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Vector3.h"

namespace zel {

namespace {

constexpr uint32_t kMarkedAndHighlighted = BaseObject::kMarked | BaseObject::kHighlighted;

// Index of obj in the depth-first order of the building (floors, then their descendants), and
// how many objects carry both marks.
void findMarked(const BaseObject& object, int32_t& index, int32_t& found, int32_t& count)
{
    if ((object.stateFlags & kMarkedAndHighlighted) == kMarkedAndHighlighted) {
        ++count;
        found = index;
    }
    ++index;
    for (const auto& child : object.children)
        if (child)
            findMarked(*child, index, found, count);
}

int32_t markedObjectIndex(ObjectManager& objects)
{
    int32_t index = 0, found = -1, count = 0;
    for (const auto& floor : objects.currentBuilding().floors)
        if (floor)
            findMarked(*floor, index, found, count);
    return count == 1 ? found : -1;
}

bool referenceShown(ObjectManager& objects)
{
    for (const auto& graph : objects.referenceGraphs)
        if (graph && hasShownReferenceEntities(*graph))
            return true;
    return false;
}

// Floor and flags set; a change asks for a redraw.
void showFloorAndFlags(ObjectManager& objects, int32_t floor, uint64_t flags)
{
    if (objects.currentFloor != floor) {
        objects.currentFloor = floor;
        requestRedraw();
    }
    if (objects.viewFlags != flags) {
        objects.viewFlags = flags;
        requestRedraw();
    }
}

}  // namespace

ViewState GraphicsSystem::saveViewState()
{
    ViewState state;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        state.floor = objects->currentFloor;
        state.displayFlags = objects->viewFlags;
        state.markedObject = markedObjectIndex(*objects);
        state.referenceShown = referenceShown(*objects);
    }
    if (RenderManager* render = RenderManager::getSingletonPtr())
        state.renderOption = render->useCadColour;
    state.colouredHoops = ColumnSectionPreview::instance().colouredHoops;
    if (RenderPackage* package = viewPackage) {
        state.visibilityMask = package->visibilityMask;
        state.targetPoint = {package->focusPoint.x, package->focusPoint.y, package->focusPoint.z};
        if (const VORN::Camera* camera = package->camera) {
            const VORN::Vector3& p = camera->getPosition();
            const VORN::Quaternion& q = camera->getOrientation();
            state.cameraPosition = {p.x, p.y, p.z};
            state.cameraOrientation = {q.w, q.x, q.y, q.z};
            state.orthoWidth = camera->getOrthoWindowWidth();
            state.orthoHeight = camera->getOrthoWindowHeight();
            state.farClip = camera->getFarClipDistance();
            state.aspectRatio = camera->getAspectRatio();
        }
    }
    return state;
}

void GraphicsSystem::restoreViewState(const ViewState& state)
{
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        showFloorAndFlags(*objects, state.floor, state.displayFlags);
        objects->refreshObjects(state.markedObject);
    }
    if (RenderManager* render = RenderManager::getSingletonPtr())
        render->useCadColour = state.renderOption;
    ColumnSectionPreview::instance().colouredHoops = state.colouredHoops;
    if (RenderPackage* package = viewPackage) {
        package->focusPoint = VORN::Vector3(state.targetPoint[0], state.targetPoint[1], state.targetPoint[2]);
        package->visibilityMask = state.visibilityMask;
        if (VORN::Camera* camera = package->camera) {
            camera->setPosition(VORN::Vector3(state.cameraPosition[0], state.cameraPosition[1], state.cameraPosition[2]));
            camera->setOrientation(VORN::Quaternion(state.cameraOrientation[0], state.cameraOrientation[1],
                                                    state.cameraOrientation[2], state.cameraOrientation[3]));
            // The aspect first: the engine keeps the window as height and aspect.
            camera->setAspectRatio(state.aspectRatio);
            camera->setOrthoWindow(state.orthoWidth, state.orthoHeight);
            camera->setFarClipDistance(state.farClip);
        }
    }
    requestRedraw();
}

VORN::Texture* GraphicsSystem::renderTopViewTexture()
{
    RenderManager* render = RenderManager::getSingletonPtr();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!render || !objects || !render->sceneManager)
        return nullptr;
    if (!previewPackage_) {
        previewPackage_ = render->createRenderPackage();
        previewPackage_->resize(170, 170);
        previewPackage_->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};
        previewPackage_->enabled = false;  // drawn only here
        previewPackage_->visibilityMask = 7;
    }
    // Nothing selected, so the view frames every visible object.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    SelectionSet kept;
    if (main) {
        kept = main->selection;
        main->selection.clear();
    }
    const int32_t floor = objects->currentFloor;
    const uint64_t flags = objects->viewFlags;
    showFloorAndFlags(*objects, -1, ~uint64_t(0x4));

    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const auto& f : objects->currentBuilding().floors)
        if (f)
            box.merge(f->getWorldBounds(true, 0xFFFFFFFFu));
    if (!box.isNull())
        box.m_halfSize = box.m_halfSize * 0.85f;
    // Straight down: the package's look-down turn with no further rotation.
    previewPackage_->viewBox(box, VORN::Quaternion::IDENTITY);
    objects->refreshVisibility();
    if (render->sceneManager)
        render->sceneManager->updateSceneGraph();
    // The package stays out of the frame's drawing (disabled) and is drawn once here; the draws
    // are flushed at once, so that its texture holds the picture when this returns.
    previewPackage_->enabled = true;
    previewPackage_->render();
    previewPackage_->enabled = false;
    if (VORN::Root* root = VORN::Root::getSingletonPtr())
        if (VORN::RenderSystem* system = root->getRenderSystem())
            system->_endFrame();

    showFloorAndFlags(*objects, floor, flags);
    if (main)
        main->selection = std::move(kept);
    const VORN::TexturePtr& texture = previewPackage_->targets[0];
    return texture ? texture.get() : nullptr;
}

VORN::SceneNode* GraphicsSystem::acquireStaticSceneNode()
{
    if (!freeStaticNodes_.empty()) {
        VORN::SceneNode* node = freeStaticNodes_.back();
        freeStaticNodes_.pop_back();
        if (VORN::SceneNode* parent = node->getParentSceneNode())
            parent->removeChild(node);
        node->setPosition(VORN::Vector3::ZERO);
        node->setScale(VORN::Vector3::UNIT_SCALE);
        node->setOrientation(VORN::Quaternion::IDENTITY);
        return node;
    }
    VORN::SceneManager* scene = shell_ ? shell_->sceneManager() : nullptr;
    return scene ? scene->createSceneNode(VORN::SCENE_STATIC) : nullptr;
}

void GraphicsSystem::releaseSceneNode(VORN::SceneNode* node)
{
    if (!node)
        return;
    node->setVisible(false, true);
    (node->isStatic() ? freeStaticNodes_ : freeDynamicNodes_).push_back(node);
}

void GraphicsSystem::setWorkPhase(int32_t phase)
{
    // Phases 3 and 4 are stored without touching the panel.
    if (phase != workPhase && phase >= 0 && phase <= 2) {
        if (GUI_TutorialManager* tutorial = GUI_TutorialManager::getSingletonPtr()) {
            tutorial->clearItems();
            tutorial->resetStepMarks();
            const uint32_t bits = 1u << phase;
            if ((tutorial->mode & 7u) != bits) {
                tutorial->mode = (tutorial->mode & ~7u) | bits;
                tutorial->updateSteps();
            }
        }
    }
    workPhase = phase;
}

}  // namespace zel
