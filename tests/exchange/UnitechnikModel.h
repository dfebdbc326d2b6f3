// Slab panels and walls of the model for the Unitechnik writer tests: a floor with slab regions
// and panels whose outlines, bodies and bars are set directly, and walls laid out and regenerated
// by the real wall code.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IfcFixture.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace unitechniktest {

using VORN::Vector3;

using ifctest::boxBody;

inline zel::SingleLine closedLine(const std::vector<Vector3>& points, int32_t kind = 0)
{
    zel::SingleLine line;
    for (const Vector3& p : points)
        line.addPoint(p);
    line.closed = true;
    line.kind = kind;
    return line;
}

// A bar of the group along the points (relative to its offset, panel frame), radius r.
inline std::shared_ptr<zel::RebarData> addBar(zel::RebarBatch& group, const Vector3& offset,
                                              const std::vector<Vector3>& points, float r = 0.004f)
{
    auto bar = group.addRebar(zel::RebarKind::Plain);
    bar->assignOffset(offset);
    zel::MultiLine shape;
    for (const Vector3& p : points)
        shape.addPoint(p);
    shape.closeCurrentLine(false);
    bar->setShape(shape);
    bar->setRadius(r);
    return bar;
}

// A floor of one storey with one slab region.
struct SlabFloor {
    std::shared_ptr<zel::FloorLayer> floor;
    std::shared_ptr<zel::Plate> region;

    explicit SlabFloor(zel::BuildingRecord& building)
    {
        floor = building.addFloor(1);
        floor->storeyHeight = 3.0f;
        building.restackFloors();
        region = zel::makeObject<zel::Plate>();
        floor->addChild(region);
    }

    // A w x b panel (metres, x and z of its frame) 60 mm thick at the origin of the region, named
    // verbatim.
    std::shared_ptr<zel::subPlate> addPanel(const std::string& name, float w, float b,
                                            const std::shared_ptr<zel::Plate>& owner = nullptr)
    {
        auto panel = zel::makeObject<zel::subPlate>();
        (owner ? owner : region)->addChild(panel);
        panel->name = name;
        panel->verbatimName = true;
        panel->thickness = 0.06f;
        panel->mesh = boxBody(w, 0.06f, b);
        // Seen from above (file Y = -z) the outline runs from the lower left corner anticlockwise.
        panel->baseOutline.lines.push_back(closedLine({{0, 0, b}, {w, 0, b}, {w, 0, 0}, {0, 0, 0}}));
        return panel;
    }
};

// The rectangle of the golden file panel_rectangle: 2 x 1.2 m; bars along X at z 0.1 and 1.1
// reaching 90 mm beyond both ends, 20 mm high; bars along Z at x 0.2, 1.0 and 1.8, 28 mm high.
inline std::shared_ptr<zel::subPlate> rectanglePanel(SlabFloor& f)
{
    auto panel = f.addPanel("YB1-叠合板", 2.0f, 1.2f);
    panel->ensureBarGroup(panel->rxBars);
    panel->ensureBarGroup(panel->rzBars);
    for (float z : {1.1f, 0.1f})
        addBar(*panel->rxBars, {0, 0.02f, z}, {{-0.09f, 0, 0}, {2.09f, 0, 0}});
    for (float x : {0.2f, 1.0f, 1.8f})
        addBar(*panel->rzBars, {x, 0.028f, 0}, {{0, 0, 0}, {0, 0, 1.2f}});
    return panel;
}

// A 6 x 2.9 x 0.2 wall on the floor, named verbatim, with a window from x 2 to 3 (0.9 to 2 high)
// or a door from x 4 to 4.9 standing on the bottom joint; kind: 0 plain, 1 sandwich (outer leaf
// and insulation), 2 cavity wall (prefabricated type 1). Laid out and regenerated.
inline std::shared_ptr<zel::Wall_prefab3D> addWall(zel::FloorLayer& floor, const std::string& name, int kind)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    floor.addChild(wall);
    wall->name = name;
    wall->verbatimName = true;
    wall->size = {6, 2.9f, 0.2f};
    if (kind == 1) {
        wall->mainSetting->haveOutsideComponent = 1;
        wall->mainSetting->haveWarmComponent = 1;
    }
    if (kind == 2)
        wall->mainSetting->wallPrefabType = 1;
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->addOpening(wall->clampOpening({4, 2.1f, 4.9f, wall->mainSetting->onsiteHeight_bottom_main, 0}, -1));
    wall->layoutSegments(true);
    wall->regenerate();
    return wall;
}

// What a writer must leave as it was: the panel's bars, their lines and flags.
inline std::string barDigest(const zel::RebarBatch* group)
{
    std::ostringstream out;
    if (!group)
        return out.str();
    for (const auto& bar : group->copyRebarList(true)) {
        out << bar.get() << ' ' << bar->baseSwapped << ' ' << bar->rebuildPending << ' ' << bar->offset.y;
        for (const auto& line : bar->shape.lines)
            for (const auto& v : line.vertices)
                out << ' ' << v.x << ',' << v.y << ',' << v.z << ',' << v.arcValue;
        out << '\n';
    }
    return out.str();
}

}  // namespace unitechniktest
