/*
 * Asks the column for the point of an item on one of its faces and, when it gives none, answers as
 * if the section had no size.
 */
#include "column/ColumnFacePoint.h"

#include "column/Column2.h"

namespace zel {

VORN::Vector3 columnFacePoint(const Column2& column, const VORN::Vector2& position, int32_t face)
{
    VORN::Vector3 out;
    if (column.faceCoordinatesToPoint(position.x, position.y, face, out))
        return out;
    switch (face) {
    case kColumnFaceMinusX:
    case kColumnFacePlusX: return {0.0f, position.y, position.x};
    default: return {position.x, position.y, 0.0f};
    }
}

}  // namespace zel
