#include "render/DynamicRenderable.h"

#include <map>
#include <utility>

#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

const std::string DynamicRenderableFactory::FACTORY_TYPE_NAME = "DynamicRenderable";

VORN::MovableObject* DynamicRenderableFactory::createInstanceImpl(VORN::IdType id, VORN::ObjectMemoryManager* memory,
                                                                  VORN::SceneManager* manager,
                                                                  const VORN::NameValuePairList* /*params*/)
{
    return new DynamicRenderable(id, memory, manager);
}

DynamicRenderable::DynamicRenderable(VORN::IdType id, VORN::ObjectMemoryManager* memory, VORN::SceneManager* manager)
    : VORN::MovableObject(id, memory, manager, 0)
{
    setLocalAabb(VORN::Aabb::BOX_NULL);
}

const std::string& DynamicRenderable::getMovableType() const { return DynamicRenderableFactory::FACTORY_TYPE_NAME; }

void DynamicRenderable::ensureSubRenderable()
{
    if (hasSub_)
        return;
    hasSub_ = true;
    sc_ = {1.0f, 1.0f, 1.0f, 0.0f};
    ec_ = 1;
    ls_ = 1.0f;
}

void DynamicRenderable::setBounds(const VORN::Aabb& bounds)
{
    setLocalAabb(bounds);
    setLocalRadius(bounds.isFinite() ? bounds.getRadiusOrigin() : 0.0f);
    if (getParentSceneNode() && _getManager())
        _getManager()->notifyStaticAabbDirty(this);
}

void DynamicRenderable::setLines(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                                 SharedVector3Array colours)
{
    if (!positions || positions->empty() || !indices || indices->empty()) {
        clearGeometry();
        return;
    }
    ensureSubRenderable();
    kind_ = GeometryKind::Lines;
    vertexCount_ = positions->size();
    positions_ = std::move(positions);
    indices_ = std::move(indices);
    colours_ = std::move(colours);
    normals_.reset();
    normalIndices_.reset();
    codes_.reset();
    setBounds(bounds);
}

void DynamicRenderable::setLinesLowShader(SharedVector3Array positions, SharedIndexArray indices,
                                          const VORN::Aabb& bounds, SharedVector3Array colours)
{
    if (!positions || positions->empty() || !indices || indices->empty()) {
        clearGeometry();
        return;
    }
    setLines(std::move(positions), std::move(indices), bounds, std::move(colours));
    kind_ = GeometryKind::LinesLowShader;
    // The positions, then one midpoint per line.
    vertexCount_ = positions_->size() + indices_->size() / 2;
}

bool DynamicRenderable::setTriangles(SharedVector3Array positions, SharedVector3Array normals,
                                     SharedIndexArray positionIndices, SharedIndexArray normalIndices,
                                     const VORN::Aabb& bounds)
{
    if (!positionIndices || positionIndices->empty() || !normalIndices ||
        normalIndices->size() != positionIndices->size() || !positions) {
        clearGeometry();
        return false;
    }
    ensureSubRenderable();
    std::map<std::pair<int32_t, int32_t>, size_t> vertices;
    for (size_t i = 0; i < positionIndices->size(); ++i)
        vertices.emplace(std::make_pair((*positionIndices)[i], (*normalIndices)[i]), vertices.size());
    kind_ = GeometryKind::Triangles;
    vertexCount_ = vertices.size();
    positions_ = std::move(positions);
    normals_ = std::move(normals);
    indices_ = std::move(positionIndices);
    normalIndices_ = std::move(normalIndices);
    colours_.reset();
    codes_.reset();
    setBounds(bounds);
    return true;
}

void DynamicRenderable::setPoints(SharedVector3Array positions, SharedVector3Array colours,
                                  std::shared_ptr<VORN::FastArray<uint32_t>> codes, const VORN::Aabb& bounds,
                                  bool lowShader)
{
    if (!positions || positions->empty()) {
        clearGeometry();
        return;
    }
    ensureSubRenderable();
    kind_ = lowShader ? GeometryKind::PointsLowShader : GeometryKind::Points;
    vertexCount_ = positions->size();
    positions_ = std::move(positions);
    colours_ = std::move(colours);
    codes_ = std::move(codes);
    indices_.reset();
    normals_.reset();
    normalIndices_.reset();
    setBounds(bounds);
}

void DynamicRenderable::clearGeometry()
{
    hasSub_ = false;
    kind_ = GeometryKind::None;
    positions_.reset();
    indices_.reset();
    colours_.reset();
    normals_.reset();
    normalIndices_.reset();
    codes_.reset();
    vertexCount_ = 0;
    setBounds(VORN::Aabb::BOX_NULL);
    setLocalRadius(0.0f);
}

void DynamicRenderable::copyGeometryFrom(const DynamicRenderable& other)
{
    if (!other.hasGeometry()) {
        clearGeometry();
        return;
    }
    ensureSubRenderable();
    kind_ = other.kind_;
    positions_ = other.positions_;
    indices_ = other.indices_;
    colours_ = other.colours_;
    normals_ = other.normals_;
    normalIndices_ = other.normalIndices_;
    codes_ = other.codes_;
    vertexCount_ = other.vertexCount_;
    datablock_ = other.datablock_;
    setBounds(other.getLocalAabb());
}

}  // namespace zel
