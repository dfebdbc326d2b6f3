// Rings in the ground (x-z) plane written as plan points.
#pragma once

#include <initializer_list>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel::test {

// The plan points (x, z) as a ring of points at height 0.
inline VORN::FastArray<VORN::Vector3> ringXZ(std::initializer_list<VORN::Vector2> pts)
{
    VORN::FastArray<VORN::Vector3> out;
    for (const VORN::Vector2& p : pts) out.push_back({p.x, 0, p.y});
    return out;
}

}  // namespace zel::test
