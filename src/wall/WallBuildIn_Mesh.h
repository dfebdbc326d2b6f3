// The model object through which the built-in items of one owner are drawn and picked: one
// triangle mesh of the items' solids. This version builds the cable boxes on a column's faces;
// the wall and beam item solids, wires and lines come with the wall code.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/PolygonData.h"
#include "model/BaseObject.h"

namespace zel {

class MoveableMesh;
class WallBuildIn_base;

class WallBuildIn_Mesh : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x10000000;

    WallBuildIn_Mesh();
    ~WallBuildIn_Mesh() override;

    const uint32_t& getTypeFlag() const override;
    // Rebuilds the solids when renderDirty is set; an owner that has gone clears everything.
    void updateRenderData() override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;

    uint8_t renderDirty = 1;
    uint8_t collisionDirty = 1, collisionDirtyEx = 1;
    std::vector<std::shared_ptr<WallBuildIn_base>> items;
    std::shared_ptr<MoveableMesh> mesh;
    // Polygons of the solids lying on the wall's -x, +x, -y and +y precast faces and on the two
    // hand-hole planes (face, inner face), indexing `mesh`'s positions; the outlines the merged
    // body cuts out of its faces.
    std::array<std::vector<PolygonData>, 6> facePolygons;
};

std::shared_ptr<WallBuildIn_Mesh> makeWallBuildInMesh();

}  // namespace zel
