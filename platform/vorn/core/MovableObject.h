// Something that can be attached to a scene node and shown: its renderables, visibility and
// query flags, render-queue group, and local and world bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Aabb.h"
#include "vorn/core/SceneTypes.h"

namespace VORN {

class Camera;
class MovableObjectFactory;
struct MovableObjectList;
class ObjectMemoryManager;
class Renderable;
class RenderQueue;
class SceneManager;
class SceneNode;

class MovableObject {
public:
    using RenderableArray = std::vector<Renderable*>;

    MovableObject(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                  uint8_t renderQueueId);
    virtual ~MovableObject();
    MovableObject(const MovableObject&) = delete;
    MovableObject& operator=(const MovableObject&) = delete;

    IdType getId() const { return mId; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    virtual const std::string& getMovableType() const = 0;

    SceneManager* _getManager() const { return mManager; }
    ObjectMemoryManager* _getObjectMemoryManager() const { return mObjectMemoryManager; }
    bool isStatic() const;
    MovableObjectFactory* _getCreator() const { return mCreator; }
    void _notifyCreator(MovableObjectFactory* factory) { mCreator = factory; }

    // ---- Attachment -------------------------------------------------------------------------
    SceneNode* getParentNode() const { return mParentNode; }
    SceneNode* getParentSceneNode() const { return mParentNode; }
    bool isAttached() const { return mParentNode != nullptr; }
    void detachFromParent();
    // Told by the scene node on attach (node) and detach (null).
    virtual void _notifyAttached(SceneNode* parent);
    // True when attached to a node that hangs under one of the scene manager's roots.
    bool isInScene() const;

    // ---- Visibility ---------------------------------------------------------------------------
    // Shown or hidden, whatever the layer bits say.
    void setVisible(bool visible);
    bool getVisible() const;
    // Visible and in the scene (its node chain reaches a root).
    bool isVisible() const { return getVisible() && isInScene(); }

    // The user's layer bits; the engine's reserved bits are kept as they are.
    void setVisibilityFlags(uint32_t flags);
    void addVisibilityFlags(uint32_t flags);
    void removeVisibilityFlags(uint32_t flags);
    uint32_t getVisibilityFlags() const;
    // The whole word including the engine's reserved bits.
    uint32_t _getRawVisibilityFlags() const { return mVisibilityFlags; }

    void setQueryFlags(uint32_t flags) { mQueryFlags = flags; }
    void addQueryFlags(uint32_t flags) { mQueryFlags |= flags; }
    void removeQueryFlags(uint32_t flags) { mQueryFlags &= ~flags; }
    uint32_t getQueryFlags() const { return mQueryFlags; }

    virtual void setRenderQueueGroup(uint8_t queueId) { mRenderQueueId = queueId; }
    uint8_t getRenderQueueGroup() const { return mRenderQueueId; }

    // ---- Bounds -------------------------------------------------------------------------------
    // Sets the local box and, from it, the local radius; the world box follows at the next
    // scene-graph update.
    void setLocalAabb(const Aabb& box);
    // The local box with the caller's radius (none derived from the box); the world box
    // follows as after setLocalAabb.
    void setLocalBounds(const Aabb& box, Real radius);
    const Aabb& getLocalAabb() const { return mLocalAabb; }
    void setLocalRadius(Real radius) { mLocalRadius = radius; }
    Real getLocalRadius() const { return mLocalRadius; }
    // As of the last scene-graph update (null while not in the scene).
    const Aabb& getWorldAabb() const { return mWorldAabb; }
    Real getWorldRadius() const { return mWorldRadius; }
    // Recomputed now from the node chain.
    Aabb getWorldAabbUpdated();
    // The same box from the node chain's current local transforms, writing neither the cached
    // box nor the nodes' derived transforms: for threads that only read the scene.
    Aabb computeWorldAabb() const;
    // Recomputes the world box and radius from the parent node's cached transform.
    void _updateWorldBounds();

    // ---- Rendering ----------------------------------------------------------------------------
    const RenderableArray& getRenderables() const { return mRenderables; }
    RenderableArray& _getRenderables() { return mRenderables; }
    // Adds this object's renderables to the queue; called for objects that passed culling.
    virtual void _updateRenderQueue(RenderQueue* queue, Camera* camera, const Camera* lodCamera);
    // Told when the object's static node was reported changed.
    virtual void _notifyStaticDirty() const {}

protected:
    RenderableArray mRenderables;

private:
    friend class SceneManager;
    // The scene manager's handles on this object: its slot in the list of its type, and its
    // slot in the list of objects whose world box waits for the next update (none: npos).
    // They make removal and repeated notifications constant-time.
    static constexpr size_t kNoSlot = size_t(-1);
    MovableObjectList* mTypeList = nullptr;
    size_t mTypeSlot = kNoSlot;
    size_t mAabbDirtySlot = kNoSlot;

    IdType mId;
    std::string mName;
    ObjectMemoryManager* mObjectMemoryManager;
    SceneManager* mManager;
    MovableObjectFactory* mCreator = nullptr;
    SceneNode* mParentNode = nullptr;

    uint32_t mVisibilityFlags;
    uint32_t mQueryFlags = 0xFFFFFFFFu;
    uint8_t mRenderQueueId;

    Aabb mLocalAabb;
    Aabb mWorldAabb;
    Real mLocalRadius = 0;
    Real mWorldRadius = 0;
};

}  // namespace VORN
