// The slab regions, beams and columns of a run against Shapely's polygonize over the same drawn
// lines: an independent reading of the bounded faces.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "RunFixtures.h"
#include "TestSupport.h"
#include "geometry/MultiLine.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

// Writes an outline as a WKT polygon of its x and z plan coordinates. A WKT ring has to repeat its
// first point, so the loop runs one step past the last index and the modulo brings back point 0:
// four corners give five pairs. The outline needs at least one point, since the modulo divides by
// its size.
std::string polygonWkt(const VORN::FastArray<VORN::Vector3>& outline)
{
    std::ostringstream s;
    // Nine significant digits carry a 32-bit float through text unchanged; the stream's default of
    // six would shift the coordinates.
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
std::string drawnLinesWkt(zel::StrReferenceGraph& drawing)
{
    std::ostringstream s;
    s.precision(9);
    s << "MULTILINESTRING(";
    // The flag spans all three loops, so the commas stay right across entities and categories.
    bool first = true;
    for (auto& [category, entities] : drawing.objectLists)
        for (const auto& e : entities)
            for (const auto& line : static_cast<zel::Shape3D&>(*e).outline->lines) {
                s << (first ? "" : ", ") << "(";
                first = false;
                const size_t n = line.vertices.size();
                // A closed line takes one more step, back to its first vertex; an open one ends at
                // its last.
                for (size_t i = 0; i < n + (line.closed ? 1 : 0); ++i) {
                    const auto p = line.vertices[i % n].position();
                    s << (i ? ", " : "") << p.x << " " << p.z;
                }
                s << ")";
            }
    s << ")";
    return s.str();
}

}  // namespace

TEST(ShapelyFaces, GridFloorFacesMatchPolygonize)
{
    PlanDrawing d;
    drawGridFloor(d, 3, 2, 6.0, 5.0);
    BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.run(nullptr));
    std::string ours;
    for (int number : {1, 4, 5})
        for (const auto& r : search.list(number))
            ours += polygonWkt(r->recognisedOutline) + "\n";
    // The drawn lines arrive as an argument and our outlines on stdin, one per text line.
    // unary_union first splits the lines where they cross, because polygonize finds faces only
    // among lines that meet at their ends. Each outline is then measured against its closest face
    // by the area they do not share, so its starting point and direction make no difference.
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.ops import polygonize, unary_union\n"
        "faces = list(polygonize(unary_union(wkt.loads(sys.argv[1]))))\n"
        "ours = [wkt.loads(l) for l in sys.stdin.read().splitlines() if l]\n"
        "worst = max(min(o.symmetric_difference(f).area for f in faces) for o in ours)\n"
        "print(len(faces), len(ours), 'same' if worst < 1e-5 else 'differ %g' % worst)\n";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", script, drawnLinesWkt(d.drawing)}, &out, ours), 0) << out;
    // 12 columns, 17 beams and 6 slab regions: every face of the drawing, each ours exactly.
    EXPECT_EQ(out, "35 35 same\n");
}
