// The coupling beam of a prefabricated wall (kind 1, one per wall): the beam over the openings
// along the beam's path, with its longitudinal, waist, stirrup and tie bars.
#pragma once

#include "wallpart/subwall_base.h"

namespace zel {

class MultiLine;
class subwall_beamSetting2;

class subwall_beam : public subwall_base {
public:
    subwall_beam();
    ~subwall_beam() override;

    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    void collectRebarBatches(std::vector<RebarBatch*>& out) const override;

    // The line along which the beam runs (wall-local x).
    void setPath(const std::shared_ptr<MultiLine>& path);

    RebarBatch* bottomBars = nullptr;       // "[bo]"
    RebarBatch* topAndWaistBars = nullptr;  // "[tw]"
    RebarBatch* stirrups = nullptr;         // "[ho]"
    RebarBatch* extraStirrups = nullptr;    // "[aho]"
    RebarBatch* tieBars = nullptr;          // "[sh]"
    RebarBatch* extraBottomBars = nullptr;  // "[ebo]"
    RebarBatch* extraWaistBars = nullptr;   // "[etw]"
    std::shared_ptr<MultiLine> outline;
    std::shared_ptr<subwall_beamSetting2> setting;
};

}  // namespace zel
