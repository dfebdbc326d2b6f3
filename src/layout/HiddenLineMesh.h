// A closed triangle mesh held for one drawing or one check, with a point-inside test: splits
// polylines into the pieces that run outside and inside it (bar pieces inside a member's
// concrete, tube parts inside a host member).
#pragma once

#include <cstdint>
#include <vector>

#include "render/MeshArrays.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MultiLine;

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
    // triple. The arrays are not copied: they must stay alive and unchanged while held.
    void setMesh(const Vector3Array* points, const IndexArray* indices);
    bool hasMesh() const { return query != nullptr; }
    // 1 inside, 0 on the boundary, -1 outside (also without a mesh).
    int classify(const VORN::Vector3& point) const;

    // Each line's edges (tessellated at detail 6) are split where they cross the mesh's
    // triangles; each run of consecutive pieces whose midpoints are inside (outside or on the
    // boundary) becomes one open line of `inside` (`outside`), with the input line's radius.
    // Nothing happens without a mesh.
    void splitLinesAtMesh(MultiLine& lines, MultiLine& outside, MultiLine& inside) const;
    // The same for lines held relative to `offset` (a bar's lines and position): the pieces come
    // out moved by it. The lines' arc caches are used as they are (built when stale).
    void splitLinesAtMesh(MultiLine& lines, const VORN::Vector3& offset, MultiLine& outside, MultiLine& inside) const;

private:
    // Bounding-volume tree over the triangles, so that an edge meets only the triangles whose
    // boxes its own box touches. Nodes hold a box and either two children or a run of `order`.
    struct Node {
        float lo[3], hi[3];
        int32_t first, count;  // leaf: first index into order and count; inner: count 0, children first, first + 1
    };
    void buildTree();
    template <class F>
    void forTrianglesNear(const float lo[3], const float hi[3], F&& visit) const;

    std::vector<Node> nodes;
    std::vector<int32_t> order;  // triangle numbers (index triple k / 3), leaves' runs
    cgal::SolidQuery* query = nullptr;
    const Vector3Array* points = nullptr;
    const IndexArray* indices = nullptr;
};

}  // namespace zel
