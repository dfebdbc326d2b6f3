// The model object through which the built-in items of one owner (a wall, a beam or a column)
// are drawn and picked: one triangle mesh of the items' swept solids, the wires of position
// limiters and tie plates as bars of a child bar group, and plain lines in a child shape.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/PolygonData.h"
#include "model/BaseObject.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;
class RebarBatch;
class Shape3D;
class WallBuildIn_base;

// The 24 points (cos t, sin t), t = k * 2 pi / 24, shared by every build; made once on first use
// (thread-safe).
const std::array<VORN::Vector2, 24>& unitCircleTable();

// One solid of a build: a straight path and the profile at its first point, optionally a second
// profile at its second point (the solid then lofts from one to the other). A profile is a
// polygon with holes (outer first). Profile points are given in owner coordinates across the
// path: (x, y) for a path along z, (z, y) along x, (x, z) along y.
struct SweepSpec {
    using Profile = std::vector<std::vector<VORN::Vector2>>;
    std::vector<VORN::Vector3> path;
    Profile first;
    Profile second;
};

// The solid of one spec, its profile coordinates placed as stated above whatever frame the sweep
// builder uses; faces point out of the solid. Null for a path without length or an empty profile.
std::unique_ptr<MoveableMesh> sweepSpecMesh(const SweepSpec& spec);

class WallBuildIn_Mesh : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x10000000;

    // The six planes of the face split: the precast body's -x, +x, -y, +y faces, then the face
    // and inner planes of the last hand hole.
    enum FacePlane { kFaceMinusX, kFacePlusX, kFaceMinusY, kFacePlusY, kHandHoleFace, kHandHoleInner };

    // A wire shown as a bar: one polyline and its radius.
    struct Wire {
        std::vector<VORN::Vector3> points;
        float radius = 0.0f;
    };
    // A plain line: points with the arc value of the edge ending at each.
    struct Line {
        std::vector<std::pair<VORN::Vector3, float>> points;
    };

    WallBuildIn_Mesh();
    ~WallBuildIn_Mesh() override;

    const uint32_t& getTypeFlag() const override;
    // Rebuilds solids, wires and lines when renderDirty is set; an owner that has gone clears
    // everything.
    void updateRenderData() override;
    // When not removed and dirty: rebuild, attach, and hand the mesh over for picking.
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // Drops every item and marks the mesh for a rebuild, queued for refresh.
    void clearItems();

    // What a build of the current items makes, without touching the object (for the owner's
    // type: wall, beam or column; anything else builds nothing).
    struct Build {
        std::vector<SweepSpec> specs;
        std::vector<Wire> wires;
        std::vector<Line> lines;
        bool splitFaces = false;
        float handHoleFace = 0.0f, handHoleInner = 0.0f;
    };
    Build collectBuild(const BaseObject& ownerObject) const;

    uint8_t renderDirty = 1;
    uint8_t collisionDirty = 1, collisionDirtyEx = 1;
    std::vector<std::shared_ptr<WallBuildIn_base>> items;
    std::shared_ptr<MoveableMesh> mesh;
    // Polygons of `mesh` moved out because they lie on one of the face-split planes; their
    // indices still point into the mesh's positions.
    std::array<std::vector<PolygonData>, 6> facePolygons;
    RebarBatch* wireGroup = nullptr;
    Shape3D* lineShape = nullptr;
};

std::shared_ptr<WallBuildIn_Mesh> makeWallBuildInMesh();

}  // namespace zel
