// Display of the repeated storeys of a floor layer: the meshes of the floor's members copied
// once per further storey, lifted by the storey height each time, in one grey mesh.
#pragma once

#include <memory>

#include "model/BaseObject.h"

namespace zel {

class MoveableMesh;

class MergedDuplicateLayer : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x20;

    MergedDuplicateLayer();
    ~MergedDuplicateLayer() override;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;

    const std::shared_ptr<MoveableMesh> mesh;
};

}  // namespace zel
