/*
 * Decides whether a cutout of a slab panel may move by a given vector and still keep its margin
 * inside the panel's outer loop; a refusal is also reported on the console.
 */
#include "slab/SlabCutoutMove.h"

#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "layout/GeometryBounds.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

// Loop 0 is the outer loop, so index 0, a negative index or one past the end is refused.
bool canMoveCutout(const subPlate& panel, int index, const VORN::Vector3& move)
{
    const MultiLine& outline = panel.baseOutline;
    bool allowed = false;
    if (index >= 1 && size_t(index) < outline.lines.size()) {
        const PlanRect outer = boundsOfPointRangeXZ(outline.lines[0], -1, -1);
        const PlanRect cut = boundsOfPointRangeXZ(outline.lines[size_t(index)], -1, -1);
        // The larger component picks the axis tested, and equal ones take Z. With outer maxX 3,
        // cut maxX 1.4 and mX 0.03, a move of 1.5 reaches 2.93 and passes, while 1.6 reaches 3.03
        // and fails.
        if (std::fabs(move.x) > std::fabs(move.z)) {
            const float mX = panel.barAxisDepth(false);
            allowed = outer.minX < cut.minX - mX + move.x && outer.maxX > cut.maxX + mX + move.x;
        } else {
            const auto diameters = panel.xBarDiameters();
            const auto setting = panel.effectivePlateSetting();
            const float cover = setting ? setting->coverThickness : 0.0f;
            const float mZ = std::max(diameters[0], diameters[1]) / 2 + cover;
            allowed = outer.minV < cut.minV - mZ + move.z && outer.maxV > cut.maxV + mZ + move.z;
        }
    }
    if (!allowed)
        consolePrint("输入数据错误，无法将线盒或洞移出板的范围...", kConsoleError, kConsoleBlack);
    return allowed;
}

}  // namespace zel
