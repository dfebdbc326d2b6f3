// The wall's polygon services read back by a second, independent reader: Boost.Geometry forms
// the same unions and differences from the wall's openings and faces, and the areas agree.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <random>

#include "geometry/MultiLine.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
namespace bg = boost::geometry;

namespace {

using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;
using MultiPolygon = bg::model::multi_polygon<Polygon>;

// Rebuilds the results of a wall's polygon services as Boost.Geometry polygons in double precision
// and compares areas. ringOf and outlinesArea convert the wall's points, and unite gathers them
// into one multipolygon so that shared area counts once. The test then checks openingPolygons
// against the union of the wall's outlines, and outlinesWithoutOpenings against the difference of
// a face and that union.
Polygon ringOf(const std::vector<std::pair<double, double>>& points)
{
    Polygon p;
    for (const auto& [x, y] : points)
        bg::append(p.outer(), Point(x, y));
    bg::correct(p);
    return p;
}

// The result goes into a new object, because the union may not write to one of its own inputs.
MultiPolygon unite(const MultiPolygon& a, const Polygon& b)
{
    MultiPolygon out;
    bg::union_(a, b, out);
    return out;
}

// The first line of an outline is its border and the others are holes, so each outline must have
// at least one line. Holes reduce the area.
double outlinesArea(const std::vector<std::shared_ptr<MultiLine>>& outlines)
{
    MultiPolygon all;
    for (const auto& outline : outlines) {
        Polygon p;
        for (const auto& v : outline->lines.front().vertices)
            bg::append(p.outer(), Point(v.x, v.y));
        for (size_t i = 1; i < outline->lines.size(); ++i) {
            p.inners().emplace_back();
            for (const auto& v : outline->lines[i].vertices)
                bg::append(p.inners().back(), Point(v.x, v.y));
        }
        // Boost expects closed rings with the border clockwise and the holes the other way round.
        // Without this step a ring with the wrong direction would give a negative area.
        bg::correct(p);
        all = unite(all, p);
    }
    return bg::area(all);
}

}  // namespace

TEST(WallPolygonBoostTest, OpeningUnionsAndFaceCutsAgreeWithBoostGeometry)
{
    std::mt19937 random(114);
    std::uniform_real_distribution<float> x(0.2f, 5.0f), y(0.3f, 2.2f), w(0.1f, 0.7f);
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {6.0f, 2.9f, 0.2f};
        for (int i = 0; i < 4; ++i) {
            const float x0 = x(random), y0 = y(random);
            wall->addFreeOpening({x0, y0 + w(random), x0 + w(random), y0, 0}, 16);
        }
        MultiPolygon openings;
        for (const SingleLine* line : wall->innerFaceOpeningOutlines()) {
            std::vector<std::pair<double, double>> pts;
            for (const auto& v : line->vertices)
                pts.emplace_back(v.x, v.y);
            openings = unite(openings, ringOf(pts));
        }
        // The polygons are summed one by one and not united, so two that overlap would make the
        // sum too large and be noticed.
        double ours = 0;
        for (const auto& polygon : wall->openingPolygons(16)) {
            std::vector<std::pair<double, double>> pts;
            for (const auto& v : polygon)
                pts.emplace_back(v.x, v.y);
            ours += bg::area(ringOf(pts));
        }
        EXPECT_NEAR(ours, bg::area(openings), 1e-5);

        // A face away from the openings' edges: the cut is the face less the openings.
        const Wall_prefab3D::Rect face(0.05f, 2.6f, 5.9f, 0.1f);
        const Polygon facePolygon = ringOf({{0.05, 0.1}, {5.9, 0.1}, {5.9, 2.6}, {0.05, 2.6}});
        MultiPolygon expected;
        bg::difference(facePolygon, openings, expected);
        EXPECT_NEAR(outlinesArea(wall->outlinesWithoutOpenings({face}, 16, VORN::Vector2(0, 0))), bg::area(expected),
                    1e-4);
    }
}
