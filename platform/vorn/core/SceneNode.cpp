/*
 * Keeps a node's list of movables and each movable's back link in step: the list changes first,
 * then the object hears its new node, or null, through _notifyAttached. The list holds plain
 * pointers and nothing here deletes a movable. Children are made by the creator and then hung
 * under this node.
 */
#include "vorn/core/SceneNode.h"

#include <algorithm>

#include "vorn/core/MovableObject.h"
#include "vorn/core/SceneManager.h"

namespace VORN {

SceneNode::SceneNode(IdType id, SceneManager* creator, SceneMemoryMgrTypes memoryType)
    : Node(id, memoryType), mCreator(creator)
{
}

SceneNode::~SceneNode()
{
    detachAllObjects();
}

void SceneNode::attachObject(MovableObject* object)
{
    if (!object)
        return;
    if (SceneNode* previous = object->getParentSceneNode()) {
        if (previous == this)
            return;
        // The old node lets go first, so the object is never in two lists and hears null before it
        // hears this node.
        previous->detachObject(object);
    }
    mAttached.push_back(object);
    object->_notifyAttached(this);
}

void SceneNode::detachObject(MovableObject* object)
{
    auto it = std::find(mAttached.begin(), mAttached.end(), object);
    if (it == mAttached.end())
        return;
    mAttached.erase(it);
    object->_notifyAttached(nullptr);
}

MovableObject* SceneNode::detachObject(size_t index)
{
    // A bad index throws std::out_of_range here, before anything has changed.
    MovableObject* object = mAttached.at(index);
    detachObject(object);
    return object;
}

void SceneNode::detachAllObjects()
{
    // The loop runs over a local list, so a callback that attaches to this node cannot invalidate
    // the iteration.
    ObjectVec objects;
    objects.swap(mAttached);
    for (MovableObject* object : objects)
        object->_notifyAttached(nullptr);
    // The list's room stays with the node (pooled nodes take new objects again) unless the
    // objects were given another meanwhile.
    if (mAttached.empty()) {
        objects.clear();
        objects.swap(mAttached);
    }
}

SceneNode* SceneNode::createChildSceneNode(SceneMemoryMgrTypes memoryType, const Vector3& translate,
                                           const Quaternion& rotate)
{
    SceneNode* child = mCreator->createSceneNode(memoryType);
    child->setPosition(translate);
    child->setOrientation(rotate);
    addChild(child);
    return child;
}

void SceneNode::setVisible(bool visible, bool cascade)
{
    for (MovableObject* object : mAttached)
        object->setVisible(visible);
    if (cascade) {
        // The cast is unchecked: each child must itself be a SceneNode.
        for (Node* child : getChildren())
            static_cast<SceneNode*>(child)->setVisible(visible, true);
    }
}

void SceneNode::_notifyTransformChanged()
{
    // Dynamic nodes hanging under static ones are found through the static walk too, so every
    // change is reported.
    if (mCreator)
        mCreator->notifyStaticDirty(this);
}

}  // namespace VORN
