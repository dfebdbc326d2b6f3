// Collects the dimensions of a drawing or a plan (outer dimensions by side, the frame they are
// placed around) and turns them into dimension items. This version keeps the settings and the
// outer dimensions and makes one item per span; the row layout comes with the drawing layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DimBatch;
class DimItem;

class DimProcessor {
public:
    struct OuterDim {
        int32_t side = 0;  // 0 or 1
        VORN::Vector3 p1, p2;
    };

    // A span on side 0 or 1 between two plan points; other sides are refused.
    void addOuterDim(int32_t side, const VORN::Vector3& p1, const VORN::Vector3& p2);
    // One item per outer span at least `tolerance` long, in the order added, appended to `out`
    // and made in the batch.
    void createDimItems(std::vector<std::shared_ptr<DimItem>>& out, DimBatch& batch, float tolerance);

    float textHeight = 0.25f;
    float widthFactor = 1.0f;
    std::array<float, 5> rowSpacings{1.25f, 1.25f, 1.25f, 1.25f, 2.0f};
    // Per-side options, index side + 2 x axis.
    std::array<int32_t, 4> sideOptions{0, 0, 0, 0};
    // Outer frame (four values) and inner frame (four values).
    std::array<float, 8> frame{};
    std::vector<OuterDim> outerDims;
};

}  // namespace zel
