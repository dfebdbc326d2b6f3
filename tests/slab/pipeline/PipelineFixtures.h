// Panels for the rebuild steps: a rectangle in the panel frame with its own settings (optionally
// the child of a slab region), bar groups filled by hand and truss bars laid along X or Z.
#pragma once

#include <memory>
#include <vector>

#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace pipeline {

using VORN::Vector3;

// A length x width rectangle from the origin; every edge a supported edge (type word `edge`).
inline std::shared_ptr<zel::subPlate> rectangle(float length, float width, const zel::plateSetting& s = {},
                                                int32_t edge = 1)
{
    auto panel = zel::makeObject<zel::subPlate>();
    panel->ownSetting = std::make_shared<zel::plateSetting>(s);
    panel->baseOutline.clear();
    zel::SingleLine boundary;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)}) {
        zel::SingleLine::Vertex v(p, 0);
        v.edgeFlags = edge;
        boundary.vertices.push_back(v);
    }
    boundary.closed = true;
    panel->baseOutline.lines.push_back(boundary);
    // The rebuild steps of these tests run one by one.
    std::fill(panel->steps.bytes(), panel->steps.bytes() + zel::RegenerationFlags::kCount, uint8_t(0));
    return panel;
}

// The panel as the child of a new slab region (kept alive by the returned pointer).
inline std::shared_ptr<zel::Plate> inRegion(const std::shared_ptr<zel::subPlate>& panel)
{
    auto plate = zel::makeObject<zel::Plate>();
    plate->addChild(panel);
    return plate;
}

inline zel::RebarBatch& group(zel::subPlate& panel, zel::RebarBatch*& field)
{
    auto g = zel::makeObject<zel::RebarBatch>();
    panel.addChild(g);
    field = g.get();
    return *g;
}

// A straight bar from a to b (relative to its offset) of that radius.
inline std::shared_ptr<zel::RebarData> bar(zel::RebarBatch& g, const Vector3& offset, const Vector3& a,
                                           const Vector3& b, float radius = 0.004f)
{
    auto r = g.addRebar(zel::RebarKind::Plain);
    zel::SingleLine line;
    line.vertices.emplace_back(a);
    line.vertices.emplace_back(b);
    r->editShape().lines = {line};
    r->assignOffset(offset);
    r->assignRadius(radius);
    return r;
}

// An X bottom bar across [x0, x1] at z.
inline std::shared_ptr<zel::RebarData> xBar(zel::RebarBatch& g, float z, float x0, float x1, float radius = 0.004f)
{
    return bar(g, Vector3(0, 0, z), Vector3(x0, 0, 0), Vector3(x1, 0, 0), radius);
}

// A truss bar along X from (x, y, z) over `length` (several runs when given).
inline std::shared_ptr<zel::walkingReinforcement> trussX(zel::RebarBatch& g, float x, float z, float length,
                                                         float y = 0.0f)
{
    auto t = g.addWalkingReinforcement();
    t->setPathPoints({{Vector3(x, y, z), length}});
    t->updateGeometry();
    return t;
}

inline std::shared_ptr<zel::walkingReinforcement> trussZ(zel::RebarBatch& g, float x, float z, float length)
{
    auto t = g.addWalkingReinforcement();
    t->setPathPointsAlongZ({{Vector3(x, 0, z), length}});
    t->updateGeometry();
    return t;
}

// Live (not removed) bars of a group.
inline std::vector<std::shared_ptr<zel::RebarData>> live(const zel::RebarBatch* g)
{
    return g ? g->copyRebarList(true) : std::vector<std::shared_ptr<zel::RebarData>>{};
}

}  // namespace pipeline
