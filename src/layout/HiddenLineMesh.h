// A closed triangle mesh held for one drawing or one check, with a point-inside test: splits
// polylines into the pieces that run outside and inside it (bar pieces inside a member's
// concrete, tube parts inside a host member).
#pragma once

#include <cstdint>
#include <vector>
#include <memory>

#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MultiLine;
struct ProjectionSet;

namespace cgal {
struct SolidQuery;
}

class HiddenLineMesh {
public:
    HiddenLineMesh() = default;
    ~HiddenLineMesh();
    HiddenLineMesh(const HiddenLineMesh&) = delete;
    HiddenLineMesh& operator=(const HiddenLineMesh&) = delete;

    // Forgets the held mesh; with both arrays given, holds the mesh of one triangle per index
    // triple. The arrays are copied, so the caller's may change or go afterwards.
    void setMesh(const Vector3Array* points, const IndexArray* indices);
    // The same with arrays whose ownership is shared: they are read, never changed.
    void setMesh(std::shared_ptr<const Vector3Array> points, std::shared_ptr<const IndexArray> indices);
    // Empties the object; only this and setMesh change the held mesh.
    void clear() { setMesh(nullptr, nullptr); }
    bool hasMesh() const { return points != nullptr; }
    // 1 inside, 0 on the boundary, -1 outside (also without a mesh). A closed mesh (every edge
    // of the welded triangles shared by exactly two of them) is asked through the kernel's
    // side-of-mesh test; any other soup by the parity of the crossings of three rays, the
    // majority deciding.
    int classify(const VORN::Vector3& point) const;
    // Whether the welded triangles form a closed surface (false without a mesh).
    bool isClosed() const { return closed; }
    // The held arrays (null without a mesh): three points per triangle through the indices.
    const Vector3Array* meshPoints() const { return points.get(); }
    const IndexArray* meshIndices() const { return indices.get(); }

    // Each line's edges (tessellated at detail 6) are split where they cross the mesh's
    // triangles; each run of consecutive pieces whose midpoints are inside (outside or on the
    // boundary) becomes one open line of `inside` (`outside`), with the input line's radius.
    // Nothing happens without a mesh.
    void splitLinesAtMesh(MultiLine& lines, MultiLine& outside, MultiLine& inside) const;
    // The same for lines held relative to `offset` (a bar's lines and position): the pieces come
    // out moved by it. The lines' arc caches are used as they are (built when stale).
    void splitLinesAtMesh(MultiLine& lines, const VORN::Vector3& offset, MultiLine& outside, MultiLine& inside) const;

    // Brings a tube set from its source's coordinates into the view: into world space by the
    // object matrix and orientation, cut at the held mesh (parts inside it go), into view space,
    // rings aligned, with clip cut back to the side of the view plane asked for (behind it, or
    // with keepFront the rest), and a cap ring added at the visible extreme of every bend whose
    // plane is seen edge-on while its chord runs in depth. The depth axis is that of the source's
    // coordinates; the cut frames its caps against the view's depth axis in world space.
    void placeTubeInView(ProjectionSet& set, const VORN::Matrix4& viewMatrix, const VORN::Quaternion& viewOrientation,
                         const VORN::Matrix4& objectMatrix, const VORN::Quaternion& objectOrientation,
                         const VORN::Vector3& depthAxis, bool clipAtViewPlane, bool keepFront) const;
    // In world space: bends whose centre lies inside the mesh go; every chain is cut where it
    // crosses a triangle (caps lying in the triangle's plane) and the pieces inside are dropped.
    // False, the set unchanged, without a mesh.
    bool splitTubeAtMesh(ProjectionSet& set, const VORN::Vector3& worldDepthAxis) const;

    // The tube view stage and the projections built on it take their former, plainer forms on
    // a thread that sets this (the drawings' tests compare whole sheets drawn either way).
    static thread_local bool formerTubeStageOnThisThread;
    // The view stage lists a set's records by sorting their occurrences, as it did before each
    // record was marked with the walk that took it, on a thread that sets this (for comparisons).
    static thread_local bool sortedRecordWalkOnThisThread;

private:
    // Bounding-volume tree over the triangles, so that an edge meets only the triangles whose
    // boxes its own box touches. Nodes hold a box and either two children or a run of `order`.
    struct Node {
        float lo[3], hi[3];
        int32_t first, count;  // leaf: first index into order and count; inner: count 0, children first, first + 1
    };
    // The same tree with every second level folded in: a node holds the boxes of up to four
    // nodes of the binary tree (its grandchildren, or a child that is a leaf), tested together.
    // A triangle's leaf is reached exactly when the binary walk would reach it.
    struct WideNode {
        alignas(16) float lo[3][4];
        alignas(16) float hi[3][4];
        int32_t child[4];  // a wide node, or -1 - the binary leaf
        int32_t count;
    };
    void buildTree();
    int32_t buildWide(int32_t binary);
    template <class F>
    void forTrianglesNear(const float lo[3], const float hi[3], F&& visit) const;
    int classifyByRayParity(const VORN::Vector3& point) const;

    std::vector<Node> nodes;
    std::vector<WideNode> wide;
    std::vector<int32_t> order;  // triangle numbers (index triple k / 3), leaves' runs
    cgal::SolidQuery* query = nullptr;  // closed meshes only
    std::shared_ptr<const Vector3Array> points;
    std::shared_ptr<const IndexArray> indices;
    bool closed = false;
};

}  // namespace zel
