/*
 * Recycles static scene nodes for the model and carries releases from worker threads over to the
 * application thread. setModelScene() comes first, as it fixes the scene, the thread and the
 * factory that the other functions read. The node pool has no lock and belongs to that one thread;
 * workers just append to a mutex-guarded list, which releaseDeferredSceneObjects() later empties
 * into the pool.
 */
#include "render/SceneNodePool.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "render/DynamicRenderable.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

struct DeferredRelease {
    VORN::SceneNode* node;
    std::vector<VORN::MovableObject*> movables;
};

std::atomic<VORN::SceneManager*> scene{nullptr};
// A default id matches no running thread and stands for "not set yet".
std::atomic<std::thread::id> applicationThread{std::thread::id()};
std::vector<VORN::SceneNode*> nodePool;  // application thread only
std::mutex deferredMutex;
std::vector<DeferredRelease> deferred;
DynamicRenderableFactory renderableFactory;
std::atomic<VORN::MovableObjectFactory*> registeredRenderableFactory{nullptr};

}  // namespace

// The pool is emptied because its nodes belong to the previous scene manager. The factory is reset
// first, so it stays null when there is no root.
void setModelScene(VORN::SceneManager* manager)
{
    scene.store(manager);
    applicationThread.store(std::this_thread::get_id());
    nodePool.clear();
    registeredRenderableFactory.store(nullptr);
    if (VORN::Root* root = VORN::Root::getSingletonPtr()) {
        if (!root->hasMovableObjectFactory(DynamicRenderableFactory::FACTORY_TYPE_NAME))
            root->addMovableObjectFactory(&renderableFactory);
        // Looked up rather than assumed: if the root already had a factory of this type, that one
        // is used and not renderableFactory.
        registeredRenderableFactory.store(root->getMovableObjectFactory(DynamicRenderableFactory::FACTORY_TYPE_NAME));
    }
}

VORN::MovableObjectFactory* modelRenderableFactory() { return registeredRenderableFactory.load(); }

VORN::SceneManager* modelScene() { return scene.load(); }

bool onApplicationThread()
{
    // Loaded once, so both comparisons see the same value. Until a scene has been set, each thread
    // counts as the application thread.
    const std::thread::id app = applicationThread.load();
    return app == std::thread::id() || app == std::this_thread::get_id();
}

VORN::SceneNode* acquireSceneNode()
{
    VORN::SceneManager* manager = scene.load();
    if (!manager)
        return nullptr;
    if (!nodePool.empty()) {
        VORN::SceneNode* node = nodePool.back();
        nodePool.pop_back();
        // releaseSceneNode() leaves the old transform in place, so it is reset here on reuse.
        node->setPosition(VORN::Vector3::ZERO);
        node->setScale(VORN::Vector3::UNIT_SCALE);
        node->setOrientation(VORN::Quaternion::IDENTITY);
        return node;
    }
    return manager->createSceneNode(VORN::SCENE_STATIC);
}

// A node must be released once per acquire; a second release would pool it twice and hand it to
// two owners.
void releaseSceneNode(VORN::SceneNode* node)
{
    if (!node)
        return;
    node->detachAllObjects();
    if (VORN::Node* parent = node->getParent())
        parent->removeChild(node);
    // Children are unlinked, not released, so their owners still have to do that.
    while (node->numChildren() > 0)
        node->removeChild(node->getChild(node->numChildren() - 1));
    // A node from another scene manager is detached but not pooled, since it must not turn up in
    // the current scene.
    if (node->getCreator() == scene.load())
        nodePool.push_back(node);
}

void deferSceneRelease(VORN::SceneNode* node, std::vector<VORN::MovableObject*> movables)
{
    std::lock_guard<std::mutex> lock(deferredMutex);
    deferred.push_back({node, std::move(movables)});
}

size_t releaseDeferredSceneObjects()
{
    std::vector<DeferredRelease> work;
    {
        std::lock_guard<std::mutex> lock(deferredMutex);
        // Swapping keeps the lock short. Items deferred while this batch is handled wait for the
        // next call.
        work.swap(deferred);
    }
    for (DeferredRelease& item : work) {
        // Movables go before their node is recycled. The list must not hold null pointers, whereas
        // the node may be null.
        for (VORN::MovableObject* movable : item.movables)
            if (VORN::SceneManager* manager = movable->_getManager())
                manager->destroyMovableObject(movable);
        releaseSceneNode(item.node);
    }
    return work.size();
}

void clearSceneNodePool() { nodePool.clear(); }

}  // namespace zel
