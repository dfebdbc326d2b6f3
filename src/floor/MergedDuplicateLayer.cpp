#include "floor/MergedDuplicateLayer.h"

#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/Shape3D.h"
#include "vorn/core/Matrix4.h"

namespace zel {

namespace {

constexpr uint32_t kBeam = 0x200, kColumn = 0x2000, kWall = 0x4000, kPlate = 0x80000, kPanel = 0x100000,
                   kReverseModel = 0x40, kStair = 0x100, kStairPart = 0x400;

VORN::Matrix4 localTransform(const BaseObject& o)
{
    VORN::Matrix4 m;
    m.makeTransform(o.getPosition(), o.getScale(), o.getOrientation());
    return m;
}

const MoveableMesh* meshOf(BaseObject& o)
{
    auto* s = dynamic_cast<SimpleMesh*>(&o);
    return s ? s->mesh.get() : nullptr;
}

// Live children of that type flag (none for a removed owner).
std::vector<std::shared_ptr<BaseObject>> liveChildren(const BaseObject& owner, uint32_t typeFlag)
{
    return owner.isRemoved() ? std::vector<std::shared_ptr<BaseObject>>{} : liveChildrenOfType(owner, typeFlag);
}

using Placement = std::vector<std::pair<const MoveableMesh*, VORN::Matrix4>>;

void appendMesh(Placement& into, BaseObject& member, const VORN::Matrix4& transform)
{
    if (const MoveableMesh* m = meshOf(member))
        into.emplace_back(m, transform);
}

}  // namespace

MergedDuplicateLayer::MergedDuplicateLayer() : mesh(std::make_shared<MoveableMesh>())
{
    setSecondCustomColour({0.6f, 0.6f, 0.6f});
    setCustomColour({0.3f, 0.3f, 0.3f});
    addColourFlags(0x1, true);
}

MergedDuplicateLayer::~MergedDuplicateLayer() = default;

const uint32_t& MergedDuplicateLayer::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void MergedDuplicateLayer::updateCollisionData()
{
    if (!dirtyFlags[0] || isRemoved())
        return;
    dirtyFlags[0] = 0;
    updateRenderData();
    attachToScene();
    setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void MergedDuplicateLayer::updateCollisionDataEx()
{
    if (!dirtyFlags[1] || isRemoved())
        return;
    updateRenderData();
    dirtyFlags[1] = 0;
    attachToScene();
    setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles, mesh->trianglePolygons);
}

void MergedDuplicateLayer::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    mesh->clear();
    const std::shared_ptr<BaseObject> owner = getOwner().lock();
    if (!owner || owner->getTypeFlag() != FloorLayer::kTypeFlag)
        return;
    const auto& floor = static_cast<const FloorLayer&>(*owner);
    const int storeys = floor.storeyCount;
    if (storeys < 2)
        return;
    const float h = floor.storeyHeight;
    float y = h;
    // The copies are listed first, so that the merged mesh's arrays are sized once: appending
    // one member at a time would grow them exactly by each member, copying them every time.
    Placement placed;
    for (int i = 1; i < storeys; ++i, y += h) {
        const VORN::Matrix4 t = VORN::Matrix4::getTrans(0, y, 0);
        for (uint32_t kind : {kBeam, kColumn, kWall})
            for (const auto& c : liveChildren(floor, kind))
                appendMesh(placed, *c, t * localTransform(*c));
        for (const auto& plate : liveChildren(floor, kPlate)) {
            const VORN::Matrix4 p = t * localTransform(*plate);
            if (plate->layerColours) {
                for (const auto& panel : liveChildren(*plate, kPanel))
                    appendMesh(placed, *panel, p * localTransform(*panel));
            } else {
                appendMesh(placed, *plate, p);
            }
            for (const auto& v : liveChildren(*plate, kReverseModel))
                appendMesh(placed, *v, p * localTransform(*v));
        }
        for (const auto& stair : liveChildren(floor, kStair)) {
            const VORN::Matrix4 r = t * localTransform(*stair);
            std::vector<std::shared_ptr<BaseObject>> parts;
            {
                std::lock_guard<VORN::LightweightMutex> lock(stair->childLock);
                parts = stair->children;
            }
            // Stair parts come from the whole list, removed ones included.
            for (const auto& part : parts)
                if (part->getTypeFlag() == kStairPart)
                    appendMesh(placed, *part, r * localTransform(*part));
            for (const auto& v : liveChildren(*stair, kReverseModel))
                appendMesh(placed, *v, r * localTransform(*v));
        }
        for (const auto& v : liveChildren(floor, kReverseModel))
            appendMesh(placed, *v, t * localTransform(*v));
    }
    size_t positions = 0, polygons = 0;
    for (const auto& [m, transform] : placed) {
        positions += m->positions->size();
        polygons += m->polygons->size();
    }
    mesh->positions->reserve(positions);
    mesh->polygons->reserve(polygons);
    for (const auto& [m, transform] : placed)
        mesh->append(*m, &transform);
}

}  // namespace zel
