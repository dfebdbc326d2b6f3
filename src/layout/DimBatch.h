// A model object owning a set of dimension items (the sizes of a slab region, the axis grid of a
// floor, the dimensions laid out for a member): their lines and ticks in shared vertex arrays
// and their value labels in one overlay text batch. It is also the event maintainer through
// which owners hear about typed values (event 8 of an item).
//
// The item list is guarded by the item mutex (every reader works on a copy); each item's
// vertices by its own spin lock. Edits and the per-frame update run on the application thread.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "render/MeshArrays.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Node.h"

namespace zel {

class DimItem;
class DynamicRenderable;
class TextBatch;

class DimBatch : public BaseObject, public VORN::Node::Listener, public EventMaintainer {
public:
    static constexpr uint32_t kTypeFlag = 0x200000;

    DimBatch();
    ~DimBatch() override;

    const uint32_t& getTypeFlag() const override;
    // Attach, rebuild and take the line list as the pick mesh (first dirty byte).
    void updateCollisionData() override;
    // Labels turned readable from above (second dirty byte).
    void updateCollisionDataEx() override;
    // The shared vertex and index arrays from the items (render-data dirty byte).
    void updateRenderData() override;
    void setLayerIndex(int value) override;
    // The base rule, then the tick renderable and the labels' renderables follow the lines.
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void setVisibilityFlags(uint32_t flags) override;
    void updateVisibility() override;
    uint32_t updateMaterials() override;
    // The base colours, then the ticks take the lines' colour.
    void updateColours() override;
    // Once: the base attachment, then the batch listens to its node and hangs the labels under it.
    void attachToScene() override;
    void forgetSceneObjects() override;

    // The node was updated: after a change, labels are turned again on the next frame.
    void nodeUpdated(const VORN::Node*) override;
    void nodeDestroyed(const VORN::Node*) override { listening_ = false; }
    void nodeTransformChanged(const VORN::Node*) override { nodeChanged = 1; }

    // A new item with its label from the text batch, linked to this batch's maintainer. The
    // batch must be held by a shared pointer (std::bad_weak_ptr otherwise).
    std::shared_ptr<DimItem> createDimItem();
    // As createDimItem, the item naming the model object it speaks for.
    std::shared_ptr<DimItem> createDimItem(const std::shared_ptr<BaseObject>& owner);
    // Destroys every item under the lock, clears the labels and marks the batch for redrawing.
    void clear();
    // A copy of the item list taken under the lock.
    std::vector<std::shared_ptr<DimItem>> items() const;
    // Label mirroring: on mirrors labels of items along X horizontally and those along Z
    // vertically; off mirrors none. Nothing happens when unchanged unless forced.
    void setMirrored(bool on, bool force);
    // Turns each label so that it reads from above, given the orientation of the batch's node.
    void orientLabels(const VORN::Quaternion& nodeOrientation);

    uint8_t mirrored = 0;
    uint8_t nodeChanged = 0;
    SharedVector3Array lineVertices;
    SharedVector3Array tickVertices;
    SharedIndexArray lineIndices;
    SharedIndexArray tickIndices;
    VORN::Aabb bounds;
    std::shared_ptr<TextBatch> labels;
    // The ticks' renderable (render queue group 15); the lines go through the object's own.
    DynamicRenderable* tickRenderable = nullptr;
    // Set when the last upload found no line work (the renderables' geometry is cleared).
    bool noGeometry = true;

private:
    // The line list as pick mesh and line renderable, the ticks in their own renderable.
    void upload();
    // The labels' renderables take the mask, kept to the text batch's own layer bit.
    void applyLabelMask(uint32_t mask);
    bool listening_ = false;
    std::vector<std::shared_ptr<DimItem>> items_;
    mutable VORN::LightweightMutex itemMutex_;
};

}  // namespace zel
