// What the bay-window plates around an opening share: four bar-group slots and the plate box.
#pragma once

#include "vorn/core/Aabb.h"
#include "wallpart/subwall_base.h"

namespace zel {

class subwall_windowplate_base : public subwall_base {
public:
    subwall_windowplate_base();
    ~subwall_windowplate_base() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // The plate's box in the part's frame.
    virtual VORN::Aabb getPlateBox() const;

    RebarBatch* plateBatch1 = nullptr;
    RebarBatch* plateBatch2 = nullptr;
    RebarBatch* plateBatch3 = nullptr;
    RebarBatch* plateBatch4 = nullptr;
};

}  // namespace zel
