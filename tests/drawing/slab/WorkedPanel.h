// The worked slab panel of the sheet tests (3.0 x 1.2 m, 60 + 70 mm, a 0.3 x 0.3 m opening, three
// cable boxes of two types, X and Z bottom bars), its floor, and the ink of a printed page.
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../slab/pipeline/PipelineFixtures.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel::slabtest {

using VORN::Vector3;

inline SingleLine rectangleLine(float x0, float z0, float x1, float z1, int kind, const std::string& name = {})
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        line.addPoint(p, 0);
    line.closed = true;
    line.kind = kind;
    line.refName = name;
    return line;
}

// A closed circle of four arcs (radius as arc value) around (x, z).
inline SingleLine circleLine(float x, float z, float r)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x + r, 0, z), Vector3(x, 0, z + r), Vector3(x - r, 0, z), Vector3(x, 0, z - r)})
        line.addPoint(p, r);
    line.closed = true;
    line.isCircle = true;
    line.kind = 1;
    return line;
}

// The worked panel: 3.0 x 1.2 m, 60 + 70 mm, a 0.3 x 0.3 m opening, three cable boxes of two
// types, X and Z bottom bars of 8 mm.
inline std::shared_ptr<subPlate> workedPanel(int32_t slabKind = 0)
{
    plateSetting s;
    s.slabType = slabKind;
    s.panelThickness = 0.06f;
    s.toppingThickness = 0.07f;
    s.steelGradeIndex = 2;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->thickness = 0.06f;
    panel->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
    panel->baseOutline.lines.push_back(rectangleLine(1.35f, 0.45f, 1.65f, 0.75f, 1));
    panel->baseOutline.lines.push_back(rectangleLine(0.4f, 0.3f, 0.486f, 0.386f, 3, "XH-A"));
    panel->baseOutline.lines.push_back(rectangleLine(2.4f, 0.3f, 2.486f, 0.386f, 3, "XH-B"));
    panel->baseOutline.lines.push_back(rectangleLine(2.4f, 0.8f, 2.486f, 0.886f, 3, "XH-A"));
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f})
        pipeline::xBar(rx, z, 0.02f, 2.98f, 0.004f);
    auto& rz = pipeline::group(*panel, panel->rzBars);
    for (float x : {0.2f, 1.0f, 1.8f, 2.6f})
        pipeline::bar(rz, Vector3(x, 0, 0), Vector3(0, 0, 0.02f), Vector3(0, 0, 1.18f), 0.004f);
    return panel;
}

// The panel in a slab region on a floor, named verbatim.
inline std::shared_ptr<FloorLayer> onFloor(const std::shared_ptr<subPlate>& panel, const std::string& name)
{
    auto floor = makeObject<FloorLayer>();
    floor->addChild(pipeline::inRegion(panel));
    panel->name = name;
    panel->verbatimName = 1;
    return floor;
}

// A plain panel of length x width (metres) with bars every 0.2 m each way, its body mesh and
// two truss bars along X: the size alone decides how much room its views take on the sheet.
inline std::shared_ptr<subPlate> meshedPlainPanel(float length, float width, int32_t slabKind = 0)
{
    plateSetting s;
    s.slabType = slabKind;
    s.panelThickness = 0.06f;
    s.toppingThickness = 0.07f;
    s.steelGradeIndex = 2;
    auto panel = pipeline::rectangle(length, width, s);
    panel->thickness = 0.06f;
    panel->baseOutline.lines.front().updateOrientation();
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z = 0.1f; z < width; z += 0.2f)
        pipeline::xBar(rx, z, 0.02f, length - 0.02f, 0.004f);
    auto& rz = pipeline::group(*panel, panel->rzBars);
    for (float x = 0.2f; x < length; x += 0.4f)
        pipeline::bar(rz, Vector3(x, 0, 0), Vector3(0, 0, 0.02f), Vector3(0, 0, width - 0.02f), 0.004f);
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.3f, length - 0.2f);
    pipeline::trussX(trusses, 0.1f, width - 0.3f, length - 0.2f);
    return panel;
}

// The worked panel with its body mesh and two truss bars along X, as the views need it.
inline std::shared_ptr<subPlate> meshedWorkedPanel(int32_t slabKind = 0)
{
    auto panel = workedPanel(slabKind);
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
    pipeline::trussX(trusses, 0.1f, 1.0f, 2.8f);
    return panel;
}

// What the sheet must never change: the panel's outline, bars, shapes and truss list.
inline std::string panelDigest(const subPlate& panel)
{
    std::string digest = std::to_string(panel.baseOutline.lines.size());
    for (const SingleLine& line : panel.baseOutline.lines)
        for (const auto& v : line.vertices)
            digest += "|" + std::to_string(v.x) + "," + std::to_string(v.z);
    for (const RebarBatch* group : {panel.rxBars, panel.rzBars, panel.trusses}) {
        if (!group)
            continue;
        digest += "#" + std::to_string(group->rebars.size()) + ":" + std::to_string(group->walkingRebars.size());
        for (const auto& bar : group->rebars)
            for (const auto& line : bar->shape.lines)
                for (const auto& v : line.vertices)
                    digest += "|" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
    }
    digest += "@" + std::to_string(panel.statisticsRows.size()) + "," + std::to_string(panel.drawingAngle);
    return digest;
}

}  // namespace zel::slabtest
