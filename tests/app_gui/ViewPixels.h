// Where a world point lies in the main window's 3D view, for window tests that run the program's
// window system in process and point at objects with the real pointer.
#pragma once

#include <cmath>

#include "ui/GUI_Main.h"

namespace apptest {

// The main-window pixel whose pick ray meets the plane through the point (across the normal, one
// of the three axes; horizontal by default) at the point: the view's pick rays at three pixels,
// met with that plane, give the affine map from pixels to the plane, inverted here. False when
// the view does not show the point or looks along the plane.
inline bool viewPixelOf(const zel::GUI_Main& main, const VORN::Vector3& point, int& px, int& py,
                        const VORN::Vector3& normal = VORN::Vector3::UNIT_Y)
{
    // Two axes in the plane.
    const VORN::Vector3 u = std::fabs(normal.x) > 0.5f ? VORN::Vector3::UNIT_Z : VORN::Vector3::UNIT_X;
    const VORN::Vector3 v = std::fabs(normal.y) > 0.5f ? VORN::Vector3::UNIT_Z : VORN::Vector3::UNIT_Y;
    const auto [left, top, w, h] = main.viewportPixelRect();
    const int x0 = int(left + w / 2), y0 = int(top + h / 2);
    float pu[3], pv[3];
    const int at[3][2] = {{x0, y0}, {x0 + 100, y0}, {x0, y0 + 100}};
    for (int i = 0; i < 3; ++i) {
        VORN::Ray ray;
        if (!main.buildPickRay(at[i][0], at[i][1], ray))
            return false;
        const VORN::Vector3 o = ray.getOrigin(), d = ray.getDirection();
        const float across = d.dotProduct(normal);
        if (std::fabs(across) < 1e-6f)
            return false;
        const VORN::Vector3 p = o + d * ((point - o).dotProduct(normal) / across);
        pu[i] = p.dotProduct(u);
        pv[i] = p.dotProduct(v);
    }
    // plane point = p0 + a * (x / 100) + b * (y / 100)
    const float ax = pu[1] - pu[0], az = pv[1] - pv[0], bx = pu[2] - pu[0], bz = pv[2] - pv[0];
    const float det = ax * bz - az * bx;
    if (std::fabs(det) < 1e-12f)
        return false;
    const float dx = point.dotProduct(u) - pu[0], dz = point.dotProduct(v) - pv[0];
    const float s = (dx * bz - dz * bx) / det, t = (ax * dz - az * dx) / det;
    px = x0 + int(std::lround(s * 100)), py = y0 + int(std::lround(t * 100));
    return px > left && px < left + w && py > top && py < top + h;
}

}  // namespace apptest
