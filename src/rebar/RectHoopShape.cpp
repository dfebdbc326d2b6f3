/*
 * Converts the outline computed by hoopOutline into HoopVertex values, one per point and in the
 * same order.
 */
#include "rebar/RectHoopShape.h"

#include "rebar/RebarKinds.h"

namespace zel {

std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int hookType, float bend,
                                          float extra1, float extra2, float extra3)
{
    std::vector<HoopVertex> out;
    // The arc is copied with its sign, which carries the turning direction.
    for (const HoopPoint& p : hoopOutline(width, height, barRadius, hookType, bend, extra1, extra2, extra3))
        out.push_back({p.x, p.y, p.z, p.arc});
    return out;
}

}  // namespace zel
