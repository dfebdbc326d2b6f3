/*
 * Keeps an object's position, scale and orientation in one of two places: its scene node, or a
 * heap record while it has no node. Setters and getters test the node first, so callers need not
 * know which place is in use. attachNode moves the values into a node and forgetNode moves them
 * back, so a transform outlives its scene. Loading goes through the same setters.
 */
#include "render/MultiThreadSceneNodePack.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

void MultiThreadSceneNodePack::notifyNodeChanged()
{
    // Each node is reported to the manager that created it, not to the scene current now.
    std::vector<VORN::SceneNode*> nodes;
    collectNodes(nodes);
    for (VORN::SceneNode* n : nodes)
        n->getCreator()->notifyStaticDirty(n);
    requestRedraw();
}

void MultiThreadSceneNodePack::setPosition(const VORN::Vector3& position)
{
    if (node) {
        node->setPosition(position);
        notifyNodeChanged();
        return;
    }
    // The record's other two values start at their defaults, so a first setPosition leaves the
    // getters answering unit scale and identity rotation.
    if (!detached)
        detached = std::make_unique<DetachedTransform>();
    detached->position = position;
}

void MultiThreadSceneNodePack::setScale(const VORN::Vector3& scale)
{
    if (node) {
        node->setScale(scale);
        notifyNodeChanged();
        return;
    }
    if (!detached)
        detached = std::make_unique<DetachedTransform>();
    detached->scale = scale;
}

void MultiThreadSceneNodePack::setOrientation(const VORN::Quaternion& orientation)
{
    if (node) {
        node->setOrientation(orientation);
        notifyNodeChanged();
        return;
    }
    if (!detached)
        detached = std::make_unique<DetachedTransform>();
    detached->orientation = orientation;
}

void MultiThreadSceneNodePack::setScaleIfChanged(const VORN::Vector3& scale)
{
    // Comparing through getScale works with or without a node. Setting 1, 1, 1 on an untouched
    // object creates no record, so saveTransform still writes a lone 0.
    const VORN::Vector3 current = getScale();
    if (current.x != scale.x || current.y != scale.y || current.z != scale.z)
        setScale(scale);
}

VORN::Vector3 MultiThreadSceneNodePack::getPosition() const
{
    if (node)
        return node->getPosition();
    return detached ? detached->position : VORN::Vector3::ZERO;
}

VORN::Vector3 MultiThreadSceneNodePack::getScale() const
{
    if (node)
        return node->getScale();
    return detached ? detached->scale : VORN::Vector3::UNIT_SCALE;
}

VORN::Quaternion MultiThreadSceneNodePack::getOrientation() const
{
    if (node)
        return node->getOrientation();
    return detached ? detached->orientation : VORN::Quaternion::IDENTITY;
}

VORN::Matrix4 MultiThreadSceneNodePack::getLocalMatrix() const
{
    VORN::Matrix4 m;
    m.makeTransform(getPosition(), getScale(), getOrientation());
    return m;
}

void MultiThreadSceneNodePack::attachNode()
{
    if (node)
        return;
    VORN::SceneNode* fresh = acquireSceneNode();
    // The detached record is still whole here, so a later call can try again.
    if (!fresh)
        return;
    modelScene()->getRootSceneNode(VORN::SCENE_STATIC)->addChild(fresh);
    node = fresh;
    // Written straight to the node instead of through the setters, so one report below covers all
    // three values. Dropping the record leaves the node as the only holder.
    if (detached) {
        node->setPosition(detached->position);
        node->setScale(detached->scale);
        node->setOrientation(detached->orientation);
        detached.reset();
    }
    node->getCreator()->notifyStaticDirty(node);
    requestRedraw();
}

void MultiThreadSceneNodePack::forgetNode()
{
    if (!node)
        return;
    // Filled aside and installed last: if the allocation throws, the node is still in place.
    auto values = std::make_unique<DetachedTransform>();
    values->position = node->getPosition();
    values->scale = node->getScale();
    values->orientation = node->getOrientation();
    detached = std::move(values);
    node = nullptr;
}

void MultiThreadSceneNodePack::collectNodes(std::vector<VORN::SceneNode*>& out) const
{
    if (!node)
        return;
    // The list doubles as the queue. Starting at its old size keeps entries the caller already had
    // from being expanded, and an index stays valid when push_back reallocates. A node with
    // children A and B, where A has child C, appends node, A, B, C.
    size_t at = out.size();
    out.push_back(node);
    for (; at < out.size(); ++at)
        for (VORN::Node* child : out[at]->getChildren())
            if (auto* sceneChild = dynamic_cast<VORN::SceneNode*>(child))
                out.push_back(sceneChild);
}

void MultiThreadSceneNodePack::saveTransform(ArchiveWriter& writer) const
{
    if (!node && !detached) {
        writer.writeVarint(0);
        return;
    }
    writer.writeVarint(1);
    const VORN::Vector3 p = getPosition();
    const VORN::Vector3 s = getScale();
    const VORN::Quaternion q = getOrientation();
    for (float f : {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w})
        writer.writeFloat(f);
}

void MultiThreadSceneNodePack::loadTransform(Loader& loader)
{
    int32_t present = 0;
    loader.readIntOrThrow(present);
    // With any other value the current transform stays as it is.
    if (present != 1)
        return;
    // The ten floats are read before the first setter runs, so a short record changes nothing.
    float v[10];
    for (int i = 0; i < 10; ++i) {
        if (i % 3 == 0 && i < 9 && loader.atEnd())
            throw LoaderError();
        if (!loader.readFloat(v[i]))
            throw LoaderError();
    }
    // w comes last in the record but first in the constructor, hence v[9] ahead of v[6] to v[8].
    setPosition(VORN::Vector3(v[0], v[1], v[2]));
    setScale(VORN::Vector3(v[3], v[4], v[5]));
    setOrientation(VORN::Quaternion(v[9], v[6], v[7], v[8]));
}

}  // namespace zel
