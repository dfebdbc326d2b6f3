// A stair landing: a slab with an edge beam swept across the stairwell width, with a notch that
// carries the seats of the flights beside it.
#pragma once

#include "stair/subStairBase.h"
#include "vorn/core/Vector3.h"

namespace zel {

class subStariPlatform : public subStairBase {
public:
    subStariPlatform();

    void copyFrom(BaseObject& source) override;
    void regenerate() override { updateRenderData(); }
    // Rebuilds the landing mesh when its render data are dirty and the stair exists.
    void updateRenderData() override;
    void save(ArchiveWriter& writer) const override;
    // Before 278 only the object record precedes the size; raises LoaderError.
    bool load(Loader& loader, int32_t version) override;

    // Sets the size; marks the landing dirty when it changes by more than 1e-4.
    void setPlatformSize(const VORN::Vector3& size);
    // The notch depth below the landing's level: the seat thickness of the flights it carries.
    float seatThickness() const;
    // The eight-vertex section(s) of the landing: the first always, the second at the far end
    // of the sweep when the bottom offsets differ.
    std::vector<std::vector<VORN::Vector3>> buildProfiles() const;

    // x length, y lift of the edge beam's bottom (at y - 0.52), z width.
    VORN::Vector3 platformSize = VORN::Vector3::ZERO;
};

}  // namespace zel
