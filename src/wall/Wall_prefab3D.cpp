#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Quaternion.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

bool WallPrefabSetting::setMode(int32_t value)
{
    if (value == mode)
        return false;
    mode = value;
    return true;
}

// ---- WallSegment -------------------------------------------------------------------------------

WallSegment::WallSegment(Wall_prefab3D* owner_, float length_) : length(length_), owner(owner_) {}

WallSegment::~WallSegment() = default;

const SegmentOpening* WallSegment::firstOpening() const
{
    return openings.empty() ? nullptr : &openings.begin()->second;
}

SegmentOpening* WallSegment::firstOpening()
{
    return openings.empty() ? nullptr : &openings.begin()->second;
}

void WallSegment::setSingleOpening(const SegmentOpening& opening)
{
    openings.clear();
    openings[opening.key] = opening;
}

// ---- Wall_prefab3D -----------------------------------------------------------------------------

Wall_prefab3D::Wall_prefab3D() : setting(std::make_shared<WallPrefabSetting>())
{
    for (auto& flag : regenFlags)
        flag.store(1, std::memory_order_relaxed);
}

Wall_prefab3D::~Wall_prefab3D() = default;

const uint32_t& Wall_prefab3D::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Wall_prefab3D::updateCollisionData() { dirtyFlags[0] = 0; }

void Wall_prefab3D::updateCollisionDataEx() { dirtyFlags[1] = 0; }

void Wall_prefab3D::regenerate() {}

void Wall_prefab3D::save(ArchiveWriter& writer) const { BaseObject::save(writer); }

bool Wall_prefab3D::load(Loader& loader, int32_t version) { return BaseObject::load(loader, version); }

void Wall_prefab3D::setSize(const VORN::Vector3& value, bool /*keep*/, int /*index*/)
{
    const float t = std::max(value.z, kMinThickness);
    if (value.x == size.x && value.y == size.y && t == size.z)
        return;
    size = {value.x, value.y, t};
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
    size.x = len;
    setPosition(start, false, false);
    setOrientation(q, false);
    markRenderDataDirty();
    return true;
}

Wall_prefab3D::Opening Wall_prefab3D::clampOpening(const Opening& rect, int /*index*/) const
{
    Opening r = rect;
    r.start = std::clamp(r.start, 0.0f, size.x);
    r.end = std::clamp(r.end, 0.0f, size.x);
    r.bottom = std::clamp(r.bottom, 0.0f, size.y);
    r.top = std::clamp(r.top, 0.0f, size.y);
    return r;
}

void Wall_prefab3D::addOpening(const Opening& rect)
{
    auto at = std::upper_bound(openings.begin(), openings.end(), rect,
                               [](const Opening& a, const Opening& b) { return a.start < b.start; });
    openings.insert(at, rect);
}

void Wall_prefab3D::addFreeOpening(const Opening& rect, int32_t faceKind)
{
    Opening r = rect;
    r.kind = faceKind;
    smallOpenings.push_back(r);
}

void Wall_prefab3D::layoutSegments(bool /*full*/)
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
    const VORN::Vector3 n(-d.z / len * size.z * 0.5f, 0.0f, d.x / len * size.z * 0.5f);
    planLines.emplace_back(start + n, end + n);
    planLines.emplace_back(start - n, end - n);
}

subwall_base* Wall_prefab3D::wallPartFactory(int32_t /*kind*/) { return nullptr; }

void Wall_prefab3D::raiseFlags(std::initializer_list<int> flags)
{
    regenFlags[0] = 1;
    for (int f : flags)
        if (f >= 0 && f < kRegenFlagCount)
            regenFlags[size_t(f)] = 1;
}

}  // namespace zel
