#include "wall/WallBuildIn_Mesh.h"

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

using VORN::Vector3;

// An axis-aligned block from min to max.
std::unique_ptr<MoveableMesh> blockMesh(const Vector3& min, const Vector3& max)
{
    const Vector3 size = max - min;
    MultiLine section;
    section.addPoint(Vector3(-size.x / 2, 0, -size.z / 2));
    section.addPoint(Vector3(size.x / 2, 0, -size.z / 2));
    section.addPoint(Vector3(size.x / 2, 0, size.z / 2));
    section.addPoint(Vector3(-size.x / 2, 0, size.z / 2));
    section.closeCurrentLine(true);
    MultiLine path;
    path.addPoint(Vector3::ZERO);
    path.addPoint(Vector3(0, size.y, 0));
    auto mesh = buildExtrudedMesh(&section, path, 3, false, 24);
    const Vector3 shift(min.x + size.x / 2, min.y, min.z + size.z / 2);
    for (Vector3& p : *mesh->positions) p += shift;
    mesh->computeBounds();
    return mesh;
}

}  // namespace

WallBuildIn_Mesh::WallBuildIn_Mesh() = default;
WallBuildIn_Mesh::~WallBuildIn_Mesh() = default;

const uint32_t& WallBuildIn_Mesh::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void WallBuildIn_Mesh::updateRenderData()
{
    if (!renderDirty) return;
    renderDirty = 0;
    auto ownerObject = getOwner().lock();
    if (!ownerObject) {
        items.clear();
        mesh.reset();
        return;
    }
    mesh.reset();
    auto* column = ownerObject->getTypeFlag() == Column2::kTypeFlag ? static_cast<Column2*>(ownerObject.get()) : nullptr;
    const auto detail = column ? column->findDrawingSetting() : nullptr;
    if (!detail) return;
    const float X = detail->size_x, Z = detail->isCycle ? detail->size_x : detail->size_y;
    for (const auto& item : items) {
        auto* box = dynamic_cast<WallBuildIn_CableBox*>(item.get());
        if (!box || box->typeCode != WallBuildIn_CableBox::kTypeCode) continue;
        auto type = getOrCreateCableBoxProperty(box->name);
        if (!type) continue;
        const float W = static_cast<float>(type->width) * 0.0005f, Hb = static_cast<float>(type->length) * 0.0005f;
        const float D = static_cast<float>(type->height) * 0.001f;
        const VORN::Vector2 p = box->position;
        Vector3 min, max;
        switch (box->columnFace) {
        case 2:
            min = Vector3(p.x - W, p.y - Hb, Z / 2 + 0.0004f - D);
            max = Vector3(p.x + W, p.y + Hb, Z / 2 + 0.0004f);
            break;
        case 8:
            min = Vector3(p.x - W, p.y - Hb, -(Z / 2 + 0.0004f));
            max = Vector3(p.x + W, p.y + Hb, D - (Z / 2 + 0.0004f));
            break;
        case 4:
            min = Vector3(X / 2 + 0.0004f - D, p.y - W, p.x - D / 2);
            max = Vector3(X / 2 + 0.0004f, p.y + W, p.x + D / 2);
            break;
        case 1:
            min = Vector3(-(X / 2 + 0.0004f), p.y - W, p.x - D / 2);
            max = Vector3(D - (X / 2 + 0.0004f), p.y + W, p.x + D / 2);
            break;
        default: continue;
        }
        auto block = blockMesh(min, max);
        if (!mesh)
            mesh = std::shared_ptr<MoveableMesh>(std::move(block));
        else
            mesh->append(*block);
    }
    if (mesh) mesh->computeBounds();
}

void WallBuildIn_Mesh::updateCollisionData()
{
    if (isRemoved() || !collisionDirty) return;
    collisionDirty = 0;
    dirtyFlags[0] = 0;
    updateRenderData();
}

void WallBuildIn_Mesh::updateCollisionDataEx()
{
    if (isRemoved() || !collisionDirtyEx) return;
    collisionDirtyEx = 0;
    dirtyFlags[1] = 0;
    updateRenderData();
}

std::shared_ptr<WallBuildIn_Mesh> makeWallBuildInMesh() { return std::make_shared<WallBuildIn_Mesh>(); }

}  // namespace zel
