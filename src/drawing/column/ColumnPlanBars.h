// A column's bars in a floor plan: every bar group with hidden lines removed against a mesh, or the
// longitudinal bars alone; each group in a block of a generated name inserted at the plan offset.
#pragma once

#include <memory>

#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2;
class DXF_IO;
class ThreadTaskBase;

// Corner, face and added longitudinal bars on "PC-纵筋", hoops and added hoops on "PC-箍筋",
// lifting rings on "PC-吊环", through the plan matrix times the column's world placement; the
// lines behind the given mesh (none: nothing hidden) are removed, and with `clipAtViewPlane` what
// lies in front of the view plane. The offset is the blocks' insertion point (drawing units).
// Returns 0.
int drawPlanBarsOccluded(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const Column2& column,
                         const VORN::Matrix4& plan, const VORN::Vector3& offset, bool clipAtViewPlane,
                         const Vector3Array* vertices, const IndexArray* indices);
// The corner and face longitudinal bars on "PC-纵筋", nothing hidden. Returns 0.
int drawPlanLongitudinalBars(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const Column2& column,
                             const VORN::Matrix4& plan, const VORN::Vector3& offset);

}  // namespace zel
