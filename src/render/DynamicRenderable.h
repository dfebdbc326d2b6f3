// The movable through which model objects show their geometry: its single sub-renderable holds
// the vertex layout the drawing-style shaders read, and the shader values SC, EC and LS.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/MeshArrays.h"
#include "render/RecycledBlocks.h"
#include "render/SubDynamicRenderable.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/MovableObjectFactory.h"

namespace zel {

// Whether renderables are set up by the first forms of their builders (false unless switched
// on, as the tests do to compare the scenes both leave). Application thread setting.
bool renderFirstFormsEnabled();
void setRenderFirstFormsEnabled(bool enabled);

class DynamicRenderable : public VORN::MovableObject {
public:
    enum class GeometryKind { None, Lines, LinesLowShader, Triangles, Points, PointsLowShader, BarLines, BarTubes };

    DynamicRenderable(VORN::IdType id, VORN::ObjectMemoryManager* memory, VORN::SceneManager* manager);
    ~DynamicRenderable() override;

    static void* operator new(size_t size) { return RecycledBlocks<DynamicRenderable>::take(size); }
    static void operator delete(void* p, size_t size) noexcept { RecycledBlocks<DynamicRenderable>::give(p, size); }

    const std::string& getMovableType() const override;

    // Creates the sub-renderable on first use and binds "SC", "EC" and "LS" to this movable's
    // values.
    void ensureSubRenderable();
    bool hasSubRenderable() const { return sub_ != nullptr; }
    SubDynamicRenderable* subRenderable() const { return sub_; }

    // An indexed line list. Empty input or an index past the positions clears the geometry and
    // gives false. Per-vertex colours are kept for the caller; the vertex holds the code.
    bool setLines(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                  SharedVector3Array colours = nullptr, const CodeArray* codes = nullptr);
    // The low-shader form: each line drawn as two halves from its midpoint.
    bool setLinesLowShader(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                           SharedVector3Array colours = nullptr, const CodeArray* codes = nullptr);
    // One vertex per distinct (position index, normal index) pair; false and cleared when there
    // are no indices or the two index lists differ in length.
    bool setTriangles(SharedVector3Array positions, SharedVector3Array normals, SharedIndexArray positionIndices,
                      SharedIndexArray normalIndices, const VORN::Aabb& bounds);
    // Marker points: one vertex per point (geometry-shader form) or a small line figure per
    // point (low-shader form).
    bool setPoints(SharedVector3Array positions, SharedVector3Array colours,
                   std::shared_ptr<VORN::FastArray<uint32_t>> codes, const VORN::Aabb& bounds, bool lowShader);
    bool setBarLines(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                     const std::vector<BarRun>& runs, const IndexArray& indices, const IndexArray* extraVertices,
                     const VORN::Aabb& bounds);
    bool setBarTubes(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                     const std::vector<BarRun>& runs, const IndexArray& segmentIndices, const IndexArray& joints,
                     uint32_t tubeWord, const VORN::Aabb& bounds, uint8_t solid);
    // Drops the geometry (and the sub-renderable); null bounds, radius 0.
    void clearGeometry();
    // Shares the other renderable's geometry, datablock and bounds; clears when it has none.
    // The shared buffers live until the last renderable holding them lets go.
    void copyGeometryFrom(const DynamicRenderable& other);

    // Remembers the datablock by name and gives it to the sub-renderable when the render
    // manager's drawing-style system knows it (now and whenever geometry arrives).
    void setDatablock(const std::string& name);
    const std::string& datablock() const { return datablock_; }

    // Shader values bound on the sub-renderable.
    void setColour(const std::array<float, 4>& sc, uint8_t ec)
    {
        scValue = sc;
        ecValue = ec != 0;
    }
    const std::array<float, 4>& colourSC() const { return scValue; }
    uint8_t colourEC() const { return ecValue ? 1 : 0; }
    float lineScaleLS() const { return lsValue; }

    std::array<float, 4> scValue{1.0f, 1.0f, 1.0f, 0.0f};
    bool ecValue = true;
    float lsValue = 1.0f;

    GeometryKind geometryKind() const { return kind_; }
    const SharedVector3Array& positions() const { return positions_; }
    const SharedIndexArray& indices() const { return indices_; }
    const SharedVector3Array& colours() const { return colours_; }
    // Vertex count of the built buffer.
    size_t vertexCount() const;
    bool hasGeometry() const { return kind_ != GeometryKind::None; }
    // The built vertex and index data (null without geometry).
    std::shared_ptr<GeometryBuffers> buffers() const { return sub_ ? sub_->buffers() : nullptr; }

private:
    void setBounds(const VORN::Aabb& bounds);
    // What the first form did after setLocalAabb: report the new box to the scene a second time.
    void reportBoundsAgain();
    bool fail();
    void applyDatablock();

    // Ends the sub-renderable's life (nothing without one).
    void destroySub();
    // The bindings of a new sub-renderable as first made: cleared, then each value set by key.
    void bindSubValuesFirstForm();

    // The sub-renderable lives in the renderable's own storage: no allocation of its own, and
    // its fields sit next to the renderable's, which the passes read together.
    SubDynamicRenderable* sub_ = nullptr;
    alignas(SubDynamicRenderable) unsigned char subStorage_[sizeof(SubDynamicRenderable)];
    GeometryKind kind_ = GeometryKind::None;
    SharedVector3Array positions_;
    SharedIndexArray indices_;
    SharedVector3Array colours_;
    std::string datablock_;
};

class DynamicRenderableFactory : public VORN::MovableObjectFactory {
public:
    static const std::string FACTORY_TYPE_NAME;
    const std::string& getType() const override { return FACTORY_TYPE_NAME; }
    void destroyInstance(VORN::MovableObject* object) override { delete object; }

protected:
    VORN::MovableObject* createInstanceImpl(VORN::IdType id, VORN::ObjectMemoryManager* memory,
                                            VORN::SceneManager* manager, const VORN::NameValuePairList* params) override;
};

}  // namespace zel
