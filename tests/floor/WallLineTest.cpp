/*
 * Checks how a floor turns a drawn outline into wall lines, splitting each edge where it crosses
 * recognised columns and walls, and how a beam under a wall is removed. The helpers put search
 * results on the floor as obstacles, draw a polyline through drawWallLines and read the remaining
 * Wall2D children back as plain lines. Undo is followed through a chain pointer that starts null
 * and stays null when nothing changes. A randomised test compares the split lengths with Shapely,
 * run as a separate Python process, so it needs that interpreter and library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "../support/TestSupport.h"
#include "beam/Beam2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

// A wall line reduced to its plan: end points in x and z, with the height y dropped.
struct Line {
    int kind;
    float ax, az, bx, bz;
    float thickness;
};

std::vector<Line> wallLines(const FloorLayer& floor)
{
    std::vector<Line> out;
    for (auto* wall : floor.childrenOfType<Wall2D>()) {
        // Removed walls can still be children of the floor, because removal is a mark that undo
        // can take back. Without this check the counts after an undo would include them.
        if (wall->isRemoved())
            continue;
        // Reads the first line's first two vertices, since a wall line is one straight segment.
        // at() throws on a shorter outline, so a malformed wall fails the test instead of reading
        // past the end.
        const auto& v = wall->outline->lines.at(0).vertices;
        out.push_back({wall->wallKind, v.at(0).x, v.at(0).z, v.at(1).x, v.at(1).z, wall->thickness});
    }
    return out;
}

std::shared_ptr<Shape3D> polyline(const std::vector<std::pair<float, float>>& points, bool closed = false)
{
    auto shape = makeShape3D();
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (const auto& [x, z] : points)
        shape->outline->addPoint({x, 0, z});
    // Called for open polylines too, with false: it finishes the current line, and the flag
    // decides whether the last point joins the first.
    shape->outline->closeCurrentLine(closed);
    return shape;
}

void addFloorResult(FloorLayer& floor, int kind, const std::vector<std::pair<float, float>>& points)
{
    auto result = floor.search->createResult(kind);
    for (const auto& [x, z] : points)
        result->recognisedOutline.push_back({x, 0, z});
}

// half is half the side length, so a square at 0 with half 0.3 covers -0.3 to 0.3 in both
// directions.
void addSquareResult(FloorLayer& floor, int kind, float cx, float cz, float half)
{
    addFloorResult(floor, kind,
                   {{cx - half, cz - half}, {cx + half, cz - half}, {cx + half, cz + half}, {cx - half, cz + half}});
}

// Sorted by start x for comparison.
std::vector<Line> sortedByX(std::vector<Line> lines)
{
    // Each line is first turned to run towards larger x, so ax is its left end whichever way the
    // wall was created. Sorting by ax then gives the order from left to right. The list is taken
    // by value, so the caller's lines stay as they were.
    for (Line& l : lines)
        if (l.ax > l.bx) {
            std::swap(l.ax, l.bx);
            std::swap(l.az, l.bz);
        }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.ax < b.ax; });
    return lines;
}

}  // namespace

TEST(WallLineTest, OuterWallAcrossAColumnSplitsIntoOutsideAndInsidePieces)
{
    for (bool outer : {true, false}) {
        auto floor = makeObject<FloorLayer>();
        // The drawn line from -5 to 5 passes through this square, giving pieces from -5 to -0.3,
        // -0.3 to 0.3 and 0.3 to 5. The beam at x = 3 would add two more pieces if it counted as
        // an obstacle.
        addSquareResult(*floor, 1, 0, 0, 0.3f);
        addSquareResult(*floor, 3, 3, 0, 0.3f);  // beams are no obstacles
        UndoBase* chain = nullptr;
        const float thickness = 0.2f;
        floor->drawWallLines(chain, polyline({{-5, 0}, {5, 0}}).get(), outer, &thickness);
        const auto lines = sortedByX(wallLines(*floor));
        ASSERT_EQ(lines.size(), 3u);
        // The kind encodes two choices: 0 and 1 are the outside and inside pieces of an outer
        // wall, 2 and 3 those of any other wall.
        const int inside = outer ? 1 : 3, outside = outer ? 0 : 2;
        const Line expected[] = {{outside, -5, 0, -0.3f, 0, 0.2f}, {inside, -0.3f, 0, 0.3f, 0, 0.2f}, {outside, 0.3f, 0, 5, 0, 0.2f}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i].kind, expected[i].kind) << i;
            EXPECT_NEAR(lines[i].ax, expected[i].ax, 1e-4f) << i;
            EXPECT_NEAR(lines[i].bx, expected[i].bx, 1e-4f) << i;
            EXPECT_FLOAT_EQ(lines[i].thickness, 0.2f);
        }
    }
}

TEST(WallLineTest, OverlappingColumnAndWallMakeOneInsidePiece)
{
    auto floor = makeObject<FloorLayer>();
    addSquareResult(*floor, 1, 0, 0, 0.3f);                             // column
    addFloorResult(*floor, 2, {{0, -0.1f}, {3, -0.1f}, {3, 0.1f}, {0, 0.1f}});  // wall running into it
    UndoBase* chain = nullptr;
    // The line at z = 0.05 runs inside both shapes. The column covers x from -0.3 to 0.3 and the
    // wall 0 to 3, so their union is one stretch from -0.3 to 3; splitting by each shape
    // separately would cover 0 to 0.3 twice.
    floor->drawWallLines(chain, polyline({{-5, 0.05f}, {5, 0.05f}}).get(), true, nullptr);
    const auto lines = sortedByX(wallLines(*floor));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_NEAR(lines[0].bx, -0.3f, 1e-4f);
    EXPECT_EQ(lines[1].kind, 1);
    EXPECT_NEAR(lines[1].ax, -0.3f, 1e-4f);
    EXPECT_NEAR(lines[1].bx, 3.0f, 1e-4f);
    EXPECT_EQ(lines[2].kind, 0);
    EXPECT_NEAR(lines[2].ax, 3.0f, 1e-4f);
}

TEST(WallLineTest, KindsGiveTheColourClass)
{
    auto floor = makeObject<FloorLayer>();
    // Indexed by kind: the outer kinds 0 and 1 share class 10, the others class 8. The class sits
    // in the low four bits of lineStyle, hence the mask below.
    const int classes[] = {10, 10, 8, 8};
    for (int kind = 0; kind < 4; ++kind) {
        auto wall = floor->createWallLine({0, 0, 0}, {1, 0, 0}, kind);
        EXPECT_EQ(wall->lineStyle & 0xF, classes[kind]);
        EXPECT_EQ(wall->wallKind, kind);
        EXPECT_EQ(wall->outline->lines.size(), 1u);
        EXPECT_FLOAT_EQ(wall->thickness, 0.24f);  // the default when none is given
    }
}

TEST(WallLineTest, OutlineExtendingAnOuterWallLineMovesThatLine)
{
    auto floor = makeObject<FloorLayer>();
    addSquareResult(*floor, 2, 0, 0, 0.3f);
    // This line already covers exactly the stretch inside the obstacle and has the kind that an
    // inside piece of an outer wall gets, so the drawing can reuse it.
    auto existing = floor->createWallLine({-0.3f, 0, 0}, {0.3f, 0, 0}, 1);
    UndoBase* chain = nullptr;
    floor->drawWallLines(chain, polyline({{-5, 0}, {5, 0}}).get(), true, nullptr);
    const auto lines = sortedByX(wallLines(*floor));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].kind, 1);
    EXPECT_NEAR(lines[1].ax, -0.3f, 1e-4f);
    EXPECT_NEAR(lines[1].bx, 0.3f, 1e-4f);
    // The inside piece went to the existing line; no second line lies there.
    EXPECT_EQ(floor->childrenOfType<Wall2D>().size(), 3u);
    // Checked through the pointer kept from before the drawing, which shows that the surviving
    // middle line is the same object and not a replacement.
    EXPECT_NEAR(existing->outline->lines[0].vertices[1].x, 0.3f, 1e-4f);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_EQ(lines[2].kind, 0);
}

TEST(WallLineTest, EmptyOutlinesChangeAndRecordNothing)
{
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    UndoBase* chain = nullptr;
    floor->drawWallLines(chain, nullptr, true, nullptr);
    // Two ways of having nothing to draw are covered: no shape at all, passed as null above, and a
    // shape that never received a point.
    auto empty = makeShape3D();
    floor->drawWallLines(chain, empty.get(), true, nullptr);
    EXPECT_EQ(chain, nullptr);
    EXPECT_TRUE(stack.activeRecords().empty());
    EXPECT_TRUE(wallLines(*floor).empty());
}

TEST(WallLineTest, UndoPutsTheWallLinesBack)
{
    // The stack is not passed to the floor, yet the drawing's record arrives on it, so it is
    // created before anything is drawn. Tests without a stack can still draw.
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    addSquareResult(*floor, 8, 0, 0, 0.3f);
    floor->createWallLine({-0.3f, 0, 0}, {0.3f, 0, 0}, 1);
    UndoBase* chain = nullptr;
    floor->drawWallLines(chain, polyline({{-5, 0}, {5, 0}, {5, 4}}).get(), true, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    // The first edge yields three pieces, the middle one taken by the existing line, and the
    // second edge from (5, 0) to (5, 4) meets no obstacle and adds the fourth.
    EXPECT_EQ(wallLines(*floor).size(), 4u);
    stack.undo();
    const auto back = wallLines(*floor);
    // A single undo takes back the whole drawing: the new lines disappear and the earlier line has
    // its old end points again.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].kind, 1);
    EXPECT_NEAR(back[0].bx, 0.3f, 1e-5f);
}

// Pieces of drawn polylines across random disjoint obstacles, checked against Shapely's
// intersection and difference of each drawn edge with the obstacles' union.
TEST(WallLineTest, SplitsAgreeWithShapely)
{
    // A fixed seed makes the generator repeat its sequence, so a failing case can be run again.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::ostringstream input;
    // Nine significant digits are enough to bring any float back unchanged, so Shapely works on
    // the same coordinates as the floor.
    input.precision(9);
    const int caseCount = 40;
    input << caseCount << "\n";
    for (int c = 0; c < caseCount; ++c) {
        auto floor = makeObject<FloorLayer>();
        // Convex quadrilaterals, one per cell of a 4 x 4 grid of 5 m cells, so that obstacles of
        // different cells never meet.
        std::vector<std::vector<std::pair<float, float>>> obstacles;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (unit(random) < 0.4f)
                    continue;
                const float cx = i * 5.0f + 2.5f, cz = j * 5.0f + 2.5f;
                std::vector<std::pair<float, float>> quad;
                for (int k = 0; k < 4; ++k) {
                    // Corners sit a quarter turn apart, each shifted by up to 0.4 radians, so they
                    // keep their order around the centre and the outline does not cross itself.
                    // The radius stays below 2.2 m, within the 2.5 m from the cell's centre to its
                    // border.
                    const float angle = float(k) * 1.5707963f + (unit(random) - 0.5f) * 0.8f;
                    const float r = 0.8f + unit(random) * 1.4f;
                    quad.push_back({cx + r * std::cos(angle), cz + r * std::sin(angle)});
                }
                obstacles.push_back(quad);
                // Cases alternate between result kinds 1 and 8, because both have to act as
                // obstacles.
                addFloorResult(*floor, c % 2 ? 1 : 8, quad);
                // Now and then a wall runs into the column: a strip through the cell's centre that
                // overlaps the quadrilateral.
                if (unit(random) < 0.4f) {
                    const bool along = unit(random) < 0.5f;
                    // Half length and half width: the strip is 4.6 m by 0.3 m, and 2.3 m is still
                    // short of the cell border at 2.5 m.
                    const float l = 2.3f, w = 0.15f;
                    const float hx = along ? l : w, hz = along ? w : l;
                    std::vector<std::pair<float, float>> strip = {
                        {cx - hx, cz - hz}, {cx + hx, cz - hz}, {cx + hx, cz + hz}, {cx - hx, cz + hz}};
                    obstacles.push_back(strip);
                    addFloorResult(*floor, 2, strip);
                }
            }
        std::vector<std::pair<float, float>> drawn;
        // Gives 2 to 5 points, so the shortest outline is a single edge.
        const int n = 2 + int(unit(random) * 4);
        for (int k = 0; k < n; ++k)
            drawn.push_back({unit(random) * 20.0f, unit(random) * 20.0f});
        // Every third outline is closed: its closing edge is drawn too.
        const bool closed = c % 3 == 0 && drawn.size() > 2;
        UndoBase* chain = nullptr;
        floor->drawWallLines(chain, polyline(drawn, closed).get(), true, nullptr);
        const auto lines = wallLines(*floor);

        // The script reads these numbers strictly in sequence: obstacle count and corners, point
        // count with the closed flag, the points, then the line count and lines. Any change in
        // this order has to be made in the script as well.
        input << obstacles.size() << "\n";
        for (const auto& quad : obstacles) {
            for (const auto& [x, z] : quad)
                input << x << " " << z << " ";
            input << "\n";
        }
        input << drawn.size() << " " << (closed ? 1 : 0) << "\n";
        for (const auto& [x, z] : drawn)
            input << x << " " << z << " ";
        input << "\n" << lines.size() << "\n";
        for (const Line& l : lines)
            input << l.kind << " " << l.ax << " " << l.az << " " << l.bx << " " << l.bz << "\n";
    }

    // Total inside and outside lengths have to agree within 2 mm per case. Lengths alone could
    // match with misplaced pieces, so each line must also lie on the drawn path and its midpoint
    // on the right side of the obstacles, with 1 mm of play. The final check on the totals keeps
    // the test from passing when no edge ever met an obstacle.
    const std::string script = R"PY(
import sys
from shapely.geometry import Polygon, LineString, Point
from shapely.ops import unary_union
tokens = sys.stdin.read().split()
pos = 0
def take():
    global pos
    pos += 1
    return tokens[pos - 1]
problems = []
total_in = total_out = 0.0
for case in range(int(take())):
    polys = []
    for _ in range(int(take())):
        pts = [(float(take()), float(take())) for _ in range(4)]
        polys.append(Polygon(pts))
    union = unary_union(polys)
    count = int(take())
    closed = int(take())
    drawn = [(float(take()), float(take())) for _ in range(count)]
    if closed:
        drawn.append(drawn[0])
    lines = []
    for _ in range(int(take())):
        kind = int(take())
        a = (float(take()), float(take())); b = (float(take()), float(take()))
        lines.append((kind, LineString([a, b])))
    inside = outside = 0.0
    for k in range(len(drawn) - 1):
        edge = LineString([drawn[k], drawn[k + 1]])
        inside += edge.intersection(union).length
        outside += edge.difference(union).length
    total_in += inside
    total_out += outside
    got_in = sum(l.length for kind, l in lines if kind == 1)
    got_out = sum(l.length for kind, l in lines if kind == 0)
    if abs(got_in - inside) > 2e-3 or abs(got_out - outside) > 2e-3:
        problems.append("case %d: inside %.5f/%.5f outside %.5f/%.5f" % (case, got_in, inside, got_out, outside))
    path = LineString(drawn).buffer(1e-3)
    grown = union.buffer(1e-3)
    shrunk = union.buffer(-1e-3)
    for kind, l in lines:
        mid = l.interpolate(0.5, normalized=True)
        if not path.contains(l):
            problems.append("case %d: line off the drawn path" % case)
        if kind == 1 and not grown.contains(mid):
            problems.append("case %d: inside piece outside the obstacles" % case)
        if kind == 0 and shrunk.contains(mid):
            problems.append("case %d: outside piece inside an obstacle" % case)
if total_in <= 0 or total_out <= 0:
    problems.append("the cases never split a line: inside %.3f outside %.3f" % (total_in, total_out))
print("\n".join(problems) if problems else "OK")
)PY";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input.str());
    // The exit code catches a script that could not run, for instance without Shapely. Geometric
    // mismatches still exit with 0 and show up in the printed text, so both are checked.
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

TEST(WallLineTest, BeamUnderTheWallMidpointIsRemovedUndoably)
{
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    // The beam's recognised outline covers x from 0 to 6 and z from -0.15 to 0.15; the beam is
    // found through its link to this result.
    auto result = floor->search->createResult(3);
    for (auto [x, z] : std::vector<std::pair<float, float>>{{0, -0.15f}, {6, -0.15f}, {6, 0.15f}, {0, 0.15f}})
        result->recognisedOutline.push_back({x, 0, z});
    auto plain = makeObject<Beam2>();  // no search result: never taken
    floor->addChild(plain);
    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    beam->linkReference(result);

    // A wall whose midpoint lies outside every beam outline removes nothing.
    UndoBase* chain = nullptr;
    // The midpoint is (3, 0, 1), well beyond the outline's edge at z = 0.15.
    floor->removeBeamUnderPoint(chain, {0, 0, 1}, {6, 0, 1}, true);
    EXPECT_EQ(chain, nullptr);
    EXPECT_FALSE(beam->isRemoved());

    // Cleared beforehand, so that a true value afterwards can only come from the removal. The same
    // is done before the undo, which has to report a change as well.
    floor->search->changed = false;
    // The midpoint (3, 0, 0.15) falls exactly on the outline's edge, and a point on the edge
    // counts as inside.
    floor->removeBeamUnderPoint(chain, {0, 0, 0.15f}, {6, 0, 0.15f}, true);  // midpoint on the edge
    EXPECT_TRUE(beam->isRemoved());
    EXPECT_FALSE(plain->isRemoved());
    EXPECT_TRUE(floor->search->changed);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    floor->search->changed = false;
    stack.undo();
    EXPECT_FALSE(beam->isRemoved());
    EXPECT_TRUE(floor->search->changed);
    stack.redo();
    EXPECT_TRUE(beam->isRemoved());
}
