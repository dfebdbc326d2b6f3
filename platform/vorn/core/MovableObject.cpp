/*
 * Holds what decides how an object on a scene node is shown and bounded: a visibility word, a
 * local box with its radius, and the world bounds derived from them. A new parent or local box is
 * only reported to the scene manager; _updateWorldBounds writes the world values later from the
 * node's cached transform, so nodes must be updated before their objects. computeWorldAabb gets
 * the box without writing anything.
 */
#include "vorn/core/MovableObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vorn/core/ObjectMemoryManager.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

namespace VORN {

MovableObject::MovableObject(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                             uint8_t renderQueueId)
    : mId(id),
      mObjectMemoryManager(objectMemoryManager),
      mManager(manager),
      mVisibilityFlags(VisibilityFlags::RESERVED_VISIBILITY_FLAGS | VisibilityFlags::LAYER_VISIBILITY),
      mRenderQueueId(renderQueueId),
      mLocalAabb(Aabb::BOX_NULL),
      mWorldAabb(Aabb::BOX_NULL)
{
}

MovableObject::~MovableObject()
{
    // Detaching comes first because it can lead to _notifyAttached, which reports this object to
    // the manager; news of the destruction has to come last. During this destructor that virtual
    // call reaches this class's version, not an override.
    detachFromParent();
    if (mManager)
        mManager->_notifyMovableDestroyed(this);
}

bool MovableObject::isStatic() const
{
    return mObjectMemoryManager && mObjectMemoryManager->getMemoryManagerType() == SCENE_STATIC;
}

void MovableObject::detachFromParent()
{
    if (mParentNode)
        mParentNode->detachObject(this);
}

void MovableObject::_notifyAttached(SceneNode* parent)
{
    mParentNode = parent;
    // A detach (null parent) is reported too, since the world box then has to become null.
    if (mManager)
        mManager->notifyStaticAabbDirty(this);
}

bool MovableObject::isInScene() const
{
    if (!mParentNode || !mManager)
        return false;
    // A subtree that hangs under neither root ends at some other top node and gives false.
    const Node* top = mParentNode;
    while (top->getParent())
        top = top->getParent();
    return top == mManager->getRootSceneNode(SCENE_DYNAMIC) || top == mManager->getRootSceneNode(SCENE_STATIC);
}

void MovableObject::setVisible(bool visible)
{
    if (visible)
        mVisibilityFlags |= VisibilityFlags::LAYER_VISIBILITY;
    else
        mVisibilityFlags &= ~VisibilityFlags::LAYER_VISIBILITY;
}

bool MovableObject::getVisible() const
{
    return (mVisibilityFlags & VisibilityFlags::LAYER_VISIBILITY) != 0;
}

void MovableObject::setVisibilityFlags(uint32_t flags)
{
    // Despite its name, the mask picks the bits callers may change; those outside it keep their
    // value.
    mVisibilityFlags = (mVisibilityFlags & ~VisibilityFlags::RESERVED_VISIBILITY_FLAGS) |
                       (flags & VisibilityFlags::RESERVED_VISIBILITY_FLAGS);
}

void MovableObject::addVisibilityFlags(uint32_t flags)
{
    mVisibilityFlags |= flags & VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
}

void MovableObject::removeVisibilityFlags(uint32_t flags)
{
    mVisibilityFlags &= ~(flags & VisibilityFlags::RESERVED_VISIBILITY_FLAGS);
}

uint32_t MovableObject::getVisibilityFlags() const
{
    return mVisibilityFlags & VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
}

void MovableObject::setLocalAabb(const Aabb& box)
{
    mLocalAabb = box;
    mLocalRadius = box.isInfinite() ? std::numeric_limits<Real>::infinity() : box.getRadius();
    // The world box must follow even when the caller forgets to report the change.
    if (mManager && mParentNode)
        mManager->notifyStaticAabbDirty(this);
}

void MovableObject::setLocalBounds(const Aabb& box, Real radius)
{
    mLocalAabb = box;
    mLocalRadius = radius;
    if (mManager && mParentNode)
        mManager->notifyStaticAabbDirty(this);
}

void MovableObject::_updateWorldBounds()
{
    if (!mParentNode) {
        mWorldAabb = Aabb::BOX_NULL;
        mWorldRadius = 0;
        return;
    }
    // An infinite box skips the radius scaling as well: infinity times a zero scale would be NaN.
    if (mLocalAabb.isInfinite()) {
        mWorldAabb = Aabb::BOX_INFINITE;
        mWorldRadius = std::numeric_limits<Real>::infinity();
        return;
    }
    mWorldAabb = mLocalAabb;
    mWorldAabb.transformAffine(mParentNode->_getFullTransform());
    const Vector3& s = mParentNode->_getDerivedScale();
    // A sphere cannot stretch per axis, so the largest absolute scale counts: radius 2 under scale
    // (1, -3, 2) becomes 6.
    const Real maxScale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    mWorldRadius = mLocalRadius * maxScale;
}

Aabb MovableObject::getWorldAabbUpdated()
{
    // _updateWorldBounds reads only cached node values, so the chain is refreshed first.
    if (mParentNode)
        mParentNode->_getFullTransformUpdated();
    _updateWorldBounds();
    return mWorldAabb;
}

Aabb MovableObject::computeWorldAabb() const
{
    if (!mParentNode)
        return Aabb::BOX_NULL;
    if (mLocalAabb.isInfinite())
        return Aabb::BOX_INFINITE;
    Aabb box = mLocalAabb;
    box.transformAffine(mParentNode->_computeFullTransform());
    return box;
}

void MovableObject::_updateRenderQueue(RenderQueue* queue, Camera* camera, const Camera* lodCamera)
{
    for (Renderable* renderable : mRenderables)
        queue->addRenderable(mRenderQueueId, renderable, this);
}

}  // namespace VORN
