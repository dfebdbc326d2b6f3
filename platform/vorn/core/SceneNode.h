// A node of the scene manager that carries movable objects.
#pragma once

#include <vector>

#include "vorn/core/Node.h"

namespace VORN {

class MovableObject;
class SceneManager;

class SceneNode : public Node {
public:
    using ObjectVec = std::vector<MovableObject*>;

    // Made only by the scene manager (SceneManager::createSceneNode, createChildSceneNode).
    SceneNode(IdType id, SceneManager* creator, SceneMemoryMgrTypes memoryType);
    ~SceneNode() override;

    SceneManager* getCreator() const { return mCreator; }

    // Attaches a movable that is attached nowhere; one attached elsewhere is moved here.
    void attachObject(MovableObject* object);
    // Detaches the movable; one not attached to this node is ignored.
    void detachObject(MovableObject* object);
    MovableObject* detachObject(size_t index);
    void detachAllObjects();
    size_t numAttachedObjects() const { return mAttached.size(); }
    MovableObject* getAttachedObject(size_t index) const { return mAttached.at(index); }
    const ObjectVec& getAttachedObjects() const { return mAttached; }

    // A new node of the creator, hung under this one.
    SceneNode* createChildSceneNode(SceneMemoryMgrTypes memoryType = SCENE_DYNAMIC,
                                    const Vector3& translate = Vector3::ZERO,
                                    const Quaternion& rotate = Quaternion::IDENTITY);
    SceneNode* getParentSceneNode() const { return static_cast<SceneNode*>(getParent()); }

    // Shows or hides every attached movable, and those of the children when cascading.
    void setVisible(bool visible, bool cascade = true);

    // Index in the creator's node list; kept by the scene manager.
    size_t _getGlobalIndex() const { return mGlobalIndex; }
    void _setGlobalIndex(size_t index) { mGlobalIndex = index; }

protected:
    void _notifyTransformChanged() override;

private:
    SceneManager* mCreator;
    ObjectVec mAttached;
    size_t mGlobalIndex = 0;
};

}  // namespace VORN
