// Where a world point lies in the main window's 3D view, for window tests that run the program's
// window system in process and point at objects with the real pointer.
#pragma once

#include <CEGUI/CEGUI.h>

#include <cmath>

#include "ui/GUI_Main.h"
#include "vorn/core/SceneNode.h"

namespace apptest {

// The main-window pixel whose pick ray meets the plane through the point (across the normal, one
// of the three axes; horizontal by default) at the point: the view's pick rays at three pixels,
// met with that plane, give the affine map from pixels to the plane, inverted here. A perspective
// view's map is affine only near those pixels, so the three are taken again around the pixel found
// until it stays. False when the view does not show the point or looks along the plane.
inline bool viewPixelOf(const zel::GUI_Main& main, const VORN::Vector3& point, int& px, int& py,
                        const VORN::Vector3& normal = VORN::Vector3::UNIT_Y)
{
    // Two axes in the plane.
    const VORN::Vector3 u = std::fabs(normal.x) > 0.5f ? VORN::Vector3::UNIT_Z : VORN::Vector3::UNIT_X;
    const VORN::Vector3 v = std::fabs(normal.y) > 0.5f ? VORN::Vector3::UNIT_Z : VORN::Vector3::UNIT_Y;
    const auto [left, top, w, h] = main.viewportPixelRect();
    int x0 = int(left + w / 2), y0 = int(top + h / 2);
    for (int step = 0; step < 6; ++step) {
        // The other two pixels lie 100 pixels towards the middle of the view, inside it.
        const int ox = x0 <= int(left + w / 2) ? 100 : -100, oy = y0 <= int(top + h / 2) ? 100 : -100;
        float pu[3], pv[3];
        const int at[3][2] = {{x0, y0}, {x0 + ox, y0}, {x0, y0 + oy}};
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
        // plane point = p0 + a * (x / ox) + b * (y / oy)
        const float ax = pu[1] - pu[0], az = pv[1] - pv[0], bx = pu[2] - pu[0], bz = pv[2] - pv[0];
        const float det = ax * bz - az * bx;
        if (std::fabs(det) < 1e-12f)
            return false;
        const float dx = point.dotProduct(u) - pu[0], dz = point.dotProduct(v) - pv[0];
        const float s = (dx * bz - dz * bx) / det, t = (ax * dz - az * dx) / det;
        px = x0 + int(std::lround(s * float(ox))), py = y0 + int(std::lround(t * float(oy)));
        const bool inside = px > left && px < left + w && py > top && py < top + h;
        if ((px == x0 && py == y0) || !inside)
            return inside;
        x0 = px, y0 = py;
    }
    return px > left && px < left + w && py > top && py < top + h;
}

// The main-window pixel of a point in the scene node's own frame, on the horizontal plane through
// the node, where the 3D view itself takes a click (no widget over it); false otherwise.
inline bool viewPixelOfLocal(zel::GUI_Main& main, VORN::SceneNode& node, const VORN::Vector3& local, int& px, int& py)
{
    CEGUI::Window* image = main.viewports[main.currentViewport].imageWindow;
    if (!image)
        return false;
    const VORN::Vector3 world = node._getFullTransformUpdated() * VORN::Vector3(local.x, 0, local.z);
    if (!viewPixelOf(main, world, px, py))
        return false;
    CEGUI::Window* top = image->getGUIContext().getRootWindow();
    return top->getTargetChildAtPosition(CEGUI::Vector2f(float(px), float(py))) == image;
}

}  // namespace apptest
