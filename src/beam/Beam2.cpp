#include "beam/Beam2.h"

#include <cmath>

#include "beam/beamSetting2.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData_Ring.h"
#include "recognition/SearchResult.h"
#include "render/DynamicRenderable.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

struct SlotInfo {
    const char* tag;
    int visibilityBit;
    bool countedInWeight;
};

const SlotInfo kSlotInfo[kBeamBarSlotCount] = {
    {"[bo]", 29, true},  {"[tw]", 29, true}, {"[ho]", 30, true}, {"[aho]", 30, true}, {"[sh]", 31, true},
    {"[eb]", 29, true},  {"[aeb]", 29, true}, {"[ri]", 34, true}, {"[axi]", -1, false}, {"", 29, false},
    {"", 29, false},     {"", 29, false},    {"", 29, false},    {"", 29, false},      {"", 29, false},
    {"", 29, false},     {"", 29, false},    {"", 29, false},
};

constexpr uint32_t kUserBits = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;

void setUserBits(DynamicRenderable* r, uint32_t value)
{
    if (r)
        r->setVisibilityFlags((r->getVisibilityFlags() & ~kUserBits) | (value & kUserBits));
}

}  // namespace

const char* beamBarSlotTag(BeamBarSlot slot) { return kSlotInfo[static_cast<int>(slot)].tag; }
int beamBarSlotVisibilityBit(BeamBarSlot slot) { return kSlotInfo[static_cast<int>(slot)].visibilityBit; }
bool beamBarSlotCountsInWeight(BeamBarSlot slot) { return kSlotInfo[static_cast<int>(slot)].countedInWeight; }

Beam2::Beam2() : setting(std::make_shared<beamSetting2>())
{
    layerIndex = 3;
}

Beam2::~Beam2() = default;

const uint32_t& Beam2::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Beam2::copyFrom(BaseObject& source)
{
    copyByRecord(source);
    number = -1;
}

void Beam2::markAllStepsDirty()
{
    dirtyBottomBars = dirtySideBars = dirtySideBarBreaks = dirtyHoops = dirtySpecialEnds = dirtyShroud = 1;
    dirtyRings = dirtyErectionBars = dirtyAdditionalErectionBars = dirtyHaunchBars = dirtyBuiltIns = 1;
    dirtyDimensions = 1;
    labelDirty = 1;
}

void Beam2::setDetailFlag(uint8_t value)
{
    const uint8_t byte = value ? 1 : 0;
    if (byte == layerColours)
        return;
    layerColours = byte;
    markRenderDataDirty();
    markAllStepsDirty();
}

std::vector<float> Beam2::getLiftingCapacities()
{
    if (!liftingRings)
        return {};
    const size_t rings = liftingRings->copyRingRebarList().size();
    const std::shared_ptr<RingRebarProperty> property = ringProperty();
    float capacity = 0.0f;
    if (property && property->type == 3) {
        // One catalogue serves the anchors' shapes, clearances and rated loads.
        if (const LiftingAnchorRow* row = liftingAnchorRow(property->anchorSize))
            capacity = row->c[7] * 1000.0f;
        else
            consolePrint("梁 " + getName() + " 的吊件规格 " + std::to_string(property->anchorSize) +
                             " 不在吊件目录中，起吊能力按 0 计",
                         kConsoleHint);
    } else if (property) {
        const double d = double(property->rebarRadius * 2000.0f);
        capacity = float(0.785 * d * d * 13.0);
    }
    return std::vector<float>(rings, capacity);
}

float Beam2::getWeight()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const float density = manager ? manager->concreteDensity : 2500.0f;
    float weight = getVolume() * density;
    if (manager && manager->includeBarWeight)
        for (int k = 0; k < kBeamBarSlotCount; ++k)
            if (beamBarSlotCountsInWeight(BeamBarSlot(k)) && barSlots[size_t(k)])
                weight += barSlots[size_t(k)]->totalRebarWeight();
    return weight;
}

void Beam2::setMarkedAndRefresh(bool value)
{
    BaseObject::setMarkedAndRefresh(value);
    rebuildBuiltInMarkers();
}

void Beam2::setRemoved(bool value, bool tellLink, bool record)
{
    BaseObject::setRemoved(value, tellLink, record);
    SearchResult* own = getSearchResult();
    if (!own)
        return;
    for (const auto& linked : own->linkedResults()) {
        if (linked->hidden || linked->kind != 3)
            continue;
        for (const auto& model : linked->liveModels()) {
            if (model->getTypeFlag() != kTypeFlag || model.get() == this)
                continue;
            auto* beam = dynamic_cast<Beam2*>(model.get());
            if (!beam)
                continue;
            beam->markRenderDataDirty();
            beam->dirtySideBars = beam->dirtySideBarBreaks = beam->dirtyHoops = beam->dirtySpecialEnds = 1;
            beam->dirtyShroud = beam->dirtyRings = beam->dirtyAdditionalErectionBars = beam->dirtyDimensions = 1;
        }
    }
}

void Beam2::updateCollisionData()
{
    if (isRemoved())
        return;
    regenerate();
    if (markersPending)
        refreshBuiltInMarkers();
    if (!dirtyFlags[0])
        return;
    attachToScene();
    dirtyCollisionShape = 0;
    dirtyFlags[0] = 0;
    if (bodyMesh)
        setCollisionMesh(bodyMesh->bounds, bodyMesh->positions, bodyMesh->edges, nullptr);
    else if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void Beam2::updateCollisionDataEx()
{
    if (isRemoved())
        return;
    regenerate();
    if (!dirtyFlags[1])
        return;
    attachToScene();
    dirtyFlags[1] = 0;
    const std::shared_ptr<MoveableMesh>& m = bodyMesh ? bodyMesh : mesh;
    if (m)
        setCollisionMeshEx(m->bounds, m->positions, m->polygonNormals, m->triangles, m->trianglePolygons);
}

uint32_t Beam2::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t r = BaseObject::updateVisibilityMask(viewMask, false);
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    // The manager's option word has 32 bits; the options above them are always on.
    const uint64_t d = (manager ? uint64_t(manager->detailMask) : 0xFFFFFFFFull) | 0xFFFFFFFF00000000ull;
    auto bit = [d](int n) { return n >= 0 && n < 64 && ((d >> n) & 1u) != 0; };
    setUserBits(faceRenderable, bit(33) ? r : 0);
    setUserBits(seeThroughFaceRenderable, bit(33) ? r : 0);
    if (labelSet) {
        const bool shown = bit(32) && r != 0;
        const uint32_t own = shown ? 1u << ((uint32_t(labelSet->layerIndex) - 1u) & 31u) : 0;
        for (DynamicRenderable* movable :
             {labelSet->textRenderable(), labelSet->frameRenderable(), labelSet->cursorRenderable()})
            setUserBits(movable, own);
    }
    for (int k = 0; k < kBeamBarSlotCount; ++k) {
        RebarBatch* group = barSlots[size_t(k)];
        if (!group)
            continue;
        const uint32_t mask = group->updateVisibilityMask(viewMask, recurse);
        const bool shown = bit(beamBarSlotVisibilityBit(BeamBarSlot(k)));
        for (DynamicRenderable* movable : {group->lineRenderable, group->highlightLineRenderable, group->faceRenderable,
                                           group->seeThroughFaceRenderable})
            setUserBits(movable, shown ? mask : 0);
    }
    return r;
}

}  // namespace zel
