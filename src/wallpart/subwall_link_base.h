// What the link parts over and under an opening share: their six bar groups and their link
// settings record. The two kinds differ only in their kind number.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_linkSetting2;

class subwall_link_base : public subwall_base {
public:
    subwall_link_base();
    ~subwall_link_base() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;

    RebarBatch* verticalBars = nullptr;    // "[ve]"
    RebarBatch* bottomBars = nullptr;      // "[bo]"
    RebarBatch* horizontalBars = nullptr;  // "[hor]"
    RebarBatch* conBars = nullptr;         // "[wc]"
    RebarBatch* conRoundBars = nullptr;    // "[wcr]"
    RebarBatch* shroudBars = nullptr;      // "[sh]"
    std::shared_ptr<subwall_linkSetting2> linkSetting;
};

}  // namespace zel
