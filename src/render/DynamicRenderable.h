// The movable through which model objects show their geometry. This version keeps the last
// arrays it was given, its datablock name, shader values and flags in memory; the drawing
// backend reads the same object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "render/MeshArrays.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/MovableObjectFactory.h"

namespace zel {

class DynamicRenderable : public VORN::MovableObject {
public:
    enum class GeometryKind { None, Lines, LinesLowShader, Triangles, Points, PointsLowShader };

    DynamicRenderable(VORN::IdType id, VORN::ObjectMemoryManager* memory, VORN::SceneManager* manager);

    const std::string& getMovableType() const override;

    // Creates the sub-renderable (the holder of geometry and datablock) on first use, with the
    // shader values SC (1, 1, 1, 0), EC 1 and LS 1.
    void ensureSubRenderable();
    bool hasSubRenderable() const { return hasSub_; }

    // An indexed line list (index pairs), with per-vertex colours when given. Empty positions
    // or indices clear the geometry.
    void setLines(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                  SharedVector3Array colours = nullptr);
    // The low-shader form: each line drawn as two halves from its midpoint.
    void setLinesLowShader(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                           SharedVector3Array colours = nullptr);
    // One vertex per distinct (position index, normal index) pair; false and cleared when there
    // are no indices or the two index lists differ in length.
    bool setTriangles(SharedVector3Array positions, SharedVector3Array normals, SharedIndexArray positionIndices,
                      SharedIndexArray normalIndices, const VORN::Aabb& bounds);
    // Marker points: one vertex per point with its packed code and colour.
    void setPoints(SharedVector3Array positions, SharedVector3Array colours,
                   std::shared_ptr<VORN::FastArray<uint32_t>> codes, const VORN::Aabb& bounds, bool lowShader);
    // Drops the geometry (and the sub-renderable); null bounds, radius 0.
    void clearGeometry();
    // Shares the other renderable's arrays, datablock and bounds; clears when it has none.
    void copyGeometryFrom(const DynamicRenderable& other);

    void setDatablock(const std::string& name) { datablock_ = name; }
    const std::string& datablock() const { return datablock_; }

    // Shader values of the sub-renderable.
    void setColour(const std::array<float, 4>& sc, uint8_t ec)
    {
        sc_ = sc;
        ec_ = ec;
    }
    const std::array<float, 4>& colourSC() const { return sc_; }
    uint8_t colourEC() const { return ec_; }
    float lineScaleLS() const { return ls_; }

    GeometryKind geometryKind() const { return kind_; }
    const SharedVector3Array& positions() const { return positions_; }
    const SharedIndexArray& indices() const { return indices_; }
    const SharedVector3Array& colours() const { return colours_; }
    const SharedVector3Array& normals() const { return normals_; }
    const SharedIndexArray& normalIndices() const { return normalIndices_; }
    const std::shared_ptr<VORN::FastArray<uint32_t>>& pointCodes() const { return codes_; }
    // Vertex count of the built buffer (distinct pairs for triangles).
    size_t vertexCount() const { return vertexCount_; }
    bool hasGeometry() const { return kind_ != GeometryKind::None; }

private:
    void setBounds(const VORN::Aabb& bounds);

    bool hasSub_ = false;
    GeometryKind kind_ = GeometryKind::None;
    SharedVector3Array positions_;
    SharedIndexArray indices_;
    SharedVector3Array colours_;
    SharedVector3Array normals_;
    SharedIndexArray normalIndices_;
    std::shared_ptr<VORN::FastArray<uint32_t>> codes_;
    size_t vertexCount_ = 0;
    std::string datablock_;
    std::array<float, 4> sc_{1.0f, 1.0f, 1.0f, 0.0f};
    uint8_t ec_ = 1;
    float ls_ = 1.0f;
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
