// A flat rectangle shown in the scene (a drawing range of a floor, a range picked in a dialog):
// a unit square scaled and turned by its node; all marked areas share one set of buffers.
#pragma once

#include "model/BaseObject.h"

namespace zel {

class Mark_Area : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x40000;

    void copyFrom(BaseObject& other) override;
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override { updateCollisionData(); }
    uint32_t updateMaterials() override;

    // Spans the rectangle with opposite corners a and b, one edge along edgeDirection, 0.001
    // below the ground plane.
    void setFrame(const VORN::Vector3& cornerA, const VORN::Vector3& cornerB, const VORN::Vector3& edgeDirection);

    VORN::Vector3 cornerA{0.0f, 0.0f, 0.0f};
    VORN::Vector3 cornerB{0.0f, 0.0f, 0.0f};
    VORN::Vector3 edgeDirection{0.0f, 0.0f, 0.0f};

    // The shared square (created on the first update).
    struct Square {
        SharedVector3Array positions, normals;
        SharedIndexArray lineIndices, triangleIndices, normalIndices;
    };
    static const Square* sharedSquare();
};

}  // namespace zel
