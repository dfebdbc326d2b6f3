// The import building's results measured by outside geometry libraries: the slab regions of each
// storey are what Shapely leaves of the plate once the column, wall and beam results are taken
// out, and the wall pieces lie inside Boost.Geometry's union of the GFC walls less the columns and
// cover it but for the short ends the pieces give up at their joints.
#include "gfc/GFC_IO_Import.h"

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <filesystem>
#include <sstream>

namespace {

using namespace zel;
namespace bg = boost::geometry;

using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMulti = bg::model::multi_polygon<BgPolygon>;

// Takes the fixture's name without its extension, and returns UTF-16 because that is the path type
// readGfcFile accepts.
std::u16string referenceFixture(const std::string& name)
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / (name + ".gfc")).u16string();
}

// The loop runs one step past the last point and wraps round, because a WKT ring must repeat its
// first point at the end. Three points give "POLYGON((0 0, 6 0, 6 4, 0 0))". At least one point is
// required, as the index is taken modulo the size. Nine significant digits are enough to carry a
// float without loss.
template <typename Points, typename Get>
std::string wktPolygon(const Points& points, Get xy)
{
    std::ostringstream s;
    s.precision(9);
    s << "POLYGON((";
    for (size_t i = 0; i <= points.size(); ++i) {
        const auto [x, y] = xy(points[i % points.size()]);
        s << (i ? ", " : "") << x << " " << y;
    }
    s << "))";
    return s.str();
}

// A result lies in the model's x-z plane. Its z is written as the WKT y, which is the same axis
// and sign as the y of the plate outline it is compared with.
std::string wktOf(const SearchResult& r)
{
    return wktPolygon(r.recognisedOutline, [](const VORN::Vector3& p) { return std::pair{double(p.x), double(p.z)}; });
}

// The polygons as one WKT GEOMETRYCOLLECTION-free list: "a|b|c".
std::string joined(const std::vector<std::string>& wkts)
{
    // The bar does not occur in WKT, so the script can split the argument on it again.
    std::string out;
    for (const auto& w : wkts)
        out += (out.empty() ? "" : "|") + w;
    return out;
}

// Points may come open and in either winding. Boost's default polygon is closed and clockwise, and
// bg::correct brings the ring into that form; without it an area could come out negative and the
// set operations would be unreliable.
template <typename Points, typename Get>
BgPolygon bgPolygon(const Points& points, Get xy)
{
    BgPolygon p;
    for (const auto& v : points) {
        const auto [x, y] = xy(v);
        bg::append(p.outer(), BgPoint(x, y));
    }
    bg::correct(p);
    return p;
}

// The union goes into a fresh object because the output of bg::union_ must not be one of its
// inputs. The caller assigns it back to build up a union piece by piece.
BgMulti unite(const BgMulti& a, const BgPolygon& b)
{
    BgMulti out;
    bg::union_(a, b, out);
    return out;
}

// Reads a fixture and runs the stages for each floor during construction, so a finished object
// already has its result lists filled. It works without an object manager.
struct ImportedFloors {
    std::shared_ptr<GFC_IO_Import> importer = std::make_shared<GFC_IO_Import>();
    std::vector<std::shared_ptr<FloorLayer>> floors;

    explicit ImportedFloors(const std::string& name)
    {
        // The hook is static and shared by the process, so it is set just when it is still empty.
        // It gives null for a missing floor or a floor without a search.
        if (!SearchResult::createInFloor)
            SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
                return floor && floor->search ? floor->search->createResult(kind) : nullptr;
            };
        // A constructor cannot use ASSERT. If the read fails, no floor is added and the floor
        // count asserted by the tests reports it.
        EXPECT_TRUE(importer->readGfcFile(referenceFixture(name)));
        for (size_t i = 0; i < importer->floors.size(); ++i) {
            // Each floor has its own resource, which ties the floor's index in the importer to the
            // layer that receives the results.
            auto resource = std::make_shared<GFC_IO_Import::ThreadRunResource>();
            resource->floorIndex = int(i);
            resource->floor = makeObject<FloorLayer>();
            resource->importer = importer;
            // The call returns with the later lists filled as well, because the stages run inline
            // here. The tests can read them straight away.
            importer->runWallStage(nullptr, resource);
            floors.push_back(resource->floor);
        }
    }
};

class GfcImportReferenceGeometry : public ::testing::TestWithParam<std::string> {};

TEST_P(GfcImportReferenceGeometry, SlabRegionsAreThePlateLessTheSupportsInShapely)
{
    ImportedFloors run(GetParam());
    ASSERT_EQ(run.floors.size(), 2u);
    for (size_t f = 0; f < run.floors.size(); ++f) {
        SCOPED_TRACE(f);
        const BPCSearch& s = *run.floors[f]->search;
        std::vector<std::string> supports, regions;
        // Lists 1, 2 and 4 hold the columns, walls and beams, which are the bodies that cut the
        // plate. The regions in list 5 are what should be left between them.
        for (int list : {1, 2, 4})
            for (const auto& r : s.list(list))
                supports.push_back(wktOf(*r));
        for (const auto& r : s.list(5))
            regions.push_back(wktOf(*r));
        ASSERT_EQ(regions.size(), 3u);
        // Taken from the importer that ran the stages, so the comparison uses the plate outline as
        // that run leaves it.
        const auto& plate = run.importer->floors[f].plateSections.at(0).outline;
        const std::string plateWkt =
            wktPolygon(plate, [](const VORN::Vector2& p) { return std::pair{double(p.x), double(p.y)}; });
        // The regions must be valid, must not overlap, and together must be the plate's area
        // that no support covers.
        const std::string script =
            "import sys\n"
            "from shapely import wkt\n"
            "from shapely.ops import unary_union\n"
            "plate = wkt.loads(sys.argv[1])\n"
            "supports = unary_union([wkt.loads(t) for t in sys.argv[2].split('|')])\n"
            "regions = [wkt.loads(t) for t in sys.argv[3].split('|')]\n"
            "free = plate.difference(supports)\n"
            "ours = unary_union(regions)\n"
            "overlap = sum(r.area for r in regions) - ours.area\n"
            "print('valid' if all(r.is_valid for r in regions) else 'invalid',\n"
            "      'disjoint' if overlap < 1e-5 else 'overlap %g' % overlap,\n"
            "      'same' if free.symmetric_difference(ours).area < 1e-4 else\n"
            "      'differ %g of %g' % (free.symmetric_difference(ours).area, free.area))\n";
        std::string out;
        // The three geometry texts arrive as sys.argv[1] to sys.argv[3], in this order. Overlap is
        // the sum of the region areas less the area of their union: two regions of 10 sharing 0.5
        // give 20 - 19.5 = 0.5. The symmetric difference catches both free plate that is not
        // covered and regions that reach into a support.
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", script, plateWkt, joined(supports), joined(regions)},
                                          &out),
                  0)
            << out;
        // Each word stands for one check, so a failure shows in the output which of the three went
        // wrong and by how much area.
        EXPECT_EQ(out, "valid disjoint same\n");
    }
}

TEST_P(GfcImportReferenceGeometry, WallPiecesFillTheUnionOfTheWallsLessTheColumns)
{
    // The GFC walls as read, before the wall step replaces them.
    GFC_IO_Import raw;
    // A second importer reads the same file and runs no stage, which keeps the original wall
    // outlines for comparison.
    ASSERT_TRUE(raw.readGfcFile(referenceFixture(GetParam())));
    ImportedFloors run(GetParam());
    ASSERT_EQ(run.floors.size(), raw.floors.size());
    // The file's sections use plan x and y, the results model x and z. These two readers bring
    // both into one plane.
    const auto planXY = [](const VORN::Vector2& p) { return std::pair{double(p.x), double(p.y)}; };
    const auto modelXZ = [](const VORN::Vector3& p) { return std::pair{double(p.x), double(p.z)}; };
    for (size_t f = 0; f < raw.floors.size(); ++f) {
        SCOPED_TRACE(f);
        BgMulti walls, columns, pieces;
        // Walls are united before they are measured, so the area where two of them meet at a
        // corner counts once.
        for (const ElementSection& w : raw.floors[f].wallSections)
            walls = unite(walls, bgPolygon(w.outline, planXY));
        for (const ElementSection& c : raw.floors[f].columnSections)
            columns = unite(columns, bgPolygon(c.outline, planXY));
        BgMulti expected;
        bg::difference(walls, columns, expected);
        double piecesArea = 0;
        for (const auto& r : run.floors[f]->search->list(2)) {
            const BgPolygon p = bgPolygon(r->recognisedOutline, modelXZ);
            // The areas are summed piece by piece beside the union. The two figures agree only
            // when no piece covers part of another.
            piecesArea += bg::area(p);
            pieces = unite(pieces, p);
        }
        // No two pieces overlap and none leaves the walls.
        EXPECT_NEAR(bg::area(pieces), piecesArea, 1e-5);
        BgMulti outside;
        // What the pieces have beyond the walls less the columns must vanish, apart from rounding.
        bg::difference(pieces, expected, outside);
        EXPECT_LT(bg::area(outside), 1e-5);
        // Five pieces, each 0.01 shorter at both ends, at most one wall width apart at a joint.
        BgMulti left;
        bg::difference(expected, pieces, left);
        // Something must be left over, since the pieces are shortened at their ends. The upper
        // limit is 5 pieces x 2 ends x 0.21 x 0.2 = 0.42 in area.
        EXPECT_GT(bg::area(left), 0.0);
        EXPECT_LT(bg::area(left), 5 * 2 * (0.01 + 0.2) * 0.2) << bg::area(expected) << " " << piecesArea;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, GfcImportReferenceGeometry, ::testing::Values("import_building_mm", "import_building_m"));

}  // namespace
