// Shared engine arrays through which meshes pass from model objects to renderables and
// collision records without copying.
#pragma once

#include <cstdint>
#include <memory>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector3.h"

namespace zel {

using Vector3Array = VORN::FastArray<VORN::Vector3>;
using IndexArray = VORN::FastArray<int32_t>;
using SharedVector3Array = std::shared_ptr<Vector3Array>;
using SharedIndexArray = std::shared_ptr<IndexArray>;

}  // namespace zel
