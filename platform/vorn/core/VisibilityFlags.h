// The two top bits of a movable's visibility word belong to the engine; the rest are the
// user's layer bits that viewports mask against.
#pragma once

#include <cstdint>

namespace VORN {

struct VisibilityFlags {
    static constexpr uint32_t LAYER_SHADOW_CASTER = 1u << 31;
    static constexpr uint32_t LAYER_VISIBILITY = 1u << 30;
    static constexpr uint32_t RESERVED_VISIBILITY_FLAGS = ~(LAYER_SHADOW_CASTER | LAYER_VISIBILITY);
};

}  // namespace VORN
