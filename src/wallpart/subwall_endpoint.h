// An edge member of a segment (kind 32): vertical bars, edge bars, three hoop groups and two tie
// groups of a wall end or an opening side.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_endpointSetting2;
class subwall_flatHoopSetting;

class subwall_endpoint : public subwall_base {
public:
    subwall_endpoint();
    ~subwall_endpoint() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // Edge members record no state of their own here.
    void makeStateUndo(UndoBase*& group, uint64_t changeMask) override;

    RebarBatch* verticalBars = nullptr;  // "[ba]"
    RebarBatch* anchorBars = nullptr;    // "[ap]"
    RebarBatch* edgeBars = nullptr;      // "[hoi]"
    RebarBatch* outerHoops = nullptr;    // "[hoo]"
    RebarBatch* upperHoops = nullptr;    // "[hos]"
    RebarBatch* sleeveHoops = nullptr;   // "[sh]"
    RebarBatch* hoopTies = nullptr;      // "[shh]"
    RebarBatch* sleeveTies = nullptr;    // "[veh]"
    std::shared_ptr<subwall_endpointSetting2> setting;
    std::shared_ptr<subwall_flatHoopSetting> hoopSetting;
};

}  // namespace zel
