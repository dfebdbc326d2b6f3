/*
 * Works out the concrete box of a bay-window plate and derives its volume, body mesh and elevation
 * outline from the part's size and the owning wall's main setting. The box is the common base:
 * volume and mesh both start from getPlateBox, while the outline repeats its x shifts in wall
 * coordinates. The wall is fetched anew on each call, and without it the box and the volume come
 * out as zero. Four batch slots hold the bars; an empty slot is null, and the weight and
 * visibility loops skip it.
 */
#include "wallpart/subwall_windowplate_base.h"

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// The depth of the wall's outer layers in front of the structural thickness.
float outerLayers(const subwall_mainSetting& m)
{
    // A width counts only while its own flag is on, so the stored width of a layer that is
    // switched off adds nothing: widths 60 and 50 with only the first flag set give 60.
    return (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f) + (m.haveWarmComponent ? m.warmComponentWidth : 0.0f);
}

}  // namespace

subwall_windowplate_base::subwall_windowplate_base()
{
    // The custom colour is the second one at half brightness. Both colours and the flag bit are in
    // place before updateColours runs.
    setSecondCustomColour({0.02745098f, 0.49019608f, 0.56078434f});
    setCustomColour({0.02745098f / 2, 0.49019608f / 2, 0.56078434f / 2});
    colourFlags |= 0x1;
    updateColours();
}

subwall_windowplate_base::~subwall_windowplate_base() = default;

void subwall_windowplate_base::save(ArchiveWriter& w) const { saveBase(w); }

bool subwall_windowplate_base::load(Loader& l, int32_t version)
{
    loadBase(l, version);
    // Nothing of the bars was read, so the ones the part had (or none) must not stand as stored.
    barsDirty = stageDirty1 = stageDirty2 = stageDirty3 = 1;
    return true;
}

void subwall_windowplate_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    // Appends all four slots in order, empty ones included, so a caller must expect null entries.
    out.insert(out.end(), {plateBatch1, plateBatch2, plateBatch3, plateBatch4});
}

void subwall_windowplate_base::getPlateBox(VORN::Vector3& origin, VORN::Vector3& boxSize) const
{
    // Zeroed first, so that the early return below leaves a defined, empty box.
    origin = boxSize = VORN::Vector3::ZERO;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_mainSetting& m = *wall->mainSetting;
    const double L = size.x, H = size.y, T = size.z;
    // The outer face of the plate; outward is negative z. With T = 200, a bulge of 500 and outer
    // layers of 100, zOut is -100 - 500 - 100 = -700.
    const double zOut = -T / 2 - double(m.windowPlateBulgWidth) - double(outerLayers(m));
    const double e = m.windowPlateEndLen;
    switch (kind) {
    // The bottom plate runs under the full wall thickness, from zOut to T/2. With zOut = -700 and
    // T = 200 its centre is at -300 and its depth is 800.
    case kWindowPlateBottom:
        origin = VORN::Vector3(float(-e), 0, float((T / 2 + zOut) / 2));
        boxSize = VORN::Vector3(float(L + 2 * e), float(H), float(T / 2 - zOut));
        break;
    // The top plate stops at the wall's structural face, -T/2: with the same numbers its centre is
    // at -400 and its depth 600, from -700 to -100.
    case kWindowPlateTop:
        origin = VORN::Vector3(float(-e), 0, float((-T / 2 + zOut) / 2));
        boxSize = VORN::Vector3(float(L + 2 * e), float(H), float(-T / 2 - zOut));
        break;
    default:
        // A right plate starts at the part's own x, a left one windowPlateWidth_right before it.
        // getElevationRect applies the same shift, so the two must change together.
        origin = VORN::Vector3(side() == 1 ? 0.0f : -m.windowPlateWidth_right, 0, float((-T / 2 + zOut) / 2));
        boxSize = VORN::Vector3(float(L), float(H), float(-T / 2 - zOut));
        break;
    }
}

float subwall_windowplate_base::getVolume()
{
    VORN::Vector3 origin, box;
    getPlateBox(origin, box);
    // Takes the box and not the part's size, so the overhang at both ends and the projection count
    // too.
    return box.x * box.y * box.z;
}

ElevationRect subwall_windowplate_base::getElevationRect() const
{
    const VORN::Vector3 p = getPosition();
    if (kind == kWindowPlateSide && side() == 1)
        return subwall_base::getElevationRect();
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || size.y <= 0)
        return {0, 0, 0, 0};
    const subwall_mainSetting& m = *wall->mainSetting;
    if (kind == kWindowPlateSide)
        return {p.x - m.windowPlateWidth_right, p.y + size.y, p.x - m.windowPlateWidth_right + size.x, p.y};
    // Bottom and top plates reach past the part by windowPlateEndLen at each end, as in the box: x
    // = 1000, length 2000 and an end of 50 give 950 to 3050.
    return {p.x - m.windowPlateEndLen, p.y + size.y, p.x + size.x + m.windowPlateEndLen, p.y};
}

float subwall_windowplate_base::getRebarWeight() const
{
    float total = 0;
    for (RebarBatch* batch : {plateBatch1, plateBatch2, plateBatch3, plateBatch4})
        if (batch)
            total += batch->totalRebarWeight();
    return total;
}

void subwall_windowplate_base::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    VORN::Vector3 origin, box;
    getPlateBox(origin, box);
    if (buildBodyMesh(*this, origin, box, true))
        finishBodyMesh(*bodyMesh);
}

uint32_t subwall_windowplate_base::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return 0;
    const uint32_t result = subwall_base::updateVisibilityMask(viewMask, recurse);
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const uint64_t display = manager ? manager->viewFlags : 0;
    // Bars show when bit 0x400000 is set and, if bit 35 is set as well, only while the wall's
    // hideBars is 0. Without a manager display is 0, so they are hidden.
    const bool barsOn = (display & 0x400000) != 0 && (!(display & (uint64_t(1) << 35)) || wall->hideBars == 0);
    for (RebarBatch* batch : {plateBatch1, plateBatch2, plateBatch3, plateBatch4})
        if (batch) {
            // The batch is updated even when bars are off; only the flags it is then given become
            // 0.
            const uint32_t v = batch->updateVisibilityMask(viewMask, false);
            batch->setVisibilityFlags(barsOn ? v : 0);
        }
    return result;
}

std::pair<float, float> subwall_windowplate_base::linkDiameters() const
{
    std::pair<float, float> out{0.0f, 0.0f};
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return out;
    // A plate that some segment holds takes in every segment of the wall. A side plate held by
    // none is matched through the sidePlates[1] pair instead.
    const bool listed = wall->segmentHolding(this) != nullptr;
    for (const auto& segment : wall->segments) {
        bool qualifies = listed;
        if (!qualifies && kind == kWindowPlateSide) {
            const auto& [left, right] = segment->sidePlates[1];
            qualifies = (side() == 1 ? right : left) == this;
        }
        if (!qualifies)
            continue;
        for (subwall_base* part : segment->parts)
            if (part && part->kind == kLinkBottom) {
                const auto& s = *static_cast<subwall_link_base*>(part)->linkSetting;
                out = {2 * s.horizonRebar_link_Radius, 2 * s.verticalRebar_link_Radius};
                // Leaves only the loop over parts: the first link-bottom part of a segment counts,
                // and a later qualifying segment overwrites the result.
                break;
            }
    }
    return out;
}

}  // namespace zel
