// The plain (not prefabricated) wall of a floor: a solid rebuilt from the wall outline that the
// drawing recognition found, as high as the storey less the deepest beam resting on it, with
// its openings cut out.
#pragma once

#include <functional>

#include "model/Shape3D.h"
#include "vorn/core/FastArray.h"

namespace zel {

class SearchResult;

// Width across the (recognised) outline's dominant direction and the two ends of its centre line
// along it (the first at the larger coordinate); zero for an empty outline.
struct WallBox {
    float width = 0;
    VORN::Vector3 first{0, 0, 0};
    VORN::Vector3 second{0, 0, 0};
};
WallBox wallBoundingBox(const VORN::FastArray<VORN::Vector3>& outline);

class Wall : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x4000;
    static constexpr float kDefaultBeamDepth = 0.6f;

    const uint32_t& getTypeFlag() const override;
    void updateRenderData() override;

    // Depth of the deepest beam linked to the wall's recognition result (0 when none is known);
    // the beam code provides it.
    static std::function<float(const SearchResult&)> linkedBeamDepth;
};

}  // namespace zel
