#include "wallpart/subwall_base.h"

#include "geometry/MoveableMesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_WeightReduce.h"

namespace zel {

namespace {
const uint32_t kPartTypeFlag = subwall_base::kTypeFlag;
}

subwall_base::subwall_base() : bodyMesh(std::make_shared<MoveableMesh>()) {}

subwall_base::~subwall_base() = default;

void subwall_base::regenerate()
{
    updateRenderData();
    if (barsDirty) {
        barsDirty = 0;
        if (layerColours)
            generateRebars();
    }
}

float subwall_base::getVolume() { return size.x * size.y * size.z; }

const uint32_t& subwall_base::getTypeFlag() const { return kPartTypeFlag; }

void subwall_base::updateCollisionData() {}
void subwall_base::updateCollisionDataEx() {}
void subwall_base::updateRenderData() {}

uint32_t subwall_base::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    return BaseObject::updateVisibilityMask(viewMask, recurse);
}

void subwall_base::save(ArchiveWriter& writer) const { BaseObject::save(writer); }

bool subwall_base::load(Loader& loader, int32_t version) { return BaseObject::load(loader, version); }

void subwall_base::collectRebarBatches(std::vector<RebarBatch*>& /*out*/) const {}

void subwall_base::markBarsDirty()
{
    barsDirty = stageDirty1 = stageDirty2 = stageDirty3 = stageDirty4 = 1;
}

ElevationRect subwall_base::getElevationRect() const
{
    const VORN::Vector3 p = getPosition();
    return {p.x, p.y + size.y, p.x + size.x, p.y};
}

float subwall_base::getRebarWeight() const { return 0.0f; }

std::pair<float, float> subwall_base::getBarZone(bool vertical) const
{
    return vertical ? std::pair{-size.z / 2, size.z / 2} : std::pair{size.z / 2, -size.z / 2};
}

void subwall_base::collectBarLines(std::vector<ProssableShroudingArea>& /*horizontal*/,
                                   std::vector<ProssableShroudingArea>& /*vertical*/) const
{
}

void subwall_base::collectShroudingWires(std::vector<ShroudingData>& /*out*/) const {}
void subwall_base::mirrorRebars() {}
void subwall_base::updateDimensions(const VORN::Vector3& /*position*/, bool /*flag*/) {}
void subwall_base::makeStateUndo(std::shared_ptr<UndoBase>& group, uint64_t /*changeMask*/) { recordStateUndo(group); }
VORN::Aabb subwall_base::getExtraBounds() const { return VORN::Aabb(); }
void subwall_base::generateRebars() {}

void subwall_base::setSize(const VORN::Vector3& value)
{
    if (value == size)
        return;
    size = VORN::Vector3(value.x > 0 ? value.x : 0, value.y > 0 ? value.y : 0, value.z > 0 ? value.z : 0);
    markBarsDirty();
    markRenderDataDirty();
}

int32_t subwall_base::segmentIndex() const { return -5; }

std::vector<std::shared_ptr<subwall_WeightReduce>> subwall_base::weightReduceBlocks() const { return {}; }

std::shared_ptr<Wall_prefab3D> subwall_base::owningWall() const
{
    std::shared_ptr<BaseObject> o = owner.lock();
    if (!o || o->getTypeFlag() != Wall_prefab3D::kTypeFlag)
        return {};
    return std::static_pointer_cast<Wall_prefab3D>(o);
}

void subwall_base::recordStateUndo(std::shared_ptr<UndoBase>& /*group*/) {}

std::pair<std::shared_ptr<subwall_base>, std::shared_ptr<subwall_base>> subwall_base::neighbourFlatWalls() const
{
    return {};
}

std::vector<std::shared_ptr<subwall_base>> subwall_base::overlappingSubWallsOfKind(int32_t /*kind*/) const { return {}; }

}  // namespace zel
