// Completes a wall of the seeded generator (SyntheticWalls.h) with the parts over and under its
// openings: a sill piece under each window, a lintel piece over each opening up to the coupling
// beam, and the coupling beam along the openings.
#pragma once

#include "geometry/MultiLine.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

namespace wallfixture {

inline void addBeamParts(zel::Wall_prefab3D& wall, float beamHeight = 0.5f)
{
    const zel::subwall_mainSetting& m = *wall.mainSetting;
    const float H = wall.size.y, t = wall.size.z, B = m.onsiteHeight_bottom_main;
    const float beamY = H - m.onsiteHeight_upper_main - beamHeight;
    bool any = false;
    for (const auto& segment : wall.segments) {
        const zel::SegmentOpening* o = segment->firstOpening();
        if (!o || !segment->parts.empty())
            continue;
        any = true;
        auto place = [&](int32_t kind, float y0, float y1) {
            zel::subwall_base* part = wall.wallPartFactory(kind);
            part->setPositionPlain(VORN::Vector3(o->x0, y0, 0));
            part->setSize(VORN::Vector3(o->x1 - o->x0, y1 - y0, t));
            segment->parts.push_back(part);
        };
        if (o->bottom > B + 0.1f)
            place(zel::subwall_base::kLinkBottom, B, o->bottom);
        if (beamY - o->top > 0.05f)
            place(zel::subwall_base::kLinkTop, o->top, beamY);
    }
    if (!any)
        return;
    if (!wall.beamPart)
        wall.beamPart = static_cast<zel::subwall_beam*>(wall.wallPartFactory(zel::subwall_base::kBeam));
    wall.beamPart->setPositionPlain(VORN::Vector3(0, beamY, 0));
    wall.beamPart->setSize(VORN::Vector3(wall.size.x, beamHeight, t));
    wall.updateBeamPath();
}

}  // namespace wallfixture
