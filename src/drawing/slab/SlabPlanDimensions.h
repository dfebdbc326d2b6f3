// The dimensions of a slab panel's plan views (subPlate::layoutPlanDimensions): the boxes it
// measures and the side flags of the outline view, values of the sheet's own.
#pragma once

#include <array>
#include <cstdint>

namespace zel {

// Boxes in view coordinates (metres): minimum x, maximum y, maximum x, minimum y.
using PlanBox = std::array<float, 4>;

struct PlanDimensionResult {
    PlanBox bars{0, 0, 0, 0};     // the bars of the two bottom-bar groups
    PlanBox outline{0, 0, 0, 0};  // the first view outline
    PlanBox overall{0, 0, 0, 0};  // both, grown by the lifting points in the outline view
    // Outline view: one flag per side (-X, +X, -Z, +Z from the outline's centre).
    std::array<uint8_t, 4> sideFlags{0, 0, 0, 0};
    bool stepped = false;  // a boundary edge end off the outline's extreme coordinates
    int32_t nextGroupId = 256;
};

// An empty box (grows from the first point).
constexpr PlanBox kEmptyPlanBox{3.0e38f, -3.0e38f, -3.0e38f, 3.0e38f};

}  // namespace zel
