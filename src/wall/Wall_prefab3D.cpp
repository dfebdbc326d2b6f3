#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Quaternion.h"

namespace zel {

bool WallPrefabSetting::setMode(int32_t value)
{
    if (value == mode)
        return false;
    mode = value;
    return true;
}

Wall_prefab3D::Wall_prefab3D() : setting(std::make_shared<WallPrefabSetting>()) {}

const uint32_t& Wall_prefab3D::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Wall_prefab3D::setSize(const VORN::Vector3& size, bool /*keep*/, int /*index*/)
{
    const float t = std::max(size.z, kMinThickness);
    if (size.x == length && size.y == height && t == thickness)
        return;
    length = size.x;
    height = size.y;
    thickness = t;
    markRenderDataDirty();
}

bool Wall_prefab3D::placeBetween(const VORN::Vector3& start, const VORN::Vector3& end)
{
    VORN::Vector3 d(end.x - start.x, 0.0f, end.z - start.z);
    const float len = d.length();
    if (!(len >= 0.5999f))
        return false;
    d = d / len;
    const VORN::Vector3 up(0, 1, 0);
    VORN::Quaternion q;
    q.FromAxes(d, up, d.crossProduct(up));
    length = len;
    setPosition(start, false, false);
    setOrientation(q, false);
    markRenderDataDirty();
    return true;
}

Wall_prefab3D::Opening Wall_prefab3D::clampOpening(const Opening& rect, int /*index*/) const
{
    Opening r = rect;
    r.start = std::clamp(r.start, 0.0f, length);
    r.end = std::clamp(r.end, 0.0f, length);
    r.bottom = std::clamp(r.bottom, 0.0f, height);
    r.top = std::clamp(r.top, 0.0f, height);
    return r;
}

void Wall_prefab3D::insertOpening(const Opening& rect)
{
    auto at = std::upper_bound(openings.begin(), openings.end(), rect,
                               [](const Opening& a, const Opening& b) { return a.start < b.start; });
    openings.insert(at, rect);
}

void Wall_prefab3D::addSmallOpening(const Opening& rect, int32_t kind)
{
    Opening r = rect;
    r.kind = kind;
    smallOpenings.push_back(r);
}

void Wall_prefab3D::rebuildParts(bool /*full*/)
{
    ++rebuildCount;
    markRenderDataDirty();
}

void Wall_prefab3D::addPlanLinesToFloor(const VORN::Vector3& start, const VORN::Vector3& end)
{
    VORN::Vector3 d(end.x - start.x, 0.0f, end.z - start.z);
    const float len = d.length();
    if (len <= 0.0f)
        return;
    const VORN::Vector3 n(-d.z / len * thickness * 0.5f, 0.0f, d.x / len * thickness * 0.5f);
    planLines.emplace_back(start + n, end + n);
    planLines.emplace_back(start - n, end - n);
}

}  // namespace zel
