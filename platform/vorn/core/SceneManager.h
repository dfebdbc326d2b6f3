// The CPU scene: two node trees (dynamic and static), the movable objects made by type name,
// cameras, the scene-graph update, culling into the render queue, and the worker threads that
// run scalable tasks.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/NameValuePairList.h"
#include "vorn/core/ObjectMemoryManager.h"
#include "vorn/core/SceneTypes.h"

namespace VORN {

class Camera;
class ManualObject;
class MovableObject;
class MovableObjectFactory;
class Node;
class Renderable;
class RenderQueue;
class RenderSystem;
class Root;
class SceneNode;
class UniformScalableTask;
class Viewport;
class WorkerSet;

// The movables of one type in the order they were made. A destroyed object leaves an empty
// slot (its neighbours keep their places and the order stays that of making); the slots are
// squeezed out once they are half the list, so removal is constant-time on average.
struct MovableObjectList {
    std::vector<MovableObject*> slots;
    size_t holes = 0;
    size_t live() const { return slots.size() - holes; }
};

class SceneManager {
public:
    // Made by Root::createSceneManager. numWorkerThreads below 1 counts as 1.
    SceneManager(Root* root, const std::string& instanceName, size_t numWorkerThreads,
                 InstancingThreadedCullingMethod cullingMethod);
    virtual ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    const std::string& getName() const { return mName; }
    const std::string& getTypeName() const;
    InstancingThreadedCullingMethod getCullingMethod() const { return mCullingMethod; }

    // ---- Nodes --------------------------------------------------------------------------------
    SceneNode* getRootSceneNode(SceneMemoryMgrTypes type = SCENE_DYNAMIC) const;
    // A node without a parent; hang it under a root (or another node) to put it in the scene.
    SceneNode* createSceneNode(SceneMemoryMgrTypes type = SCENE_DYNAMIC);
    // Detaches its objects, takes it out of its parent and leaves its children without parent.
    // The roots and nodes of other managers are refused with the engine exception.
    void destroySceneNode(SceneNode* node);
    size_t getNumSceneNodes() const { return mNodes.size(); }

    // Static nodes are updated only after they were reported changed (node setters do so).
    void notifyStaticDirty(Node* node);
    // The same for a node known to be a scene node (no type test to reach its objects).
    void notifyStaticDirty(SceneNode* node);
    // The movable's world box is recomputed at the next update (once, however often it is told).
    void notifyStaticAabbDirty(MovableObject* movable);
    // Movables waiting for that update.
    size_t getNumAabbDirty() const { return mAabbDirty.size(); }
    // Brings derived transforms and world boxes up to date.
    void updateSceneGraph();

    // ---- Movable objects ----------------------------------------------------------------------
    ObjectMemoryManager* _getEntityMemoryManager(SceneMemoryMgrTypes type) { return &mMemoryManagers[type]; }
    // Made by the factory registered with the root under typeName; an unknown name raises the
    // engine exception (item not found).
    MovableObject* createMovableObject(const std::string& typeName, ObjectMemoryManager* objectMemoryManager,
                                       const NameValuePairList* params = nullptr);
    // The same through a factory the caller already holds (it need not be registered): no look-up
    // by name.
    MovableObject* createMovableObject(MovableObjectFactory* factory, ObjectMemoryManager* objectMemoryManager,
                                       const NameValuePairList* params = nullptr);
    // Destroys an object this manager made, through its factory; null and foreign objects are
    // ignored. Constant time: the object knows its slot.
    void destroyMovableObject(MovableObject* movable);
    void destroyAllMovableObjectsByType(const std::string& typeName);
    size_t getNumMovableObjects(const std::string& typeName) const;

    ManualObject* createManualObject(SceneMemoryMgrTypes type = SCENE_DYNAMIC);
    void destroyManualObject(ManualObject* object);

    // A camera attached to a new node under the dynamic root. Names are unique per manager;
    // a taken name raises the engine exception.
    Camera* createCamera(const std::string& name, bool isVisible = true, bool forCubemapping = false);
    Camera* findCamera(const std::string& name) const;
    void destroyCamera(Camera* camera);

    // ---- Rendering ----------------------------------------------------------------------------
    RenderQueue* getRenderQueue() const { return mRenderQueue.get(); }
    RenderSystem* getDestinationRenderSystem() const { return mDestRenderSystem; }
    void _setDestinationRenderSystem(RenderSystem* rs) { mDestRenderSystem = rs; }
    void _setViewport(Viewport* viewport) { mCurrentViewport = viewport; }
    Viewport* getCurrentViewport() const { return mCurrentViewport; }

    // Fills the render queue with what the camera sees in groups firstRq..lastRq: visible
    // objects in the scene whose layer bits meet the viewport's mask and whose world box meets
    // the frustum. The scene graph is brought up to date first.
    void _cullPhase01(Camera* camera, const Camera* lodCamera, Viewport* viewport, uint8_t firstRq, uint8_t lastRq);
    // Draws the queued groups firstRq..lastRq.
    void _renderPhase02(Camera* camera, const Camera* lodCamera, Viewport* viewport, uint8_t firstRq,
                        uint8_t lastRq);
    // Draws one renderable now, outside the queue.
    void _renderSingleObject(Renderable* renderable, const MovableObject* movable, bool casterPass,
                             bool dualParaboloid);

    void setShadowDirectionalLightExtrusionDistance(float distance) { mShadowExtrusionDistance = distance; }
    float getShadowDirectionalLightExtrusionDistance() const { return mShadowExtrusionDistance; }
    void setShadowFarDistance(float distance) { mShadowFarDistance = distance; }
    float getShadowFarDistance() const { return mShadowFarDistance; }

    // ---- Worker threads -----------------------------------------------------------------------
    size_t getNumWorkerThreads() const;
    // Runs task->execute(i, n) once on each of the n workers. With bBlock the call returns when
    // all are done; otherwise waitForPendingUserScalableTask does. An exception raised by the
    // task is rethrown by whichever call waits for it.
    void executeUserScalableTask(UniformScalableTask* task, bool bBlock);
    void waitForPendingUserScalableTask();

    // Told by a movable that is being destroyed.
    void _notifyMovableDestroyed(MovableObject* movable);

private:
    IdType nextId() { return ++mLastId; }
    void registerMovable(MovableObject* movable);
    // Takes the object out of its type list; false when this manager does not list it.
    bool unregisterMovable(MovableObject* movable);
    void dropAabbDirty(MovableObject* movable);
    static void destroyThroughCreator(MovableObject* movable);
    void updateSubtree(Node* node, bool parentUpdated, bool dynamicTree);
    void cullSubtree(Node* node, Camera* camera, uint32_t mask, uint8_t firstRq, uint8_t lastRq,
                     const Camera* lodCamera);

    Root* mRoot;
    std::string mName;
    InstancingThreadedCullingMethod mCullingMethod;
    IdType mLastId = 0;

    ObjectMemoryManager mMemoryManagers[NUM_SCENE_MEMORY_MANAGER_TYPES] = {ObjectMemoryManager(SCENE_DYNAMIC),
                                                                           ObjectMemoryManager(SCENE_STATIC)};
    std::vector<SceneNode*> mNodes;
    SceneNode* mRootNodes[NUM_SCENE_MEMORY_MANAGER_TYPES] = {nullptr, nullptr};
    // Set by any node change; the static tree is only walked while it is set. Worker tasks that
    // move nodes of their own (each floor's build its floor) set it at once, and the update on
    // the application thread takes it: hence atomic.
    std::atomic<bool> mStaticDirty{true};

    std::map<std::string, MovableObjectList> mMovables;
    // The list of the type made last, so that a run of one type skips the look-up by name.
    const std::string* mLastType = nullptr;
    MovableObjectList* mLastList = nullptr;
    // Movables whose world box waits for the next update, each once (its slot is kept in it).
    std::vector<MovableObject*> mAabbDirty;
    std::map<std::string, Camera*> mCameras;

    std::unique_ptr<RenderQueue> mRenderQueue;
    RenderSystem* mDestRenderSystem = nullptr;
    Viewport* mCurrentViewport = nullptr;
    float mShadowExtrusionDistance = 0;
    float mShadowFarDistance = 0;

    std::unique_ptr<WorkerSet> mWorkers;
};

}  // namespace VORN
