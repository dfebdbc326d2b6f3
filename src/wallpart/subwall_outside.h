// The outer facing leaf of a sandwich wall (kind 2, one per wall) with its mesh bars.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_outsideSetting2;

class subwall_outside : public subwall_base {
public:
    subwall_outside();
    ~subwall_outside() override;

    void save(ArchiveWriter& writer) const override;
    // True when read; a damaged record raises LoaderError.
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;

    RebarBatch* ve = nullptr;   // "[ve]"
    RebarBatch* hor = nullptr;  // "[hor]"
    RebarBatch* re = nullptr;   // "[re]"
    std::shared_ptr<subwall_outsideSetting2> outsideSetting;
};

}  // namespace zel
