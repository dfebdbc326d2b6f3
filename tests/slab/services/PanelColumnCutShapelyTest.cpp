// The panel outline less the footprints of the columns linked to its region's recognition
// record, checked against a Shapely (GEOS) difference.
#include <gtest/gtest.h>

#include "../../geometry/ShapelyOracle.h"
#include "PanelFixtures.h"
#include "column/Column2.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds the chain that cutColumnFootprints follows from a panel to its columns: the plate is
// linked to a record, the record to a second record, and that one holds the columns. The panel has
// to be made a child of the plate before the cut.
struct ColumnCutRegion {
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    std::shared_ptr<SearchResult> record = std::make_shared<SearchResult>(4);
    std::shared_ptr<SearchResult> columns = std::make_shared<SearchResult>(1);
    // Holds a shared_ptr to each column, so the columns live as long as the region whether or not
    // the record keeps them alive.
    std::vector<std::shared_ptr<Column2>> held;
    ColumnCutRegion() { plate->linkReference(record), record->addLink(columns); }
    // A square column of half size h standing at (x, z).
    void addColumn(float x, float z, float h)
    {
        auto column = makeObject<Column2>();
        // The outline is drawn around the column's own origin and setPosition below moves it to
        // (x, z); putting x and z into the vertices too would shift the footprint twice.
        column->outline = std::make_shared<MultiLine>();
        SingleLine square;
        for (const Vector3& p : {Vector3(-h, 0, -h), Vector3(h, 0, -h), Vector3(h, 0, h), Vector3(-h, 0, h)})
            square.vertices.push_back(SingleLine::Vertex(p, 0));
        square.closed = true;
        column->outline->lines.push_back(square);
        column->setPosition(Vector3(x, 0, z), false, false);
        columns->addLinkedObject(column);
        held.push_back(column);
    }
};

// Area of the symmetric difference between our outline and Shapely's panel less the columns
// (its first piece when it falls apart, as ours keeps only the first).
double mismatchArea(const SingleLine& ours, float length, float width, const std::vector<std::array<float, 3>>& columns)
{
    // The script reads two rows of numbers: our outline as x, z pairs, then the panel's length and
    // width followed by x, z and half size for each column.
    std::string input;
    for (const auto& v : ours.vertices)
        test::putNumber(input, v.x), test::putNumber(input, v.z);
    input += "\n";
    test::putNumber(input, length), test::putNumber(input, width);
    for (const auto& c : columns)
        for (float v : c)
            test::putNumber(input, v);
    input += "\n";
    // The symmetric difference ignores the start vertex and the direction of the loops. Taking the
    // minimum over the parts accepts whichever part ours equals.
    const std::string body =
        "ours = Polygon(list(zip(rows[0][0::2], rows[0][1::2])))\n"
        "L, W = rows[1][0], rows[1][1]\n"
        "p = Polygon([(0,0),(L,0),(L,W),(0,W)])\n"
        "c = rows[1][2:]\n"
        "for i in range(0, len(c), 3):\n"
        "    x, z, h = c[i], c[i+1], c[i+2]\n"
        "    p = p.difference(Polygon([(x-h,z-h),(x+h,z-h),(x+h,z+h),(x-h,z+h)]))\n"
        "parts = list(p.geoms) if p.geom_type == 'MultiPolygon' else [p]\n"
        "print(min(ours.symmetric_difference(Polygon(q.exterior)).area for q in parts))\n";
    const auto rows = test::runShapely(body, input);
    // If the script gives no number the result is a huge area, so the comparison in the test fails
    // instead of passing on nothing.
    return rows.empty() || rows[0].empty() ? 1e9 : rows[0][0];
}

}  // namespace

TEST(PanelColumnCut, MatchesShapely)
{
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> columns;  // x, z, half size
        size_t vertices;
    };
    // A column over a corner replaces one vertex by three, 4 - 1 + 3 = 6, and two such corners
    // give 8. A column on an edge adds four, also 8. The column across the panel covers x 0.8 to
    // 2.2 and the full width, which leaves two rectangles of 0.8 x 1.2 with 4 vertices each.
    const Case cases[] = {
        {"corner column", {{0.0f, 0.0f, 0.2f}}, 6},
        {"column on an edge", {{1.5f, 1.2f, 0.25f}}, 8},
        {"two columns", {{0.0f, 0.0f, 0.2f}, {3.0f, 1.2f, 0.3f}}, 8},
        {"column apart from the panel", {{5.0f, 5.0f, 0.2f}}, 4},
        {"column across the panel: one part is kept", {{1.5f, 0.6f, 0.7f}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.notIntoColumn = true;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        ColumnCutRegion region;
        region.plate->addChild(panel);
        for (const auto& col : c.columns)
            region.addColumn(col[0], col[1], col[2]);
        // The cut changes the outline passed to it, so it gets a copy of the panel's base outline.
        MultiLine outline = panel->baseOutline;
        panel->cutColumnFootprints(outline);
        ASSERT_EQ(outline.lines.size(), 1u);
        // The vertex count catches doubled or collinear points left by the cut, which the area
        // comparison cannot see.
        EXPECT_EQ(outline.lines[0].vertices.size(), c.vertices);
        EXPECT_LT(mismatchArea(outline.lines[0], 3.0f, 1.2f, c.columns), 1e-6);
    }
}
