// A group of free anchor plates of a member (plates that hang on no bar of a bar group), with a
// child bar group that holds two bars for every plate.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "rebar/BarGroupDisplay.h"

namespace zel {

class AnchorPlate;
class RebarBatch;

class AnchorPlateBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x400000;

    AnchorPlateBatch();

    const uint32_t& getTypeFlag() const override { return typeFlag_; }
    // Rebuild the display arrays when their dirty byte is set and the group is live.
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    // The plates' profiles as tubes; the arrays stay with the group (no renderable of its own).
    void updateRenderData() override;
    void setLayerIndex(int value) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    std::shared_ptr<AnchorPlate> addAnchorPlate();
    std::vector<std::shared_ptr<AnchorPlate>> copyPlateList() const;

    int32_t spareValue = 0;
    int32_t tubeSegments = 16;
    float maxBarRadius = 0.005f;
    // Start of each drawn plate's segments in the pick index list.
    std::map<int32_t, std::weak_ptr<AnchorPlate>> plateLineIndex;
    BarDisplayArrays display;
    VORN::Aabb displayBounds = VORN::Aabb::BOX_NULL;
    std::vector<std::shared_ptr<AnchorPlate>> plates;
    RebarBatch* rebarBatch = nullptr;  // the child bar group, owned through the child list

private:
    RebarBatch& ensureBarGroup();
    // Gives the child bar group two live bars per live plate, adding only what is missing.
    void topUpPlateBars();

    uint32_t typeFlag_ = kTypeFlag;
};

std::shared_ptr<AnchorPlateBatch> makeAnchorPlateBatch();

}  // namespace zel
