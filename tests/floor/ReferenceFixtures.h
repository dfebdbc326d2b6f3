// Small floors with slab regions, panels and drawing items for the second-import tests, and the
// Shapely comparison of outlines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace reftest {

using zel::BaseObject;
using zel::FloorLayer;
using zel::Plate;
using zel::SearchResult;
using zel::Shape3D;
using zel::SingleLine;
using zel::StrReferenceGraph;
using zel::subPlate;

struct XZ {
    float x, z;
};

inline std::vector<XZ> rect(float x0, float z0, float x1, float z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

inline SingleLine closedLine(const std::vector<XZ>& pts)
{
    SingleLine line;
    for (const XZ& p : pts) line.addPoint(VORN::Vector3(p.x, 0, p.z), 0.0f);
    line.closed = true;
    return line;
}

inline std::shared_ptr<FloorLayer> makeFloor()
{
    auto floor = zel::makeObject<FloorLayer>();
    floor->search = std::make_shared<zel::BPCSearch>();
    floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    return floor;
}

struct Region {
    std::shared_ptr<Plate> plate;
    std::shared_ptr<SearchResult> result;
};

inline Region addRegion(FloorLayer& floor, const std::vector<XZ>& outline)
{
    Region r;
    r.plate = zel::makeObject<Plate>();
    floor.addChild(r.plate);
    r.result = floor.search->createResult(4);
    for (const XZ& p : outline) r.result->recognisedOutline.push_back(VORN::Vector3(p.x, 0, p.z));
    r.plate->linkReference(r.result);
    return r;
}

// A panel with its outline in its own frame, placed at (x, 0, z) in its region. Every outline
// vertex carries edge flags 1 and edge offset 0.5, so that kept edges can be told apart.
inline std::shared_ptr<subPlate> addPanel(Plate& region, const std::vector<XZ>& outline, float x = 0, float z = 0)
{
    auto panel = zel::makeObject<subPlate>();
    region.addChild(panel);
    SingleLine line = closedLine(outline);
    for (auto& v : line.vertices) {
        v.edgeFlags = 1;
        v.edgeValue = 0.5f;
    }
    panel->baseOutline.addLine(line);
    panel->setPosition(VORN::Vector3(x, 0, z), false, false);
    return panel;
}

// A drawing item: a shape holding the closed outline (or the open polyline).
inline std::shared_ptr<BaseObject> item(const std::vector<XZ>& pts, bool closed = true)
{
    auto shape = zel::makeObject<Shape3D>();
    SingleLine line = closedLine(pts);
    line.closed = closed;
    shape->outline->addLine(line);
    return shape;
}

// Files the item into the drawing's category and layer.
inline void file(StrReferenceGraph& drawing, int category, const std::string& layer,
                 const std::shared_ptr<BaseObject>& object)
{
    drawing.objectLists[category].push_back(object);
    drawing.entityLayerMap[layer].push_back(object);
}

inline std::string wkt(const SingleLine& line)
{
    std::ostringstream s;
    s.precision(9);
    s << "POLYGON((";
    for (size_t i = 0; i <= line.vertices.size(); ++i) {
        const auto& v = line.vertices[i % line.vertices.size()];
        s << (i ? ", " : "") << v.x << " " << v.z;
    }
    s << "))";
    return s.str();
}

// Shapely decides whether our outline is the expected shape (an expression over shapely's box,
// Polygon and the parsed outline `ours`): ours must be valid and cover the same area, up to the
// rounding of 32-bit vertex coordinates.
inline void expectShapelyEqual(const SingleLine& ours, const std::string& expected)
{
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.geometry import box, Polygon\n"
        "ours = wkt.loads(sys.argv[1])\n"
        "want = eval(sys.argv[2])\n"
        "diff = ours.symmetric_difference(want).area\n"
        "print('valid' if ours.is_valid else 'invalid', 'same' if diff < 1e-5 else 'differ %g' % diff)\n";
    std::string out;
    const int rc = testsupport::runProgram({"/usr/bin/python3", "-c", script, wkt(ours), expected}, &out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "valid same\n") << wkt(ours) << " vs " << expected;
}

}  // namespace reftest
