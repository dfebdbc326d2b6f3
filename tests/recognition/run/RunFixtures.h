// Hand-built plan drawings for the search tests: lines and closed outlines put straight into
// the layer categories of a reference drawing, in drawing coordinates (x, y) = model (x, z).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"

namespace runtest {

struct XY {
    double x, y;
};

// Layer categories of the drawing.
enum : int32_t {
    kColumns = 0,
    kBeams = 1,
    kHoles = 2,
    kKeptBarHoles = 3,
    kWalls = 4,
    kCableBoxes = 5,
    kWaterStops = 6,
    kAxes = 7,
    kPrecastWalls = 8,
    kSplitLines = 9,
    kSlabOutlines = 17,
    kBarLines = 18,
};

struct PlanDrawing {
    zel::StrReferenceGraph drawing;

    std::shared_ptr<zel::Shape3D> polyline(int32_t category, const std::vector<XY>& points, bool closed)
    {
        auto shape = zel::makeShape3D();
        zel::SingleLine line;
        for (const XY& p : points)
            line.addPoint(VORN::Vector3(float(p.x), 0.0f, float(p.y)), 0.0f);
        line.closed = closed;
        shape->outline->addLine(line);
        drawing.entityCategory(category).push_back(shape);
        return shape;
    }
    std::shared_ptr<zel::Shape3D> line(int32_t category, double x0, double y0, double x1, double y1)
    {
        return polyline(category, {{x0, y0}, {x1, y1}}, false);
    }
    std::shared_ptr<zel::Shape3D> rect(int32_t category, double x0, double y0, double x1, double y1)
    {
        return polyline(category, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
    }
    // A beam or wall drawn as two lines `width` apart along the centre line a-b.
    void doubleLine(int32_t category, XY a, XY b, double width)
    {
        const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        const double nx = -dy / l * width / 2, ny = dx / l * width / 2;
        line(category, a.x + nx, a.y + ny, b.x + nx, b.y + ny);
        line(category, a.x - nx, a.y - ny, b.x - nx, b.y - ny);
    }
};

// nx x nz bays of bx x bz: 0.5 x 0.5 columns on the grid points, 0.3 wide double-line beams
// between them from column edge to column edge.
inline void drawGridFloor(PlanDrawing& d, int nx, int nz, double bx, double bz)
{
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j)
            d.rect(kColumns, i * bx - 0.25, j * bz - 0.25, i * bx + 0.25, j * bz + 0.25);
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i < nx; ++i)
            d.doubleLine(kBeams, {i * bx + 0.25, j * bz}, {(i + 1) * bx - 0.25, j * bz}, 0.3);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < nz; ++j)
            d.doubleLine(kBeams, {i * bx, j * bz + 0.25}, {i * bx, (j + 1) * bz - 0.25}, 0.3);
}

inline double outlineArea(const VORN::FastArray<VORN::Vector3>& outline)
{
    double a = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        a += double(p.x) * q.z - double(q.x) * p.z;
    }
    return std::fabs(a) / 2;
}

struct OutlineBox {
    float minX, minZ, maxX, maxZ;
};

inline OutlineBox outlineBox(const VORN::FastArray<VORN::Vector3>& outline)
{
    OutlineBox b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& p : outline) {
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
    }
    return b;
}

inline std::shared_ptr<zel::SearchResult> resultWithOutline(int32_t kind, const std::vector<XY>& points)
{
    auto r = std::make_shared<zel::SearchResult>(kind);
    for (const XY& p : points)
        r->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
    return r;
}

inline std::shared_ptr<zel::SearchResult> boxResult(int32_t kind, double x0, double y0, double x1, double y1)
{
    return resultWithOutline(kind, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}


inline std::string polygonWkt(const VORN::FastArray<VORN::Vector3>& outline)
{
    std::ostringstream s;
    s.precision(9);
    s << "POLYGON((";
    for (size_t i = 0; i <= outline.size(); ++i) {
        const auto& p = outline[i % outline.size()];
        s << (i ? ", " : "") << p.x << " " << p.z;
    }
    s << "))";
    return s.str();
}

// Every drawn line of the drawing as one MULTILINESTRING.
inline std::string drawnLinesWkt(zel::StrReferenceGraph& drawing)
{
    std::ostringstream s;
    s.precision(9);
    s << "MULTILINESTRING(";
    bool first = true;
    for (auto& [category, entities] : drawing.objectLists)
        for (const auto& e : entities)
            for (const auto& line : static_cast<zel::Shape3D&>(*e).outline->lines) {
                s << (first ? "" : ", ") << "(";
                first = false;
                const size_t n = line.vertices.size();
                for (size_t i = 0; i < n + (line.closed ? 1 : 0); ++i) {
                    const auto p = line.vertices[i % n].position();
                    s << (i ? ", " : "") << p.x << " " << p.z;
                }
                s << ")";
            }
    s << ")";
    return s.str();
}


// Shapely's polygonize over every drawn line of the drawing against the outlines of the result
// lists given: "<faces> <ours> same" when every outline of ours is the outer ring of one of the
// faces (symmetric difference under 1e-5), else "... differ <worst>".
inline std::string shapelyFaceCheck(zel::StrReferenceGraph& drawing, const zel::BPCSearch& search,
                                    std::initializer_list<int> lists)
{
    std::string ours;
    for (int number : lists)
        for (const auto& r : search.list(number))
            ours += polygonWkt(r->recognisedOutline) + "\n";
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.geometry import Polygon\n"
        "from shapely.ops import polygonize, unary_union\n"
        "faces = [Polygon(f.exterior) for f in polygonize(unary_union(wkt.loads(sys.argv[1])))]\n"
        "ours = [wkt.loads(l) for l in sys.stdin.read().splitlines() if l]\n"
        "worst = max(min(o.symmetric_difference(f).area for f in faces) for o in ours)\n"
        "print(len(faces), len(ours), 'same' if worst < 1e-5 else 'differ %g' % worst)\n";
    std::string out;
    if (testsupport::runProgram({"/usr/bin/python3", "-c", script, drawnLinesWkt(drawing)}, &out, ours) != 0)
        return "shapely failed: " + out;
    return out;
}

}  // namespace runtest
