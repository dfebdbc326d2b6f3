// A wall body part of a segment (kind 16): vertical bars, hoops and ties of the wall between its
// edge members.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class subwall_flatHoopSetting;
class subwall_flatSetting2;

class subwall_flat : public subwall_base {
public:
    subwall_flat();
    ~subwall_flat() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;
    // Leaves out the hoop at the sleeve-top level and the truss bars.
    float getRebarWeight() const override;

    RebarBatch* ve = nullptr;   // "[ve]" normal vertical bars
    RebarBatch* veb = nullptr;  // "[veb]" bold vertical bars
    RebarBatch* vee = nullptr;  // "[vee]" vertical edge bars
    RebarBatch* ho = nullptr;   // "[ho]" hoops
    RebarBatch* hi = nullptr;   // "[hi]" hoop at the sleeve-top level
    RebarBatch* hoa = nullptr;  // "[hoa]" hoops around the anchor devices
    RebarBatch* sh = nullptr;   // "[sh]" tie bars
    RebarBatch* sha = nullptr;  // "[sha]" tie bars, second group
    RebarBatch* wk = nullptr;   // "[wk]" truss bars
    std::shared_ptr<subwall_flatHoopSetting> hoopSetting;
    std::shared_ptr<subwall_flatSetting2> flatSetting;
    // Kept with the part, never stored and read by nothing here.
    float spareValueA = -1.0f, spareValueB = -1.0f;
    int32_t spareCount = 0;
};

}  // namespace zel
