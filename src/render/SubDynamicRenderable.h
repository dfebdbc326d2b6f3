// The drawable part of a DynamicRenderable: the vertex and index data that the builders lay
// out for the drawing-style shaders, and the GPU buffers made from them when a render system
// is running. Two renderables showing the same geometry hold the same GeometryBuffers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "render/MeshArrays.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/RenderSystemTypes.h"
#include "vorn/core/VertexElement2.h"

namespace VORN {
class VaoManager;
class VertexArrayObject;
class VertexBufferPacked;
class IndexBufferPacked;
}  // namespace VORN

namespace zel {

class DynamicRenderable;

using CodeArray = VORN::FastArray<int32_t>;

// The code every vertex carries when the caller gives none.
inline constexpr int32_t kNeutralVertexCode = 256;

// One bar run: `count` consecutive positions share `code` and `extra`.
struct BarRun {
    int32_t count = 0;
    int32_t code = 0;
    int32_t extra = 0;
};

// The nine floats of a bar position's frame.
struct BarFrame {
    float v[9] = {};
};

// Vertex and index bytes of one geometry, and their GPU copy. The GPU objects are destroyed
// with the last holder, so a renderable that shares the geometry never draws freed buffers.
class GeometryBuffers {
public:
    GeometryBuffers() = default;
    GeometryBuffers(const GeometryBuffers&) = delete;
    GeometryBuffers& operator=(const GeometryBuffers&) = delete;
    ~GeometryBuffers();

    VORN::VertexElement2Vec elements;  // sorted by semantic
    size_t vertexSize = 0;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    bool index32 = false;
    VORN::OperationType primitive = VORN::OT_LINE_LIST;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint32_t> indices;

    // GPU side (null without a render system). The token expires when the GL render system
    // shuts down; its buffers are gone with it and are not destroyed again here.
    VORN::VaoManager* manager = nullptr;
    std::weak_ptr<void> managerLifetime;
    bool trackedLifetime = false;
    VORN::VertexArrayObject* vao = nullptr;
    VORN::VertexBufferPacked* vertexBuffer = nullptr;
    VORN::IndexBufferPacked* indexBuffer = nullptr;
    // Counts how often the buffers were created (not rewritten in place).
    uint64_t creation = 0;

    // Reads a 32-bit float or int of vertex v at byte offset `offset` within the vertex.
    float floatAt(size_t v, size_t offset) const
    {
        float f;
        std::memcpy(&f, vertexBytes.data() + v * vertexSize + offset, 4);
        return f;
    }
    int32_t intAt(size_t v, size_t offset) const
    {
        int32_t i;
        std::memcpy(&i, vertexBytes.data() + v * vertexSize + offset, 4);
        return i;
    }
    // Copies the bytes to the GPU buffers (map, write, unmap).
    void upload();
};

// Index width of a buffer: 16-bit only when every index fits and the count stays below the
// 16-bit limit.
bool needs32BitIndices(size_t vertexCount, size_t indexCount);

// Whether every index lies in [0, vertexCount), the check each builder makes of its lists.
bool indicesInRange(const IndexArray& indices, size_t vertexCount);
// The same answer, found index by index up to the first one outside.
bool indicesInRangeByScan(const IndexArray& indices, size_t vertexCount);

// Vertices and indices of a marker shape (the code's low 7 bits).
std::pair<int, int> markerShapeSize(int shape);

class SubDynamicRenderable : public VORN::Renderable {
public:
    explicit SubDynamicRenderable(DynamicRenderable* owner);
    ~SubDynamicRenderable() override;

    // Raise: the material system takes the world matrix from the owner's node.
    void getWorldTransforms(VORN::Matrix4* xform) const override;
    bool getCastsShadows() const override;
    void getRenderOperation() const;

    // Buffers for a geometry of this layout and size: the current ones when layout, counts,
    // index width and primitive are unchanged (rewritten in place), else new ones.
    GeometryBuffers& prepareBuffers(const VORN::VertexElement2Vec& elements, size_t vertexCount, size_t indexCount,
                                    VORN::OperationType primitive);
    // Lets go of the geometry (freed when no other renderable shares it).
    void destroyBuffers();
    // Shares another renderable's geometry.
    void shareBuffers(const std::shared_ptr<GeometryBuffers>& other);

    // Builders. Each returns false and leaves the geometry alone when an index is outside the
    // vertices it addresses or a list is shorter than the layout needs.
    bool writeLines(const Vector3Array& positions, const IndexArray& indices, const CodeArray* codes);
    bool writeSplitLines(const Vector3Array& positions, const IndexArray& indices, const CodeArray* codes);
    bool writeTriangles(const Vector3Array& positions, const Vector3Array& normals, const IndexArray& positionIndices,
                        const IndexArray& normalIndices);
    // The same geometry, marking the pairs in the table and copying the corners' numbers over
    // from a list of their own after the range checks, corner by corner.
    bool writeTrianglesByTable(const Vector3Array& positions, const Vector3Array& normals,
                               const IndexArray& positionIndices, const IndexArray& normalIndices);
    // The same geometry found by sorting the (position, normal) pairs: the form writeTriangles
    // takes when the pairs the arrays allow are too many to mark in a table.
    bool writeTrianglesBySort(const Vector3Array& positions, const Vector3Array& normals,
                              const IndexArray& positionIndices, const IndexArray& normalIndices);
    bool writeBarLines(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                       const std::vector<BarRun>& runs, const IndexArray& indices, const IndexArray* extraVertices);
    bool writeBarTubes(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                       const std::vector<BarRun>& runs, const IndexArray& segmentIndices, const IndexArray& joints,
                       uint32_t tubeWord, bool solid);
    bool writeTexturedTriangles(const Vector3Array& positions, const Vector3Array* textureCoordinates,
                                const std::vector<std::array<float, 4>>* colours, const IndexArray& indices);
    bool writePoints(const Vector3Array& positions, const Vector3Array& colours, const CodeArray* codes);
    bool writeMarkers(const Vector3Array& positions, const Vector3Array& colours, const CodeArray& codes);

    const std::shared_ptr<GeometryBuffers>& buffers() const { return buffers_; }
    DynamicRenderable* owner() const { return owner_; }
    // True when this renderable made its buffers (false when they came from another).
    bool ownsBuffers() const { return ownsBuffers_; }

private:
    GeometryBuffers& finish(GeometryBuffers& g);
    // writeTriangles when the pairs the arrays allow are at most 64, the lists checked: the
    // pairs used marked as the bits of one word (the first form marks them in the table).
    bool writeTrianglesInWord(const Vector3Array& positions, const Vector3Array& normals,
                              const IndexArray& positionIndices, const IndexArray& normalIndices);
    // Whether each pass lists just this vertex array object (none for null).
    bool showsOnly(VORN::VertexArrayObject* vao) const;

    DynamicRenderable* owner_;
    std::shared_ptr<GeometryBuffers> buffers_;
    bool ownsBuffers_ = false;
};

// Writes a known number of quads straight into a textured-triangle geometry: per corner the
// position, a colour and a texture cell (u, v, page); per quad the triangles 0-1-2 and 0-2-3. The
// image equals what writeTexturedTriangles makes of the same corners given as lists, without the
// lists. Corners go (left, top), (right, top), (right, bottom), (left, bottom).
class QuadImageWriter {
public:
    // Sizes the geometry for `quadCount` quads (at least one).
    QuadImageWriter(SubDynamicRenderable& target, size_t quadCount);
    QuadImageWriter(const QuadImageWriter&) = delete;
    QuadImageWriter& operator=(const QuadImageWriter&) = delete;

    // Corners past the announced count are dropped.
    void corner(const VORN::Vector3& position, const float colour[4], const VORN::Vector3& cell)
    {
        if (p_ == end_)
            return;
        std::memcpy(p_, &position.x, 12);
        std::memcpy(p_ + 12, colour, 16);
        std::memcpy(p_ + 28, &cell.x, 12);
        p_ += kQuadVertexSize;
    }
    // Writes the indices and hands the bytes to the GPU buffers. Corners not written are zero.
    void finish();

    static constexpr size_t kQuadVertexSize = 40;

private:
    GeometryBuffers& g_;
    size_t quads_;
    uint8_t* p_;
    uint8_t* end_;
};

}  // namespace zel
