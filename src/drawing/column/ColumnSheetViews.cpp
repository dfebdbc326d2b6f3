// The column sheet's views of the column body that are not drawn yet: each returns (0, 0) and
// writes nothing, so that the sheet runs end to end.
#include "column/Column2.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

Vector2 Column2::drawHoopDetail(DXF_IO&, const Vector3&, int) { return Vector2(0, 0); }
Vector2 Column2::drawColumnDetail(DXF_IO&, const Vector3&) { return Vector2(0, 0); }

}  // namespace zel
