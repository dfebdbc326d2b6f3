// Walls with openings for the coupling-beam and link-run checks: laid out by the wall itself, or
// put together segment by segment for layouts the wall's own layout does not make.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_link_bottom.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"

namespace linkfixture {

// An opening: left, right, sill, head.
struct Hole {
    float x0, x1, bottom, top;
};

struct WallSpec {
    int type = 0;
    float length = 6.0f, height = 2.9f, thickness = 0.2f;
    std::vector<Hole> holes;
    bool fillOpenings = false;
    bool auxiliarySwitch = false;
    float heightDifference = 0.0f;
    bool outerFacing = false;
};

// A wall laid out by its own layout around the openings.
inline std::shared_ptr<zel::Wall_prefab3D> laidOutWall(const WallSpec& spec)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    zel::subwall_mainSetting& m = *wall->mainSetting;
    m.wallPrefabType = spec.type;
    m.createBeamWhenNoWindow = spec.fillOpenings ? 1 : 0;
    m.auxiliarySwitch = spec.auxiliarySwitch ? 1 : 0;
    m.outSidePanelHeightDifference = spec.heightDifference;
    m.haveOutsideComponent = spec.outerFacing ? 1 : 0;
    wall->size = {spec.length, spec.height, spec.thickness};
    for (const Hole& h : spec.holes)
        wall->addOpening(wall->clampOpening({h.x0, h.top, h.x1, h.bottom, 0}, -1));
    wall->layoutSegments(true);
    return wall;
}

// Every live part of the wall's segments, in segment order.
inline std::vector<zel::subwall_base*> segmentParts(const zel::Wall_prefab3D& wall)
{
    std::vector<zel::subwall_base*> out;
    for (const auto& s : wall.segments)
        for (zel::subwall_base* p : s->parts)
            if (p)
                out.push_back(p);
    return out;
}

inline std::vector<zel::subwall_link_base*> linkParts(const zel::Wall_prefab3D& wall)
{
    std::vector<zel::subwall_link_base*> out;
    for (zel::subwall_base* p : segmentParts(wall))
        if (zel::isLinkKind(p->kind))
            out.push_back(static_cast<zel::subwall_link_base*>(p));
    return out;
}

// Runs every part's bar generation once, the beam first.
inline void generateAll(zel::Wall_prefab3D& wall)
{
    if (wall.beamPart) {
        wall.beamPart->updateRenderData();
        wall.beamPart->generateRebars();
    }
    for (zel::subwall_base* p : segmentParts(wall))
        p->generateRebars();
}

inline std::vector<std::shared_ptr<zel::RebarData>> live(const zel::RebarBatch* g)
{
    return g ? g->copyRebarList(true) : std::vector<std::shared_ptr<zel::RebarData>>{};
}

// Live bars that have a shape.
inline std::vector<std::shared_ptr<zel::RebarData>> shaped(const zel::RebarBatch* g)
{
    std::vector<std::shared_ptr<zel::RebarData>> out;
    for (const auto& b : live(g))
        if (!b->shape.lines.empty() && !b->shape.lines[0].vertices.empty())
            out.push_back(b);
    return out;
}

}  // namespace linkfixture
