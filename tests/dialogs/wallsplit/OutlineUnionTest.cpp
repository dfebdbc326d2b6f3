// The union of wall outlines against two readers nobody here wrote: Boost.Geometry's union_ in
// this process and Shapely's unary_union on the outlines written out as WKT. Invalid outlines
// (too few points, crossing themselves, clockwise) are refused and named.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/cgal/OutlineUnion.h"
#include "TempDir.h"

namespace zel {
namespace {

using cgal::PointD;
using cgal::RingD;
namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false>;  // counter-clockwise
using BgMulti = bg::model::multi_polygon<BgPolygon>;

// The corners run counter-clockwise from the lower left as long as x0 < x1 and y0 < y1; swapping
// one pair would turn the ring clockwise and uniteOutlines would refuse it. The ring is left open:
// the first corner is not repeated at the end.
RingD rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Walls 0.2 thick around two rooms of 4 x 3 side by side, overlapping at the corners, plus an
// isolated wall: two polygons, one of them with two holes.
std::vector<RingD> roomPlan()
{
    std::vector<RingD> walls;
    for (double y : {0.0, 3.0})
        walls.push_back(rect(0, y, 8.2, y + 0.2));
    // Each of these three crosses both long walls in a square of 0.2 x 0.2, which makes the six
    // overlaps and closes off two holes of 3.8 x 2.8.
    for (double x : {0.0, 4.0, 8.0})
        walls.push_back(rect(x, 0, x + 0.2, 3.2));
    walls.push_back(rect(10, 0, 10.2, 2.5));
    return walls;
}

BgPolygon toBoost(const RingD& ring)
{
    BgPolygon poly;
    for (const PointD& p : ring)
        poly.outer().push_back(BgPoint(p.x, p.y));
    // Boost's polygon is closed by default while a RingD is open, so correct() appends the first
    // point again. It would also reverse a ring running the wrong way.
    bg::correct(poly);
    return poly;
}

std::string wktOf(const RingD& ring)
{
    std::ostringstream s;
    // 17 significant digits bring a double back unchanged from text, so Shapely reads the very
    // coordinates that were united here.
    s.precision(17);
    s << "(";
    // The index runs one past the last point and wraps to the first, because WKT wants a ring
    // closed. The modulo needs a ring with at least one point.
    for (size_t i = 0; i <= ring.size(); ++i)
        s << (i ? "," : "") << ring[i % ring.size()].x << " " << ring[i % ring.size()].y;
    s << ")";
    return s.str();
}

// Shoelace formula: positive for a counter-clockwise ring, negative for a clockwise one, zero for
// an empty one. The sign serves the test below as a check of orientation.
double ringArea(const RingD& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const PointD& p = r[i];
        const PointD& q = r[(i + 1) % r.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

TEST(OutlineUnion, ARoomPlanUnitesAsBoostGeometryAndShapelyUniteIt)
{
    std::vector<RingD> walls = roomPlan();
    const size_t validCount = walls.size();
    walls.push_back({{0, 0}, {1, 1}});                              // too few points
    // The first and third edges cross at (20.5, 0.5).
    walls.push_back({{20, 0}, {21, 1}, {21, 0}, {20, 1}});          // crosses itself
    walls.push_back({{30, 0}, {30, 1}, {31, 1}, {31, 0}});          // clockwise
    walls.push_back({{40, 0}, {40, 0}, {41, 0}, {41, 0}, {42, 0}}); // no area

    std::vector<cgal::PolygonWithHolesD> united;
    std::vector<size_t> refused;
    // Refused outlines do not make the call fail: the status stays Ok and their input indices,
    // here 6 to 9, come back in ascending order.
    ASSERT_EQ(cgal::uniteOutlines(walls, united, refused), cgal::Status::Ok);
    EXPECT_EQ(refused, (std::vector<size_t>{validCount, validCount + 1, validCount + 2, validCount + 3}));

    BgMulti reference;
    for (size_t i = 0; i < validCount; ++i) {
        // union_ adds to its output, so each step gets a fresh, empty one and never writes into
        // the reference it is reading.
        BgMulti next;
        bg::union_(reference, toBoost(walls[i]), next);
        reference = next;
    }
    ASSERT_EQ(united.size(), reference.size());
    double area = 0;
    size_t holes = 0, referenceHoles = 0;
    for (const auto& piece : united) {
        area += ringArea(piece.outer);
        EXPECT_GT(ringArea(piece.outer), 0);
        for (const RingD& h : piece.holes) {
            // Holes run clockwise, so their area is negative and adding it takes the hole off the
            // outer ring's area.
            area += ringArea(h);
            EXPECT_LT(ringArea(h), 0);
        }
        holes += piece.holes.size();
    }
    for (const BgPolygon& p : reference)
        referenceHoles += p.inners().size();
    // 3.28 is two walls of 8.2 x 0.2, 1.92 three of 3.2 x 0.2, and 0.5 the isolated one of 2.5 x
    // 0.2.
    EXPECT_NEAR(area, 5.46, 1e-12);  // exact: 3.28 + 1.92 - 6 x 0.04 + 0.5
    // Boost.Geometry's floating-point overlay drifts by some 5e-6 on the coinciding faces.
    EXPECT_NEAR(area, bg::area(reference), 1e-5);
    EXPECT_EQ(holes, referenceHoles);
    EXPECT_EQ(holes, 2u);

    // Shapely: the same union of the valid outlines, vertex for vertex within 1e-6.
    const std::string dir = (testsupport::programTempDir().string() + "/");
    const std::string in = dir + "/outline_union_in.wkt", ours = dir + "/outline_union_ours.wkt";
    {
        // The inner block closes both streams, so the files are completely written before Python
        // opens them. Each polygon takes one line because the script parses line by line.
        std::ofstream a(in), b(ours);
        for (size_t i = 0; i < validCount; ++i)
            a << "POLYGON(" << wktOf(walls[i]) << ")\n";
        for (const auto& piece : united) {
            b << "POLYGON(" << wktOf(piece.outer);
            for (const RingD& h : piece.holes)
                b << "," << wktOf(h);
            b << ")\n";
        }
    }
    // A failed assert ends Python with a nonzero status, which is how a difference reaches the
    // test. The area of the symmetric difference alone would miss a long spike of almost no width;
    // the Hausdorff distance catches it.
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.ops import unary_union\n"
        "from shapely.geometry import MultiPolygon\n"
        "ins=[wkt.loads(l) for l in open(sys.argv[1]) if l.strip()]\n"
        "ours=[wkt.loads(l) for l in open(sys.argv[2]) if l.strip()]\n"
        "ref=unary_union(ins)\n"
        "refs=list(ref.geoms) if isinstance(ref, MultiPolygon) else [ref]\n"
        "mine=unary_union(ours)\n"
        "assert all(p.is_valid for p in ours)\n"
        "assert len(refs)==len(ours), (len(refs), len(ours))\n"
        "assert sum(len(p.interiors) for p in refs)==sum(len(p.interiors) for p in ours)\n"
        "assert ref.symmetric_difference(mine).area < 1e-6\n"
        "assert ref.hausdorff_distance(mine) < 1e-6\n";
    const std::string scriptPath = dir + "/outline_union_check.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is run.
    std::ofstream(scriptPath) << script;
    const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + in + "' '" + ours + "'";
    // A missing interpreter or a missing Shapely also gives a nonzero status, so the test then
    // fails and is not skipped.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(OutlineUnion, NothingValidGivesNothing)
{
    std::vector<cgal::PolygonWithHolesD> united;
    std::vector<size_t> refused;
    EXPECT_EQ(cgal::uniteOutlines({}, united, refused), cgal::Status::Ok);
    EXPECT_TRUE(united.empty());
    // Three points, but the last repeats the second, so they span no area.
    EXPECT_EQ(cgal::uniteOutlines({{{0, 0}, {1, 0}, {1, 0}}}, united, refused), cgal::Status::Ok);
    EXPECT_TRUE(united.empty());
    EXPECT_EQ(refused, std::vector<size_t>{0});
}

}  // namespace
}  // namespace zel
