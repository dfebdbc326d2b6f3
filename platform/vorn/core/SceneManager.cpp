/*
 * A frame takes two steps: _cullPhase01 updates transforms and world boxes and refills the render
 * queue from both node trees, and _renderPhase02 draws that queue. Nodes, listed movables and
 * pending box updates share one scheme: the object stores its index in the manager's vector, so it
 * is removed without a search, and a move within the vector must write the new index back.
 * Movables made through factories are listed by type, while cameras have a map by name.
 */
#include "vorn/core/SceneManager.h"

#include <algorithm>

#include "vorn/core/Camera.h"
#include "vorn/core/Exception.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/MovableObjectFactory.h"
#include "vorn/core/Plane.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/UniformScalableTask.h"
#include "vorn/core/Viewport.h"
#include "vorn/core/VisibilityFlags.h"
#include "vorn/core/WorkerSet.h"

namespace VORN {

namespace {

// A box counts as visible unless it lies wholly behind one single plane. The test errs towards
// drawing: a box outside the frustum near a corner may be behind no single plane and still pass.
bool boxInFrustum(const Plane* planes, bool skipFar, const Aabb& box)
{
    if (box.isNull())
        return false;
    if (box.isInfinite())
        return true;
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && skipFar)
            continue;
        if (planes[i].getSide(box.m_center, box.m_halfSize) == Plane::NEGATIVE_SIDE)
            return false;
    }
    return true;
}

}  // namespace

SceneManager::SceneManager(Root* root, const std::string& instanceName, size_t numWorkerThreads,
                           InstancingThreadedCullingMethod cullingMethod)
    : mRoot(root),
      mName(instanceName),
      mCullingMethod(cullingMethod),
      mRenderQueue(std::make_unique<RenderQueue>()),
      mWorkers(std::make_unique<WorkerSet>(std::max<size_t>(numWorkerThreads, 1)))
{
    // The roots come from createSceneNode like other nodes, so they stand in mNodes, take the
    // first ids and are deleted with the rest.
    for (int type = 0; type < NUM_SCENE_MEMORY_MANAGER_TYPES; ++type) {
        mRootNodes[type] = createSceneNode(static_cast<SceneMemoryMgrTypes>(type));
        mRootNodes[type]->setName(type == SCENE_DYNAMIC ? "SceneRoot" : "StaticSceneRoot");
    }
    if (mRoot)
        mDestRenderSystem = mRoot->getRenderSystem();
}

SceneManager::~SceneManager()
{
    // Tasks may still be using nodes and objects, so they must finish first. wait() rethrows a
    // task's exception, and one leaving a destructor would end the program.
    try {
        mWorkers->wait();
    } catch (...) {
        // A failed task has nobody left to report to.
    }
    mWorkers.reset();

    for (auto& [name, camera] : mCameras)
        delete camera;
    mCameras.clear();
    for (auto& [type, list] : mMovables) {
        // The list is emptied before its objects die, and each object forgets its slot, so a
        // _notifyMovableDestroyed call during destruction finds nothing to unregister and cannot
        // alter the vector being walked.
        std::vector<MovableObject*> objects;
        objects.swap(list.slots);
        list.holes = 0;
        for (MovableObject* object : objects) {
            if (!object)
                continue;
            object->mTypeList = nullptr;
            object->mTypeSlot = MovableObject::kNoSlot;
            destroyThroughCreator(object);
        }
    }
    mMovables.clear();
    mLastType = nullptr;
    mLastList = nullptr;
    mAabbDirty.clear();

    std::vector<SceneNode*> nodes;
    nodes.swap(mNodes);
    for (SceneNode* node : nodes)
        delete node;
}

const std::string& SceneManager::getTypeName() const
{
    static const std::string type = "DefaultSceneManager";
    return type;
}

// ---- Nodes ------------------------------------------------------------------------------------

SceneNode* SceneManager::getRootSceneNode(SceneMemoryMgrTypes type) const
{
    return mRootNodes[type == SCENE_STATIC ? SCENE_STATIC : SCENE_DYNAMIC];
}

SceneNode* SceneManager::createSceneNode(SceneMemoryMgrTypes type)
{
    auto* node = new SceneNode(nextId(), this, type);
    node->_setGlobalIndex(mNodes.size());
    mNodes.push_back(node);
    mStaticDirty = true;
    return node;
}

void SceneManager::destroySceneNode(SceneNode* node)
{
    if (!node)
        return;
    const size_t index = node->_getGlobalIndex();
    if (node->getCreator() != this || index >= mNodes.size() || mNodes[index] != node)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The node was not made by this scene manager",
                    "SceneManager::destroySceneNode");
    if (node == mRootNodes[SCENE_DYNAMIC] || node == mRootNodes[SCENE_STATIC])
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "The root nodes cannot be destroyed", "SceneManager::destroySceneNode");
    // The last node fills the gap. With nodes [R, S, a, b], destroying a at index 2 gives [R, S,
    // b], and b takes index 2. When the node is itself the last, the assignment changes nothing
    // and pop_back removes it.
    mNodes[index] = mNodes.back();
    mNodes[index]->_setGlobalIndex(index);
    mNodes.pop_back();
    delete node;
    mStaticDirty = true;
}

void SceneManager::notifyStaticDirty(Node* node)
{
    mStaticDirty = true;
    if (!node)
        return;
    node->_setTransformDirty();
    if (auto* sceneNode = dynamic_cast<SceneNode*>(node)) {
        for (MovableObject* object : sceneNode->getAttachedObjects())
            object->_notifyStaticDirty();
    }
}

void SceneManager::notifyStaticDirty(SceneNode* node)
{
    mStaticDirty = true;
    if (!node)
        return;
    node->_setTransformDirty();
    for (MovableObject* object : node->getAttachedObjects())
        object->_notifyStaticDirty();
}

void SceneManager::notifyStaticAabbDirty(MovableObject* movable)
{
    if (!movable)
        return;
    // The object's slot belongs to the manager that made it.
    if (movable->mManager && movable->mManager != this) {
        movable->mManager->notifyStaticAabbDirty(movable);
        return;
    }
    // A set slot means the movable is already queued. A second entry would be unknown to
    // dropAabbDirty and would outlive the object.
    if (movable->mAabbDirtySlot != MovableObject::kNoSlot)
        return;
    movable->mAabbDirtySlot = mAabbDirty.size();
    mAabbDirty.push_back(movable);
}

void SceneManager::dropAabbDirty(MovableObject* movable)
{
    const size_t slot = movable->mAabbDirtySlot;
    if (slot == MovableObject::kNoSlot || slot >= mAabbDirty.size() || mAabbDirty[slot] != movable)
        return;
    // The order of the world-box updates does not matter: the last one fills the gap.
    MovableObject* last = mAabbDirty.back();
    mAabbDirty[slot] = last;
    last->mAabbDirtySlot = slot;
    mAabbDirty.pop_back();
    // This has to come last: if the movable was itself the final entry, the line that updates last
    // has just written a slot into it.
    movable->mAabbDirtySlot = MovableObject::kNoSlot;
}

// Parents go before children, because _updateFromParent builds on the parent's result. In the
// static tree a changed node forces its whole subtree: if A is dirty and its child B is not, B is
// updated too. A's clean sibling C is skipped, but its children are still visited in case one is
// dirty.
void SceneManager::updateSubtree(Node* node, bool parentUpdated, bool dynamicTree)
{
    const bool update = dynamicTree || parentUpdated || node->_isTransformDirty();
    if (update) {
        node->_updateFromParent();
        for (MovableObject* object : static_cast<SceneNode*>(node)->getAttachedObjects())
            object->_updateWorldBounds();
    }
    for (Node* child : node->getChildren())
        updateSubtree(child, update, dynamicTree);
}

void SceneManager::updateSceneGraph()
{
    updateSubtree(mRootNodes[SCENE_DYNAMIC], true, true);
    // Taken before the walk: a change reported meanwhile is walked at the next update.
    if (mStaticDirty.exchange(false))
        updateSubtree(mRootNodes[SCENE_STATIC], false, false);
    // Done after both walks, so that the boxes come from the new transforms. Clearing the slot
    // lets a later report queue the object again.
    for (MovableObject* object : mAabbDirty) {
        object->mAabbDirtySlot = MovableObject::kNoSlot;
        object->_updateWorldBounds();
    }
    mAabbDirty.clear();
}

// ---- Movable objects --------------------------------------------------------------------------

void SceneManager::registerMovable(MovableObject* movable)
{
    const std::string& type = movable->getMovableType();
    // Addresses of the type names are compared, not their text, so a thousand objects of one type
    // made in a row cost one map look-up. This needs each type to return its name from one lasting
    // string. The list pointers stay valid because std::map does not move its elements and no
    // entry is erased before the destructor.
    if (mLastType != &type) {
        mLastList = &mMovables[type];
        mLastType = &type;
    }
    MovableObjectList& list = *mLastList;
    movable->mTypeList = &list;
    movable->mTypeSlot = list.slots.size();
    list.slots.push_back(movable);
}

bool SceneManager::unregisterMovable(MovableObject* movable)
{
    MovableObjectList* list = movable->mTypeList;
    const size_t slot = movable->mTypeSlot;
    if (!list || slot >= list->slots.size() || list->slots[slot] != movable)
        return false;
    list->slots[slot] = nullptr;
    movable->mTypeList = nullptr;
    movable->mTypeSlot = MovableObject::kNoSlot;
    // With [a, b, c, d], removing b and then a leaves two holes; 2 * 2 > 4 is false, so nothing
    // moves. Removing c makes a third, 6 > 4, and the list shrinks to [d], whose slot goes from 3
    // to 0. Removing the last entry pops it and adds no hole, which keeps live() right.
    if (slot + 1 == list->slots.size()) {
        list->slots.pop_back();
    } else if (++list->holes * 2 > list->slots.size()) {
        // Squeeze the empty slots out, keeping the order of the rest.
        size_t out = 0;
        for (MovableObject* object : list->slots)
            if (object) {
                object->mTypeSlot = out;
                list->slots[out++] = object;
            }
        list->slots.resize(out);
        list->holes = 0;
    }
    return true;
}

void SceneManager::destroyThroughCreator(MovableObject* movable)
{
    if (MovableObjectFactory* factory = movable->_getCreator())
        factory->destroyInstance(movable);
    else
        delete movable;
}

MovableObject* SceneManager::createMovableObject(const std::string& typeName, ObjectMemoryManager* objectMemoryManager,
                                                 const NameValuePairList* params)
{
    if (!mRoot)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "The scene manager has no root", "SceneManager::createMovableObject");
    return createMovableObject(mRoot->getMovableObjectFactory(typeName), objectMemoryManager, params);
}

MovableObject* SceneManager::createMovableObject(MovableObjectFactory* factory, ObjectMemoryManager* objectMemoryManager,
                                                 const NameValuePairList* params)
{
    if (!factory)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "No factory given", "SceneManager::createMovableObject");
    if (!objectMemoryManager)
        objectMemoryManager = &mMemoryManagers[SCENE_DYNAMIC];
    MovableObject* object = factory->createInstance(nextId(), objectMemoryManager, this, params);
    if (object)
        registerMovable(object);
    return object;
}

void SceneManager::destroyMovableObject(MovableObject* movable)
{
    if (!movable)
        return;
    // Cameras from createCamera are held in mCameras and have no type list, so unregisterMovable
    // would turn them down.
    if (auto* camera = dynamic_cast<Camera*>(movable)) {
        destroyCamera(camera);
        return;
    }
    // A foreign object names another manager's list (or none): left alone.
    if (movable->mManager != this || !unregisterMovable(movable))
        return;
    destroyThroughCreator(movable);
}

void SceneManager::destroyAllMovableObjectsByType(const std::string& typeName)
{
    auto it = mMovables.find(typeName);
    if (it == mMovables.end())
        return;
    // The slots are swapped out so that destruction cannot change the vector being walked. The
    // emptied entry stays in the map, because mLastList may still point to it.
    std::vector<MovableObject*> objects;
    objects.swap(it->second.slots);
    it->second.holes = 0;
    for (MovableObject* object : objects) {
        if (!object)
            continue;
        object->mTypeList = nullptr;
        object->mTypeSlot = MovableObject::kNoSlot;
        destroyThroughCreator(object);
    }
}

size_t SceneManager::getNumMovableObjects(const std::string& typeName) const
{
    auto it = mMovables.find(typeName);
    return it == mMovables.end() ? 0 : it->second.live();
}

ManualObject* SceneManager::createManualObject(SceneMemoryMgrTypes type)
{
    // The cast is unchecked, so whatever factory is registered under this name must make objects
    // derived from ManualObject.
    return static_cast<ManualObject*>(
        createMovableObject(ManualObjectFactory::FACTORY_TYPE_NAME, &mMemoryManagers[type], nullptr));
}

void SceneManager::destroyManualObject(ManualObject* object)
{
    destroyMovableObject(object);
}

void SceneManager::_notifyMovableDestroyed(MovableObject* movable)
{
    // Done for listed and unlisted movables alike, since a camera can wait here too; an entry left
    // behind would be read after the object is gone.
    dropAabbDirty(movable);
    // Destroyed without this manager (deleted directly): its slot is given up.
    if (movable->mTypeList && movable->mManager == this)
        unregisterMovable(movable);
}

Camera* SceneManager::createCamera(const std::string& name, bool /*isVisible*/, bool /*forCubemapping*/)
{
    if (mCameras.count(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A camera with the name " + name + " already exists",
                    "SceneManager::createCamera");
    auto* camera = new Camera(nextId(), &mMemoryManagers[SCENE_DYNAMIC], this, name);
    mCameras[name] = camera;
    getRootSceneNode(SCENE_DYNAMIC)->createChildSceneNode(SCENE_DYNAMIC)->attachObject(camera);
    return camera;
}

Camera* SceneManager::findCamera(const std::string& name) const
{
    auto it = mCameras.find(name);
    return it == mCameras.end() ? nullptr : it->second;
}

void SceneManager::destroyCamera(Camera* camera)
{
    if (!camera)
        return;
    auto it = mCameras.find(camera->getName());
    if (it == mCameras.end() || it->second != camera)
        return;
    mCameras.erase(it);
    delete camera;
}

// ---- Rendering --------------------------------------------------------------------------------

void SceneManager::cullSubtree(Node* node, Camera* camera, uint32_t mask, uint8_t firstRq, uint8_t lastRq,
                               const Camera* lodCamera)
{
    const Plane* planes = camera->getFrustumPlanes();
    // A far distance of 0 stands for no far limit, so that plane is left out of the test.
    const bool skipFar = camera->getFarClipDistance() == 0;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* current = stack.back();
        stack.pop_back();
        for (MovableObject* object : static_cast<SceneNode*>(current)->getAttachedObjects()) {
            // The cheap integer tests come first, so the box is tested against the planes only for
            // objects that can still be queued.
            const uint32_t flags = object->_getRawVisibilityFlags();
            if (!(flags & VisibilityFlags::LAYER_VISIBILITY) || !(flags & mask))
                continue;
            const uint8_t rq = object->getRenderQueueGroup();
            if (rq < firstRq || rq > lastRq)
                continue;
            if (!boxInFrustum(planes, skipFar, object->getWorldAabb()))
                continue;
            object->_updateRenderQueue(mRenderQueue.get(), camera, lodCamera);
        }
        for (Node* child : current->getChildren())
            stack.push_back(child);
    }
}

void SceneManager::_cullPhase01(Camera* camera, const Camera* lodCamera, Viewport* viewport, uint8_t firstRq,
                                uint8_t lastRq)
{
    // The update comes first because culling reads the world boxes. The queue is emptied even
    // without a camera, so a following _renderPhase02 finds nothing from an earlier cull.
    updateSceneGraph();
    mRenderQueue->clear();
    if (!camera)
        return;
    // Without a viewport all the RESERVED_VISIBILITY_FLAGS bits count; with one, its mask is cut
    // down to them. If no bit is left, nothing is queued, since flags & 0 is 0.
    const uint32_t mask = (viewport ? viewport->getVisibilityMask() : VisibilityFlags::RESERVED_VISIBILITY_FLAGS) &
                          VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    for (SceneNode* root : mRootNodes)
        cullSubtree(root, camera, mask, firstRq, lastRq, lodCamera ? lodCamera : camera);
}

void SceneManager::_renderPhase02(Camera* camera, const Camera* /*lodCamera*/, Viewport* viewport,
                                  uint8_t firstRq, uint8_t lastRq)
{
    // A viewport given here stays current for later calls, including _renderSingleObject; null
    // keeps the earlier one.
    if (viewport)
        mCurrentViewport = viewport;
    if (mDestRenderSystem)
        mDestRenderSystem->_beginRenderQueue(this, camera, mCurrentViewport, false);
    mRenderQueue->render(mDestRenderSystem, firstRq, lastRq);
}

void SceneManager::_renderSingleObject(Renderable* renderable, const MovableObject* movable, bool casterPass,
                                       bool /*dualParaboloid*/)
{
    if (mDestRenderSystem && renderable) {
        mDestRenderSystem->_beginRenderQueue(this, mCurrentViewport ? mCurrentViewport->getCamera() : nullptr,
                                             mCurrentViewport, casterPass);
    }
    if (mDestRenderSystem && renderable)
        mDestRenderSystem->_renderSingleRenderable(renderable, movable, movable ? movable->getRenderQueueGroup() : 0,
                                                   casterPass);
}

// ---- Worker threads ---------------------------------------------------------------------------

size_t SceneManager::getNumWorkerThreads() const
{
    return mWorkers->size();
}

void SceneManager::executeUserScalableTask(UniformScalableTask* task, bool bBlock)
{
    // Without bBlock the task object has to outlive this call, as the workers go on using it until
    // a wait returns.
    mWorkers->run(task);
    if (bBlock)
        mWorkers->wait();
}

void SceneManager::waitForPendingUserScalableTask()
{
    mWorkers->wait();
}

}  // namespace VORN
