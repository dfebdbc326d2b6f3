// One bar group of a slab panel's plan views (subPlate::drawBarGroupViews): projected through the
// caller's view matrix, clipped by the caller's outline and holes, and written into an unnamed
// block at the caller's insertion point.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/PooledList.h"
#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class RebarBatch;
class SingleLine;

struct BarGroupViewContext {
    DXF_IO* document = nullptr;
    VORN::Matrix4 view = VORN::Matrix4::IDENTITY;
    VORN::Vector3 insertion = VORN::Vector3::ZERO;  // millimetres
    // View space (x, y); both or neither.
    const SingleLine* clipOutline = nullptr;
    const PooledList<SingleLine>* clipHoles = nullptr;
    // The body the lines are hidden behind; both or neither.
    const Vector3Array* hidingPoints = nullptr;
    const IndexArray* hidingIndices = nullptr;
};

// Nothing for a missing group.
void drawBarGroupView(const BarGroupViewContext& context, RebarBatch* group, std::string_view layer);

}  // namespace zel
