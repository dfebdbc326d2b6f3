// Small view services of the graphics system: scene-node reuse and the work phase.
#include "frame/GraphicsSystem.h"

#include "dialogs/GUI_TutorialManager.h"
#include "frame/GraphicsShell.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Vector3.h"

namespace zel {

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
