// A rectangular slab panel with its own settings and bar groups made as its children.
#pragma once

#include <memory>

#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace testpanel {

inline std::shared_ptr<zel::subPlate> rectangle(float length, float width, const zel::plateSetting& s = {})
{
    auto panel = zel::makeObject<zel::subPlate>();
    panel->ownSetting = std::make_shared<zel::plateSetting>(s);
    panel->baseOutline.clear();
    zel::SingleLine boundary;
    for (const VORN::Vector3& p : {VORN::Vector3(0, 0, 0), VORN::Vector3(length, 0, 0), VORN::Vector3(length, 0, width),
                                   VORN::Vector3(0, 0, width)}) {
        zel::SingleLine::Vertex v(p, 0);
        v.edgeFlags = 1;
        boundary.vertices.push_back(v);
    }
    boundary.closed = true;
    panel->baseOutline.lines.push_back(boundary);
    return panel;
}

// A group made and attached as the panel's child in the given field.
inline zel::RebarBatch& group(zel::subPlate& panel, zel::RebarBatch*& field)
{
    auto g = zel::makeObject<zel::RebarBatch>();
    panel.addChild(g);
    field = g.get();
    return *g;
}

// A straight bar from a to b (panel frame) of that radius.
inline std::shared_ptr<zel::RebarData> bar(zel::RebarBatch& g, const VORN::Vector3& a, const VORN::Vector3& b, float radius)
{
    auto r = g.addRebar(zel::RebarKind::Plain);
    zel::SingleLine line;
    line.vertices.emplace_back(a);
    line.vertices.emplace_back(b);
    r->editShape().lines = {line};
    r->assignRadius(radius);
    return r;
}

// Bottom bars through the panel at that spacing from `first`: bars along Z across its length and
// bars along X across its width (a rectangle from the origin).
inline void bottomBarGrid(zel::subPlate& panel, float length, float width, float spacing, float first)
{
    for (float x = first; x < length; x += spacing)
        panel.addBarLine(VORN::Vector3(x, 0, width / 2), true);
    for (float z = first; z < width; z += spacing)
        panel.addBarLine(VORN::Vector3(length / 2, 0, z), false);
}

}  // namespace testpanel
