// A lifting item embedded in a member: a bent lifting loop or a catalogue lifting anchor, whose
// lines are generated from a named ring property, the bar's orientation and its offset.
#pragma once

#include <string>

#include "rebar/RebarData.h"
#include "vorn/core/Quaternion.h"

namespace zel {

// One row of the lifting anchor catalogue: head, shaft and foot radii (c1-c3), total height
// (c4), recess radius (c5), minimum edge distance (c6), c7, rated load in tonnes (c8).
struct LiftingAnchorRow {
    int index;
    const char* name;
    float c[8];
};

inline constexpr int kLiftingAnchorRows = 9;
// Null for an index outside the catalogue.
const LiftingAnchorRow* liftingAnchorRow(int index);

class RebarData_Ring : public RebarData {
public:
    void copyFrom(const RebarData& other) override;
    // Files before 329 hold the generic bar record; later ones orientation, ring name,
    // offset and bar radius.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    // Builds the lines from the property; a missing property, an unknown type or a catalogue
    // index outside the catalogue leaves the bar without lines.
    void rebuild() override;
    void rebuildFirstForm() override;

    VORN::Quaternion ringOrientation = VORN::Quaternion::IDENTITY;
    // The ring property the lines come from; its writer raises the bar's change count.
    void setRingName(const std::string& value)
    {
        noteChanged();
        ringName_ = value;
    }

private:
    void rebuildLines(bool keepEqual);

    std::string ringName_;

public:
    const std::string& ringName{ringName_};
};

}  // namespace zel
