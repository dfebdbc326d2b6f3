// A worked floor for the floor plan tests: a slab region with the worked panel (a hole, cable
// boxes of two types, one without a type, one along the panel's z, a water stop), recognised
// outlines (one hidden), reference beam and axis lines with an axis label, a precast wall with its merged body and a
// hand hole, a beam, a column and a stair flight with box bodies.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "../slab/WorkedPanel.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/ViewMatrices.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"

namespace zel::plantest {

using VORN::Vector3;

// A closed box mesh of the size around the origin of its owner.
inline std::shared_ptr<MoveableMesh> boxMesh(const Vector3& half)
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 8; ++i)
        mesh->positions->push_back(Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        PolygonData polygon;
        VORN::FastArray<int> loop;
        for (int corner : face)
            loop.push_back(corner);
        polygon.loops.push_back(std::move(loop));
        mesh->polygons->push_back(std::move(polygon));
    }
    mesh->updatePolygonNormals();
    mesh->computeBounds();
    return mesh;
}

inline std::shared_ptr<Shape3D> lineShape(const std::vector<Vector3>& points)
{
    auto shape = makeObject<Shape3D>();
    shape->outline = std::make_shared<MultiLine>();
    for (const Vector3& p : points)
        shape->outline->addPoint(p);
    return shape;
}

struct WorkedFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<subPlate> panel;

    WorkedFloor()
    {
        // The worked panel (a hole, cable boxes "XH-A" twice and "XH-B"), one cable box without a
        // type, one tall box along the panel's z and a water stop.
        panel = slabtest::workedPanel(0);
        panel->baseOutline.lines.push_back(slabtest::rectangleLine(1.0f, 0.2f, 1.05f, 0.2f + 0.01f, 3));
        panel->baseOutline.lines.push_back(slabtest::rectangleLine(0.8f, 0.5f, 0.9f, 0.8f, 3, "XH-A"));
        SingleLine stop = slabtest::rectangleLine(2.0f, 0.5f, 2.2f, 0.6f, 4);
        stop.refName2 = "ZS-1";
        panel->baseOutline.lines.push_back(stop);
        floor->addChild(pipeline::inRegion(panel));

        // Recognised outlines: a column, a hidden column, a cast-in-place wall and a beam.
        for (auto [kind, hidden, x] : {std::tuple{1, false, 5.0f}, std::tuple{1, true, 6.0f}, std::tuple{2, false, 7.0f},
                                        std::tuple{3, false, 8.0f}}) {
            auto result = floor->search->createResult(kind);
            result->hidden = hidden;
            for (const Vector3& p : {Vector3(x, 0, 0), Vector3(x + 0.4f, 0, 0), Vector3(x + 0.4f, 0, 0.4f),
                                     Vector3(x, 0, 0.4f)})
                result->recognisedOutline.push_back(p);
        }
        // Reference drawing: one beam line, two axis lines and no labels.
        auto& drawing = *floor->mainReferenceDrawing;
        drawing.entityCategory(1).push_back(lineShape({{0, 0, -1}, {10, 0, -1}}));
        drawing.entityCategory(7).push_back(lineShape({{0, 0, -2}, {10, 0, -2}}));
        drawing.entityCategory(7).push_back(lineShape({{0, 0, -2}, {0, 0, 8}}));
        // An axis label far from any bubble: a plain text on the axis-number layer.
        auto labels = TextBatch::create();
        auto label = labels->addText();
        label->text = VORN::UTFString("A");
        label->position = Vector3(-1, -3, 0);
        label->bounds = {0, 0, 0.3f, 0.2f};
        drawing.textCategories[0].push_back(labels);

        // A precast wall with its merged body and a hand hole, a beam and a column with bodies: seen
        // from above each body shows its four outline edges.
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {4, 2.9f, 0.2f};
        wall->setPositionPlain({0, 0, 4});
        floor->addChild(wall);
        auto merged = makeObject<subwall_allMerged>();
        merged->size = {4, 2.9f, 0.2f};
        wall->addChild(merged);
        wall->mergedPart = merged.get();
        auto holes = makeObject<WallBuildIn_Mesh>();
        holes->mesh = boxMesh({0.1f, 0.1f, 0.05f});
        wall->addChild(holes);
        wall->itemMeshB = holes.get();

        auto beam = makeObject<Beam2>();
        beam->mesh = boxMesh({2, 0.25f, 0.1f});
        beam->setPositionPlain({2, 0, 6});
        floor->addChild(beam);
        auto column = makeObject<Column2>();
        column->mesh = boxMesh({0.25f, 1.5f, 0.25f});
        column->setPositionPlain({5, 0, 6});
        floor->addChild(column);

        // A stair of one flight with a body.
        auto stair = makeObject<Stair>();
        stair->setPositionPlain({8, 0, 6});
        floor->addChild(stair);
        if (auto flight = stair->createPart(1))
            flight->meshData = boxMesh({1.2f, 1.5f, 0.6f});
    }
};

// The plan view from above, without offset.
inline VORN::Matrix4 planView()
{
    return makeViewMatrix(viewRotationForKind(1), Vector3::ZERO, VORN::Vector2(0, 0), 0, true);
}

}  // namespace zel::plantest
