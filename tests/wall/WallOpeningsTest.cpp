// Free openings, zones and the polygon services of a wall, checked against Shapely (GEOS) on
// random rectangles with openings.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "TestSupport.h"
#include "geometry/MultiLine.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// Adds openings and zones to a wall that is never laid out and checks the outlines and polygons
// derived from them. Free openings pass through addFreeOpening, which refuses or merges them and
// keeps the result in openingOutlines; openingPolygons and outlinesWithoutOpenings then read that
// list for one face, chosen by the bits 16 and 32. Small cases fix single rules by hand. The last
// test sends random walls and the results to a Python script, which repeats the same polygon
// operations and compares areas.
std::shared_ptr<Wall_prefab3D> openingsWallOf(float length)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, 0.2f};
    return wall;
}

// Writes the number of outlines, then for each the number of its lines, then each line as a vertex
// count and its x and y pairs. The script's outlines() reads exactly this form and takes the first
// line as the border and the others as holes.
void writeOutlines(std::ostream& out, const std::vector<std::shared_ptr<MultiLine>>& outlines)
{
    out << outlines.size() << "\n";
    for (const auto& outline : outlines) {
        out << outline->lines.size() << "\n";
        for (const SingleLine& line : outline->lines) {
            out << line.vertices.size();
            for (const auto& v : line.vertices)
                out << " " << v.x << " " << v.y;
            out << "\n";
        }
    }
}

// The corners run counterclockwise from the lower left, and closing the line adds the edge from
// the last corner back to the first.
std::shared_ptr<MultiLine> rectOutline(float l, float b, float r, float t)
{
    auto m = std::make_shared<MultiLine>();
    m->addPoint({l, b, 0});
    m->addPoint({r, b, 0});
    m->addPoint({r, t, 0});
    m->addPoint({l, t, 0});
    m->closeCurrentLine(true);
    return m;
}

// Sums the cross products of neighbouring vertices; the modulo joins the last to the first, so the
// ring need not repeat its start. The absolute value makes the result the same for both directions
// of travel. A unit square sums to 2 and gives 1.
double areaXY(const SingleLine& line)
{
    double a = 0;
    for (size_t i = 0, n = line.vertices.size(); i < n; ++i) {
        const auto& p = line.vertices[i];
        const auto& q = line.vertices[(i + 1) % n];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::abs(a) * 0.5;
}

}  // namespace

TEST(WallOpeningsTest, FreeOpeningsAreRefusedOutsideTheBodyOrOnASegmentOpening)
{
    auto wall = openingsWallOf(6.0f);
    // Entirely below the precast body (joint 0.02) without an outer leaf.
    EXPECT_FALSE(wall->addFreeOpening({1.0f, 0.015f, 1.5f, 0.0f, 0}, 16));
    // Partly overlapping the body is taken.
    EXPECT_TRUE(wall->addFreeOpening({1.0f, 0.5f, 1.5f, -0.2f, 0}, 16));
    // Touching a segment opening edge to edge is refused.
    wall->addOpening(wall->clampOpening({3.0f, 2.0f, 4.0f, 0.9f, 0}, -1));
    // The segment opening ends at x = 4.0, where this one starts, and the heights 1.0 to 1.5 lie
    // within 0.9 to 2.0. The shared edge alone is enough to refuse it.
    EXPECT_FALSE(wall->addFreeOpening({4.0f, 1.5f, 4.5f, 1.0f, 0}, 16));
}

// Kinds are bits: 32 for the outer face, 16 for the inner one. Openings that meet become one
// outline that carries both, 32 + 16 = 48, while an opening apart from them keeps its own kind.
TEST(WallOpeningsTest, TouchingFreeOpeningsMergeTheirFaceKinds)
{
    auto wall = openingsWallOf(6.0f);
    ASSERT_TRUE(wall->addFreeOpening({1.0f, 1.5f, 1.5f, 1.0f, 0}, 32));
    ASSERT_TRUE(wall->addFreeOpening({4.0f, 1.5f, 4.5f, 1.0f, 0}, 16));
    ASSERT_EQ(wall->openingOutlines.size(), 2u);
    // An inner opening overlapping the outer one: one outline through both leaves.
    ASSERT_TRUE(wall->addFreeOpening({1.2f, 1.8f, 1.8f, 1.2f, 0}, 16));
    ASSERT_EQ(wall->openingOutlines.size(), 2u);
    int through = 0, inner = 0;
    for (const SingleLine& line : wall->openingOutlines)
        (line.kind == 48 ? through : inner) += 1;
    EXPECT_EQ(through, 1);
    EXPECT_EQ(inner, 1);
    for (const SingleLine& line : wall->openingOutlines)
        if (line.kind != 48) {
            EXPECT_EQ(line.kind, 16);
        }
    // Kind 48 has both bits and appears on both faces; kind 16 appears on the inner face only.
    // That gives 2 outlines inside and 1 outside.
    EXPECT_EQ(wall->innerFaceOpeningOutlines().size(), 2u);
    EXPECT_EQ(wall->outerFaceOpeningOutlines().size(), 1u);
    // Mask 0 takes only the segment openings.
    EXPECT_TRUE(wall->openingPolygons(0).empty());
}

// One bad outline must not spoil the others: of three, only the proper square may come back as a
// polygon and be cut from the face.
TEST(WallOpeningsTest, SelfCrossingOutlinesAreSkipped)
{
    auto wall = openingsWallOf(6.0f);
    SingleLine bow;
    // The first and third edges cross at 1.5, 1.5, so the outline forms two triangles that meet in
    // a point.
    for (const auto& [x, y] : {std::pair{1.0f, 1.0f}, {2.0f, 2.0f}, {2.0f, 1.0f}, {1.0f, 2.0f}})
        bow.addPoint({x, y, 0});
    bow.closed = true;
    bow.kind = 48;
    SingleLine flat;
    // Three points on one line enclose no area.
    for (const auto& [x, y] : {std::pair{3.0f, 1.0f}, {3.5f, 1.0f}, {4.0f, 1.0f}})
        flat.addPoint({x, y, 0});
    flat.closed = true;
    flat.kind = 48;
    SingleLine good;
    for (const auto& [x, y] : {std::pair{5.0f, 1.0f}, {5.5f, 1.0f}, {5.5f, 1.5f}, {5.0f, 1.5f}})
        good.addPoint({x, y, 0});
    good.closed = true;
    good.kind = 48;
    // The list is set directly, because addFreeOpening takes rectangles and could not produce such
    // shapes.
    wall->openingOutlines = {bow, flat, good};
    const auto polygons = wall->openingPolygons(16);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].size(), 4u);
    const auto cut = wall->outlinesWithoutOpenings({Wall_prefab3D::Rect(0, 2.9f, 6, 0)}, 16, VORN::Vector2(0, 0));
    ASSERT_EQ(cut.size(), 1u);
    // Two lines are the face's border and one hole, from the good square.
    EXPECT_EQ(cut[0]->lines.size(), 2u);
}

// Without the snap the opening's edge and the face's edge would lie half a millimetre apart, close
// enough for a polygon operation to leave a thin strip or a needless corner.
TEST(WallOpeningsTest, AnOpeningCornerJustInsideAnEdgeCrossesItByOneMillimetre)
{
    auto wall = openingsWallOf(6.0f);
    ASSERT_TRUE(wall->addFreeOpening({1.0f, 1.0005f, 1.5f, 0.5f, 0}, 16));
    // The part's face ends at y = 1.0: the opening's top (1.0005) snaps to 1.001, so the face is
    // cut from below without a sliver.
    const auto cut = wall->outlinesWithoutOpenings({Wall_prefab3D::Rect(0, 1.0f, 3.0f, 0.0f)}, 16, VORN::Vector2(0, 0));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]->lines.size(), 1u);  // a notch, not a hole
    // Within the face the opening spans 1.0 to 1.5 in x and 0.5 to 1.0 in y, so 0.25 is cut from
    // the area of 3.0. The tolerance leaves room for the shift of up to one millimetre.
    EXPECT_NEAR(areaXY(cut[0]->lines[0]), 3.0f - 0.5f * 0.5f, 1e-3f);
}

TEST(WallOpeningsTest, ZonesAreMergedAndContainedOnesRefused)
{
    auto wall = openingsWallOf(6.0f);
    ASSERT_TRUE(wall->addEndPointZone(0.5f, 3.0f));
    EXPECT_FALSE(wall->addEndPointZone(1.0f, 2.0f));
    // This zone also lies within 0.5 to 3.0 but shares the end at 3.0. It is accepted and merged,
    // which leaves the stored zone as it was; the one refused above lay strictly inside.
    EXPECT_TRUE(wall->addEndPointZone(1.0f, 3.0f));
    ASSERT_EQ(wall->spanListA.size(), 1u);
    EXPECT_FLOAT_EQ(wall->spanListA[0].first, 0.5f);
    EXPECT_FLOAT_EQ(wall->spanListA[0].second, 3.0f);
    // Cleared first, so that the 1 checked below can come only from adding the zone. Hoop break
    // zones go into spanListB, apart from the zones in spanListA.
    wall->regenFlags[11] = 0;
    EXPECT_TRUE(wall->addHoopBreakZone(4.0f, 4.5f));
    EXPECT_EQ(wall->regenFlags[11], 1);
    EXPECT_EQ(wall->spanListB.size(), 1u);
}

// The settings build up from step to step. One layer becomes two once the height difference is
// 0.1; with type 1 and an outside component it is one again, and the difference, still 0.1,
// appears as the z of its second vertex.
TEST(WallOpeningsTest, ConcreteLayers)
{
    auto wall = openingsWallOf(6.0f);
    EXPECT_EQ(wall->concreteLayers()->lines.size(), 1u);
    wall->mainSetting->outSidePanelHeightDifference = 0.1f;
    EXPECT_EQ(wall->concreteLayers()->lines.size(), 2u);
    wall->mainSetting->wallPrefabType = 1;
    wall->mainSetting->haveOutsideComponent = 1;
    const auto layers = wall->concreteLayers();
    ASSERT_EQ(layers->lines.size(), 1u);
    EXPECT_FLOAT_EQ(layers->lines[0].vertices[1].z, 0.1f);
}

// Each random wall is checked for four results: the union of its openings, a face less those
// openings, and that cut combined with one more rectangle by subtraction and by symmetric
// difference.
TEST(WallOpeningsTest, PolygonServicesAgreeWithShapely)
{
    // A fixed seed repeats the same walls on each run. The distributions are not fixed by the
    // standard, so another standard library may draw other numbers from the same seed.
    std::mt19937 random(113);
    std::uniform_real_distribution<float> x(0.1f, 5.5f), y(0.1f, 2.5f), w(0.1f, 0.8f);
    std::ostringstream input;
    const int walls = 25;
    input << walls << "\n";
    for (int k = 0; k < walls; ++k) {
        auto wall = openingsWallOf(6.0f);
        // Random free openings of both faces; refused ones are simply not there.
        for (int i = 0; i < 4; ++i) {
            const float x0 = x(random), y0 = y(random);
            // Values in braces are evaluated from left to right, so the height is drawn before the
            // width. Some rectangles reach past the wall, as 5.5 + 0.8 is more than 6.0. The kinds
            // alternate, which lets openings of both faces meet and merge.
            wall->addFreeOpening({x0, y0 + w(random), x0 + w(random), y0, 0}, i % 2 ? 16 : 32);
        }
        if (k % 3 == 0)  // the 1 mm snap: an opening ending 0.5 mm inside the rectangle's top
            wall->addFreeOpening({3.0f, 1.9995f, 3.4f, 1.5f, 0}, 16);
        // The left edge moves from 0 to 1.2 in steps of 0.3, so that it falls beside, across and
        // inside openings.
        const Wall_prefab3D::Rect face(float(k % 5) * 0.3f, 2.0f, 5.0f, 0.2f);
        const auto polygons = wall->openingPolygons(16);
        const auto cut = wall->outlinesWithoutOpenings({face}, 16, VORN::Vector2(0, 0));
        // What Shapely gets: the inner-face outlines as the wall keeps them, the face, and our
        // results.
        const auto inner = wall->innerFaceOpeningOutlines();
        // The order of writing from here to the end of the loop must match the order in which the
        // script reads.
        input << inner.size() << "\n";
        for (const SingleLine* line : inner) {
            input << line->vertices.size();
            for (const auto& v : line->vertices)
                input << " " << v.x << " " << v.y;
            input << "\n";
        }
        // The script's box wants the bottom before the top, unlike Rect, which takes the top
        // second.
        input << face.left << " " << face.bottom << " " << face.right << " " << face.top << "\n";
        input << polygons.size() << "\n";
        for (const auto& p : polygons) {
            input << p.size();
            for (const auto& v : p)
                input << " " << v.x << " " << v.y;
            input << "\n";
        }
        writeOutlines(input, cut);
        // subtractOutlines: the cut minus a random rectangle.
        const float sx = x(random), sy = y(random);
        const auto minus = rectOutline(sx, sy, sx + 1.0f, sy + 0.5f);
        input << sx << " " << sy << " " << sx + 1.0f << " " << sy + 0.5f << "\n";
        // Both operations start from the same cut, and the script also starts from the cut it was
        // given. The snap therefore plays no part in these two checks, and they can use the tight
        // tolerance 1e-5.
        writeOutlines(input, subtractOutlines(cut, {minus}));
        writeOutlines(input, symmetricDifferenceOutlines(cut, {minus}));
    }
    // The cut may differ from the exact one by a strip one millimetre wide along the face's
    // border, so its tolerance grows with the perimeter. A face of 5.0 by 1.8 has 13.6, which
    // allows about 0.0136.
    const std::string script = R"PY(
import sys
from shapely.geometry import Point, Polygon, box
from shapely.ops import unary_union
t = sys.stdin.read().split(); p = 0
def take():
    global p; p += 1; return t[p - 1]
def ring():
    n = int(take()); return [(float(take()), float(take())) for _ in range(n)]
def outlines():
    out = []
    for _ in range(int(take())):
        lines = [ring() for _ in range(int(take()))]
        out.append(Polygon(lines[0], lines[1:]))
    return unary_union(out) if out else Polygon()
problems = []
for k in range(int(take())):
    inner = [Polygon(ring()) for _ in range(int(take()))]
    l, b, r, tp = [float(take()) for _ in range(4)]
    face = box(l, b, r, tp)
    polys = [Polygon(ring()) for _ in range(int(take()))]
    cut = outlines()
    sx0, sy0, sx1, sy1 = [float(take()) for _ in range(4)]
    sub = outlines()
    sym = outlines()
    want_union = unary_union(inner) if inner else Polygon()
    got_union = unary_union(polys) if polys else Polygon()
    if abs(want_union.area - got_union.area) > 1e-5:
        problems.append("wall %d: opening area %f vs %f" % (k, got_union.area, want_union.area))
    # Vertex sets of the opening polygons: every vertex lies on the union's boundary.
    for q in polys:
        for v in q.exterior.coords:
            if want_union.boundary.distance(Point(v)) > 1e-4:
                problems.append("wall %d: vertex %s off the openings' boundary" % (k, v))
    # The cut: the face less the openings; the snap moves edges by at most 1 mm.
    want_cut = face.difference(want_union)
    if abs(want_cut.area - cut.area) > 0.001 * face.length + 1e-5:
        problems.append("wall %d: cut area %f vs %f" % (k, cut.area, want_cut.area))
    if cut.symmetric_difference(want_cut).area > 0.001 * face.length + 1e-5:
        problems.append("wall %d: cut differs by %f" % (k, cut.symmetric_difference(want_cut).area))
    s = box(sx0, sy0, sx1, sy1)
    if abs(sub.area - cut.difference(s).area) > 1e-5:
        problems.append("wall %d: subtract %f vs %f" % (k, sub.area, cut.difference(s).area))
    if abs(sym.area - cut.symmetric_difference(s).area) > 1e-5:
        problems.append("wall %d: symmetric %f vs %f" % (k, sym.area, cut.symmetric_difference(s).area))
print("\n".join(problems) if problems else "OK")
)PY";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input.str());
    ASSERT_EQ(rc, 0) << out;
    // Problems are printed and not returned as an exit code, so the text has to be compared as
    // well.
    EXPECT_EQ(out, "OK\n");
}
