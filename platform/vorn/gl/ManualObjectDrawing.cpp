/*
 * Turns the CPU-side vertices and indices of a manual object section into GPU buffers and a vertex
 * array object that the render queue can draw. prepareManualObjectSection builds the vertex layout
 * and bytes, compares them with the copy kept in the section's user bindings, and then reuses,
 * rewrites or recreates the buffers. The layout function and the byte function must agree on the
 * order and size of the elements, since the GPU reads the bytes by that layout.
 */
#include "vorn/gl/ManualObjectDrawing.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "vorn/core/Any.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/VaoManager.h"
#include "vorn/core/VertexArrayObject.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace VORN {

namespace {

// Where a section keeps its GPU copy: in its user bindings, so the copy goes with the section.
const char* const kBindingKey = "vorn.gl.ManualObjectBuffers";

ManualObjectUploadStats gStats;

// The GPU copy of one section. Freed with the section; after the render system has shut down
// its buffers are gone already and are left alone.
struct SectionBuffers {
    // This pointer may be used only while the lifetime token has not expired. The token is weak,
    // so a section that outlives the render system does not keep it alive, and release then just
    // forgets the buffers.
    VaoManager* manager = nullptr;
    std::weak_ptr<void> lifetime;
    VertexBufferPacked* vertexBuffer = nullptr;
    IndexBufferPacked* indexBuffer = nullptr;
    VertexArrayObject* vao = nullptr;
    // What was last uploaded, to skip unchanged frames.
    VertexElement2Vec elements;
    OperationType primitive = OT_TRIANGLE_LIST;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint32_t> indices;

    SectionBuffers() = default;
    SectionBuffers(const SectionBuffers&) = delete;
    // Copying is barred because two copies would both destroy the same buffers.
    SectionBuffers& operator=(const SectionBuffers&) = delete;
    ~SectionBuffers() { release(); }

    void release()
    {
        // A default-constructed or already released object has no manager, so a second release
        // does nothing.
        if (manager && !lifetime.expired())
            manager->destroyGeometry(vao, vertexBuffer, indexBuffer);
        vao = nullptr;
        vertexBuffer = nullptr;
        indexBuffer = nullptr;
        manager = nullptr;
        elements.clear();
        vertexBytes.clear();
        indices.clear();
    }
};

using SectionBuffersPtr = std::shared_ptr<SectionBuffers>;

void putFloats(std::vector<uint8_t>& out, const float* values, size_t count)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + count * sizeof(float));
}

// Order counts: the same elements in another sequence are a different layout.
bool sameElements(const VertexElement2Vec& a, const VertexElement2Vec& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].mType != b[i].mType || a[i].mSemantic != b[i].mSemantic)
            return false;
    return true;
}

}  // namespace

// The order is position, optional normal, colour, optional texture coordinates, and
// manualObjectVertexBytes writes the same order. Three or more texture dimensions all become a
// FLOAT3, which matches the limit of 3 there.
VertexElement2Vec manualObjectVertexElements(const ManualObject::ManualObjectSection& section)
{
    VertexElement2Vec elements{VertexElement2(VET_FLOAT3, VES_POSITION)};
    if (section.hasNormals())
        elements.emplace_back(VET_FLOAT3, VES_NORMAL);
    elements.emplace_back(VET_FLOAT4, VES_DIFFUSE);
    switch (section.getTextureCoordDimensions()) {
    case 0: break;
    case 1: elements.emplace_back(VET_FLOAT1, VES_TEXTURE_COORDINATES); break;
    case 2: elements.emplace_back(VET_FLOAT2, VES_TEXTURE_COORDINATES); break;
    default: elements.emplace_back(VET_FLOAT3, VES_TEXTURE_COORDINATES); break;
    }
    return elements;
}

std::vector<uint8_t> manualObjectVertexBytes(const ManualObject::ManualObjectSection& section)
{
    const bool normals = section.hasNormals();
    const unsigned uvDims = std::min(section.getTextureCoordDimensions(), 3u);
    std::vector<uint8_t> out;
    // With normals and two texture dimensions a vertex takes 3 + 3 + 4 + 2 = 12 floats, or 48
    // bytes; with neither it takes 7 floats, or 28 bytes.
    out.reserve(section.getVertices().size() * (3 + (normals ? 3 : 0) + 4 + uvDims) * sizeof(float));
    for (const ManualObject::Vertex& v : section.getVertices()) {
        const float position[3] = {float(v.position.x), float(v.position.y), float(v.position.z)};
        putFloats(out, position, 3);
        if (normals) {
            const float normal[3] = {float(v.normal.x), float(v.normal.y), float(v.normal.z)};
            putFloats(out, normal, 3);
        }
        const float colour[4] = {v.colour.r, v.colour.g, v.colour.b, v.colour.a};
        putFloats(out, colour, 4);
        if (uvDims) {
            const float uvw[3] = {float(v.textureCoord.x), float(v.textureCoord.y), float(v.textureCoord.z)};
            putFloats(out, uvw, uvDims);
        }
    }
    return out;
}

bool prepareManualObjectSection(ManualObject::ManualObjectSection& section, GL3PlusRenderSystem& renderSystem)
{
    // Both lists are emptied first, so a section that returns false below has nothing left to
    // draw.
    section._getVaos(VpNormal).clear();
    section._getVaos(VpShadow).clear();
    const size_t vertexCount = section.getVertices().size();
    VaoManager* manager = renderSystem.getVaoManager();
    if (vertexCount == 0 || !manager)
        return false;

    std::vector<uint32_t> indices = section.getIndices();
    if (indices.empty()) {
        // A section without indices draws its vertices in sequence: three vertices give 0, 1, 2.
        indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i)
            indices[i] = static_cast<uint32_t>(i);
    }
    // An index past the vertices would make the GPU read outside the buffer.
    for (uint32_t i : indices)
        if (i >= vertexCount)
            return false;

    const Any& held = section.getUserObjectBindings().getUserAny(kBindingKey);
    // The binding holds a shared pointer. It is empty on the first call for a section, and a new
    // SectionBuffers is then stored there for later calls to find.
    const SectionBuffersPtr* found = held.get<SectionBuffersPtr>();
    SectionBuffersPtr buffers = found ? *found : nullptr;
    if (!buffers) {
        buffers = std::make_shared<SectionBuffers>();
        section.getUserObjectBindings().setUserAny(kBindingKey, buffers);
    }
    SectionBuffers& b = *buffers;

    VertexElement2Vec elements = manualObjectVertexElements(section);
    std::vector<uint8_t> bytes = manualObjectVertexBytes(section);
    // 0xFFFF stays free: some drivers take it as a restart marker.
    const bool wide = vertexCount > 0xFFFF || indices.size() >= 0xFFFF;
    // With 65535 vertices the highest index is 65534, so 16 bits do as long as there are fewer
    // than 65535 indices. One vertex more would need index 65535 and switches to 32 bits.
    const IndexBufferPacked::IndexType indexType = wide ? IndexBufferPacked::IT_32BIT : IndexBufferPacked::IT_16BIT;

    // This must be tested before the buffers are touched: sameShape reads their sizes only when
    // alive holds, because buffers of a render system that has shut down no longer exist.
    const bool alive = b.manager == manager && !b.lifetime.expired();
    const bool sameShape = alive && b.vao && sameElements(b.elements, elements) &&
                           b.primitive == section.getOperationType() &&
                           b.vertexBuffer->getNumElements() == vertexCount &&
                           b.indexBuffer->getNumElements() == indices.size() &&
                           b.indexBuffer->getIndexType() == indexType;
    if (!sameShape) {
        // Buffers of a render system that has shut down went with it; release skips them.
        b.release();
        b.manager = manager;
        b.lifetime = renderSystem.getLifetimeToken();
        // The buffers are created without initial data; the upload below fills them, since this
        // branch does not return early.
        b.vertexBuffer = manager->createVertexBuffer(elements, vertexCount, BT_DYNAMIC_DEFAULT, nullptr, false);
        b.indexBuffer = manager->createIndexBuffer(indexType, indices.size(), BT_DYNAMIC_DEFAULT, nullptr, false);
        b.vao = manager->createVertexArrayObject({b.vertexBuffer}, b.indexBuffer, section.getOperationType());
        b.elements = elements;
        b.primitive = section.getOperationType();
        // A new or reshaped section raises both counters, one with changed contents raises only
        // rewritten, and an unchanged one raises neither.
        ++gStats.created;
    } else if (b.vertexBytes == bytes && b.indices == indices) {
        // The lists were cleared at the start, so even an unchanged section has to be given its
        // vertex array object again.
        section._getVaos(VpNormal).push_back(b.vao);
        section._getVaos(VpShadow).push_back(b.vao);
        return true;
    }

    // The whole buffer is rewritten. The copy fits because the buffer has exactly vertexCount
    // elements of the layout that the bytes were built for.
    void* vertices = b.vertexBuffer->map(0, b.vertexBuffer->getNumElements());
    std::memcpy(vertices, bytes.data(), bytes.size());
    b.vertexBuffer->unmap();
    void* indexData = b.indexBuffer->map(0, b.indexBuffer->getNumElements());
    if (wide) {
        std::memcpy(indexData, indices.data(), indices.size() * sizeof(uint32_t));
    } else {
        auto* narrow = static_cast<uint16_t*>(indexData);
        // The narrowing loses nothing, because each index is below vertexCount and that is at most
        // 65535 here.
        for (size_t k = 0; k < indices.size(); ++k)
            narrow[k] = static_cast<uint16_t>(indices[k]);
    }
    b.indexBuffer->unmap();
    // The contents are remembered only after the upload, for the comparison on the next call. Both
    // vectors are moved from and must not be read after this.
    b.vertexBytes = std::move(bytes);
    b.indices = std::move(indices);
    ++gStats.rewritten;

    // The normal and shadow passes draw from the same vertex array object, which stays owned by
    // the SectionBuffers.
    section._getVaos(VpNormal).push_back(b.vao);
    section._getVaos(VpShadow).push_back(b.vao);
    return true;
}

const ManualObjectUploadStats& manualObjectUploadStats()
{
    return gStats;
}

}  // namespace VORN
