// The merged body of a whole prefabricated wall (kind 8, one per wall): the wall's concrete in one
// mesh, with the bay-window plates built onto the outer face of shear walls and the pockets of
// the key holes and built-in items cut into its faces.
#pragma once

#include <memory>
#include <vector>

#include "geometry/PolygonData.h"
#include "wallpart/subwall_base.h"

namespace zel {

class MoveableMesh;
class MultiLine;
class WallBuildIn_Mesh;

class subwall_allMerged : public subwall_base {
public:
    subwall_allMerged();
    ~subwall_allMerged() override;

    // The base steps, then the wall's own collision update.
    void updateCollisionData() override;
    void updateRenderData() override;
    // Rebuilds the body when its render data are dirty; true when it rebuilt the mesh.
    bool buildMergedBody();

    // Copies of the edge and triangle index arrays and of the polygons as they stood after the
    // window-plate step, before the key-hole and built-in cuts.
    std::vector<int> edgesBeforeCuts;
    std::vector<int> trianglesBeforeCuts;
    std::vector<PolygonData> polygonsBeforeCuts;

private:
    void addWindowPlateBulge(const Wall_prefab3D& wall);
    bool cutBuiltInOutlines(Wall_prefab3D& wall);
};

// Triangles, normals and edges of a body built from planar faces with holes: each face's normal
// is its outer loop's area normal, faces with holes are triangulated on their constraints, and
// every loop point lying on a triangle edge splits that edge.
void finishSolidMesh(MoveableMesh& mesh);

// Adds the rectangle (left, bottom)-(right, top) to the region by union; nothing when it has no
// area. The region is a list of outlines (first line the boundary, further lines holes).
void joinRectangle(std::vector<std::shared_ptr<MultiLine>>& region, const ElevationRect& rect);

}  // namespace zel
