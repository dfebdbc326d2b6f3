// What the bay-window plates around an opening share: four bar-group slots, the plate box and
// the bar layout of the three kinds (bottom, top and side plates).
#pragma once

#include <utility>

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_mainSetting;

class subwall_windowplate_base : public subwall_base {
public:
    subwall_windowplate_base();
    ~subwall_windowplate_base() override;

    float getVolume() override;
    void updateRenderData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    // The record holds no bars: the part keeps its bars marked dirty after reading, so that they
    // are laid out again on the next regeneration.
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    ElevationRect getElevationRect() const override;
    float getRebarWeight() const override;
    void mirrorRebars() override {}
    void generateRebars() override;
    // The plate's concrete box in the part's frame: x from origin.x over size.x, y likewise, z
    // from origin.z - size.z/2 to origin.z + size.z/2. Both zero when the wall is gone.
    virtual void getPlateBox(VORN::Vector3& origin, VORN::Vector3& boxSize) const;

    // (linkH, linkV): twice the horizontal and vertical bar radii of the link-bottom parts of the
    // segments this plate belongs to (the last such segment wins); zeros when there is none.
    std::pair<float, float> linkDiameters() const;
    // 0 left of the opening, 1 right of it (side plates only).
    virtual uint8_t side() const { return 0; }

    RebarBatch* plateBatch1 = nullptr;
    RebarBatch* plateBatch2 = nullptr;
    RebarBatch* plateBatch3 = nullptr;
    RebarBatch* plateBatch4 = nullptr;

private:
    void layBottomOrTopBars(const Wall_prefab3D& wall, const subwall_mainSetting& m);
    void laySideBars(const Wall_prefab3D& wall, const subwall_mainSetting& m);
};

}  // namespace zel
