// A group of free anchor plates of a member (plates that hang on no bar of a bar group), with a
// child bar group that holds two bars for every plate.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"

namespace zel {

class AnchorPlate;
class RebarBatch;

class AnchorPlateBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x400000;

    AnchorPlateBatch();

    const uint32_t& getTypeFlag() const override { return typeFlag_; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    void setLayerIndex(int value) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    std::shared_ptr<AnchorPlate> addAnchorPlate();
    std::vector<std::shared_ptr<AnchorPlate>> copyPlateList() const;

    int32_t spareValue = 0;
    int32_t tubeSegments = 16;
    float maxBarRadius = 0.005f;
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
