// The local transform of a model object: held by its scene node once it has one, before that
// in a small detached record.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class SceneNode;
}

namespace zel {

class ArchiveWriter;
class Loader;

struct DetachedTransform {
    VORN::Vector3 position{0.0f, 0.0f, 0.0f};
    VORN::Vector3 scale{1.0f, 1.0f, 1.0f};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
};

class MultiThreadSceneNodePack {
public:
    MultiThreadSceneNodePack() = default;
    virtual ~MultiThreadSceneNodePack() = default;
    MultiThreadSceneNodePack(const MultiThreadSceneNodePack&) = delete;
    MultiThreadSceneNodePack& operator=(const MultiThreadSceneNodePack&) = delete;

    // With a node: the node takes the value, its subtree is reported static-dirty and a redraw
    // is requested. Without: stored in the detached record (created on first use).
    void setPosition(const VORN::Vector3& position);
    void setScale(const VORN::Vector3& scale);
    void setOrientation(const VORN::Quaternion& orientation);
    // setScale only when a component differs.
    void setScaleIfChanged(const VORN::Vector3& scale);

    VORN::Vector3 getPosition() const;
    VORN::Vector3 getScale() const;
    VORN::Quaternion getOrientation() const;
    // Scale, then rotation, then translation; relative to the parent node.
    VORN::Matrix4 getLocalMatrix() const;

    // Takes a node from the pool, hangs it under the static root and moves the detached values
    // into it. Nothing when there is a node already or no scene.
    void attachNode();
    // The node and its descendant scene nodes, breadth first, appended to the list.
    void collectNodes(std::vector<VORN::SceneNode*>& out) const;

    // Transform record: 0, or 1 and position, scale, orientation (x, y, z, w) as floats.
    void saveTransform(ArchiveWriter& writer) const;
    // Raises LoaderError when short; nothing is applied then.
    void loadTransform(Loader& loader);

    // Lets go of the node without touching the scene (its scene manager is about to go, and
    // destroys the node with it): the node's values move into the detached record, and the next
    // attachNode takes a node of the scene then current.
    void forgetNode();

    VORN::SceneNode* sceneNode() const { return node; }
    const DetachedTransform* detachedTransform() const { return detached.get(); }

protected:
    // Reports the subtree of the node as changed and asks for a redraw.
    void notifyNodeChanged();

    VORN::SceneNode* node = nullptr;
    std::unique_ptr<DetachedTransform> detached;
};

}  // namespace zel
