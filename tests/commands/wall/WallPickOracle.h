// The nearest-wall search of the face pick in its plain form: every selected wall's frame
// composed afresh through its owner and its face tried, none passed over. The pick's kept frames
// and box test are checked against it.
#pragma once

#include <memory>
#include <set>
#include <utility>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"
#include "wall/Wall_prefab3D.h"

namespace walltest {

inline zel::MemberFrame plainFrameThroughOwner(const zel::BaseObject& member)
{
    if (member.sceneNode())
        return zel::memberFrameOf(member);
    zel::MemberFrame f;
    f.position = member.getPosition();
    f.orientation = member.getOrientation();
    const std::shared_ptr<zel::BaseObject> o = member.owner.lock();
    if (!o)
        return f;
    const zel::MemberFrame of = zel::memberFrameOf(*o);
    const VORN::Quaternion& q = of.orientation;
    if (q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
        f.position = VORN::Vector3(f.position.x + of.position.x, f.position.y + of.position.y,
                                   f.position.z + of.position.z);
        return f;
    }
    f.position = of.position + q * f.position;
    f.orientation = q * f.orientation;
    return f;
}

inline std::pair<std::shared_ptr<zel::Wall_prefab3D>, zel::MemberFaceHit>
plainNearestWallHit(const std::set<std::shared_ptr<zel::Wall_prefab3D>>& walls, const zel::ViewPick& pick, int side,
                    int32_t planHeight)
{
    std::pair<std::shared_ptr<zel::Wall_prefab3D>, zel::MemberFaceHit> best;
    for (const auto& wall : walls) {
        if (!wall)
            continue;
        zel::MemberFaceHit h = zel::hitWallFace(pick, *wall, plainFrameThroughOwner(*wall), side, planHeight);
        if (!(h.hit && (pick.planView ? h.distance >= 0 : h.distance > 0)))
            h = zel::MemberFaceHit{};
        if (h.inside && (!best.first || h.distance < best.second.distance))
            best = {wall, h};
    }
    return best;
}

}  // namespace walltest
