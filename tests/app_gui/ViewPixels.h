// Where a world point lies in the main window's 3D view, for window tests that run the program's
// window system in process and point at objects with the real pointer.
#pragma once

#include <cmath>

#include "ui/GUI_Main.h"

namespace apptest {

// The main-window pixel whose pick ray meets the horizontal plane through the point at the
// point: the view's pick rays at three pixels, met with that plane, give the affine map from
// pixels to the plane, inverted here. False when the view does not show the point.
inline bool viewPixelOf(const zel::GUI_Main& main, const VORN::Vector3& point, int& px, int& py)
{
    const auto [left, top, w, h] = main.viewportPixelRect();
    const int x0 = int(left + w / 2), y0 = int(top + h / 2);
    VORN::Vector3 p[3];
    const int at[3][2] = {{x0, y0}, {x0 + 100, y0}, {x0, y0 + 100}};
    for (int i = 0; i < 3; ++i) {
        VORN::Ray ray;
        if (!main.buildPickRay(at[i][0], at[i][1], ray))
            return false;
        const VORN::Vector3 o = ray.getOrigin(), d = ray.getDirection();
        if (std::fabs(d.y) < 1e-6f)
            return false;
        p[i] = o + d * ((point.y - o.y) / d.y);
    }
    // plane point = p0 + a * (u / 100) + b * (v / 100)
    const float ax = p[1].x - p[0].x, az = p[1].z - p[0].z, bx = p[2].x - p[0].x, bz = p[2].z - p[0].z;
    const float det = ax * bz - az * bx;
    if (std::fabs(det) < 1e-12f)
        return false;
    const float dx = point.x - p[0].x, dz = point.z - p[0].z;
    const float u = (dx * bz - dz * bx) / det, v = (ax * dz - az * dx) / det;
    px = x0 + int(std::lround(u * 100)), py = y0 + int(std::lround(v * 100));
    return px > left && px < left + w && py > top && py < top + h;
}

}  // namespace apptest
