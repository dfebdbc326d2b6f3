#include "rebar/RectHoopShape.h"

namespace zel {

std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int /*hookType*/, float /*bend*/,
                                          float /*extra1*/, float /*extra2*/, float /*extra3*/)
{
    const float hx = width * 0.5f;
    const float hy = height * 0.5f;
    // Hooks of 10 bar radii at 45 degrees into the section from the top-left corner.
    const float leg = 10.0f * barRadius * 0.7071068f;
    return {
        {-hx + leg, hy - leg, 0.0f, 0.0f},
        {-hx, hy, 0.0f, 0.0f},
        {hx, hy, 0.0f, 0.0f},
        {hx, -hy, 0.0f, 0.0f},
        {-hx, -hy, 0.0f, 0.0f},
        {-hx, hy, 0.0f, 0.0f},
        {-hx + leg, hy - leg, 0.0f, 0.0f},
    };
}

}  // namespace zel
