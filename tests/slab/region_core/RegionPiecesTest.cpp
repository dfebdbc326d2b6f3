// The parts of a slab region's reference outline that no panel covers, checked against Shapely
// (GEOS), with the long edges of each piece lengthened by the production indent; the dirty
// flag that decides when they are rebuilt; the quaternion form of the region record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../geometry/ShapelyOracle.h"
#include "RegionFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/OutlineCleanup.h"

namespace zel {
namespace {

using test::rectangle;
using test::RegionFixture;
using VORN::Quaternion;
using VORN::Vector3;

// Shoelace sum over the XZ plane, with the modulo adding the closing edge. The absolute value
// makes the result independent of walking direction, so a hole also comes out positive and callers
// have to subtract it themselves. An empty loop gives 0.
double loopArea(const SingleLine& loop)
{
    double sum = 0;
    const size_t n = loop.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = loop.vertices[i];
        const auto& b = loop.vertices[(i + 1) % n];
        sum += double(a.x) * b.z - double(b.x) * a.z;
    }
    return 0.5 * std::fabs(sum);
}

// Entry i is measured from vertex i - 1 to vertex i, so the closing edge is included. Sorting
// makes the result independent of which vertex the loop starts at.
std::vector<double> edgeLengths(const SingleLine& loop)
{
    std::vector<double> out;
    const size_t n = loop.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = loop.vertices[(i + n - 1) % n];
        const auto& b = loop.vertices[i];
        out.push_back(std::hypot(double(b.x) - a.x, double(b.z) - a.z));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One region with its panels. Each panel is x0, z0, x1, z1 with the lower corner first, the order
// that both addPanel and Shapely's box take.
struct PiecesCase {
    const char* name;
    std::vector<Vector3> region;  // in the region frame
    std::vector<std::array<float, 4>> panels;
    float angleDegrees;
    Vector3 position;
};

std::vector<PiecesCase> piecesCases()
{
    // Net areas to expect: the plain joint leaves 0.2 x 3 = 0.6. In the L shape that joint meets
    // the free 3 x 2 part along x 2.9 to 3, giving one piece of 6.6. The holed piece is 100 - 4 =
    // 96. The 0.01 x 2 sliver falls under the 0.025 limit and leaves no piece. The panel reaching
    // outside covers only 3 x 3 of the region, so 9 remains.
    return {
        {"joint between two panels", rectangle(0, 0, 6, 3), {{0, 0, 2.9f, 3}, {3.1f, 0, 6, 3}}, 0, Vector3::ZERO},
        {"fully covered", rectangle(0, 0, 6, 3), {{0, 0, 3, 3}, {3, 0, 6, 3}}, 0, Vector3::ZERO},
        {"L-shaped region",
         {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 3), Vector3(3, 0, 3), Vector3(3, 0, 5), Vector3(0, 0, 5)},
         {{0, 0, 2.9f, 3}, {3.1f, 0, 6, 3}},
         0,
         Vector3::ZERO},
        {"piece with a hole", rectangle(0, 0, 10, 10), {{4, 4, 6, 6}}, 0, Vector3::ZERO},
        {"turned and moved region", rectangle(0, 0, 6, 3), {{0, 0, 2.9f, 3}, {3.1f, 0, 6, 3}}, 30,
         Vector3(10, 2.5f, -4)},
        {"sliver of 0.02 m2 dropped", rectangle(0, 0, 6, 2), {{0, 0, 2.99f, 2}, {3.0f, 0, 6, 2}}, 0, Vector3::ZERO},
        {"panel reaching outside", rectangle(0, 0, 6, 3), {{-1, -1, 3, 4}}, 0, Vector3::ZERO},
        {"no panels", rectangle(0, 0, 4, 2), {}, 0, Vector3::ZERO},
    };
}

// Shapely's answer per case: the net areas of the pieces whose outer ring has at least 0.025 m2.
std::vector<std::vector<double>> shapelyAreas(const std::vector<PiecesCase>& cases)
{
    // One row per case: the point count, the x z pairs, the panel count, then four numbers per
    // panel. The script finds its values by these offsets, so both must change together.
    std::string input;
    for (const PiecesCase& c : cases) {
        test::putNumber(input, double(c.region.size()));
        for (const Vector3& p : c.region) {
            test::putNumber(input, p.x);
            test::putNumber(input, p.z);
        }
        test::putNumber(input, double(c.panels.size()));
        for (const auto& r : c.panels)
            for (float v : r)
                test::putNumber(input, v);
        input += "\n";
    }
    // The 0.025 limit is applied to the outer ring before holes are taken off, and a hole below
    // the limit is not subtracted. A fully covered region prints a blank line, which has to come
    // back as an empty row to keep rows and cases aligned. The script relies on runShapely to
    // supply rows, Polygon and unary_union.
    const std::string body =
        "from shapely.geometry import box\n"
        "for r in rows:\n"
        "    n = int(r[0]); pts = [(r[1 + 2 * i], r[2 + 2 * i]) for i in range(n)]\n"
        "    k = int(r[1 + 2 * n]); v = r[2 + 2 * n:]\n"
        "    rest = Polygon(pts).difference(unary_union([box(*v[4 * i:4 * i + 4]) for i in range(k)]))\n"
        "    parts = list(getattr(rest, 'geoms', [rest]))\n"
        "    keep = [p for p in parts if p.geom_type == 'Polygon' and not p.is_empty\n"
        "            and Polygon(p.exterior).area >= 0.025]\n"
        "    net = [Polygon(p.exterior).area - sum(Polygon(h).area for h in p.interiors if Polygon(h).area >= 0.025)\n"
        "           for p in keep]\n"
        "    print(' '.join(repr(a) for a in sorted(net)))\n";
    // Starts as a failure code, so a run that never sets it is not taken for success. The check
    // below is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    int rc = -1;
    auto out = test::runShapely(body, input, &rc);
    EXPECT_EQ(rc, 0);
    return out;
}

TEST(RegionPieces, UncoveredPartsMatchShapely)
{
    const auto cases = piecesCases();
    const auto expected = shapelyAreas(cases);
    // The loop indexes expected by case number, so a missing row has to stop the test here.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const PiecesCase& c = cases[i];
        SCOPED_TRACE(c.name);
        RegionFixture f;
        plateSetting s;
        s.productionWidthIndent = 0.0f;  // unlengthened, to compare areas
        f.plate->setOwnSetting(s);
        // Only the reference is converted to world coordinates; the panels keep their region-frame
        // numbers. The areas therefore match in the turned case only if the reference is brought
        // back into the region's frame before the panels are subtracted.
        const Quaternion turn(VORN::Degree(c.angleDegrees), Vector3::UNIT_Y);
        f.plate->setPosition(c.position, false, false);
        f.plate->setOrientation(turn, false);
        std::vector<Vector3> world;
        for (const Vector3& p : c.region)
            world.push_back(turn * p + c.position);
        f.setReference(world);
        for (const auto& r : c.panels)
            f.addPanel(r[0], r[1], r[2], r[3]);
        const std::vector<MultiLine> pieces = f.plate->computeRegionPieces();
        std::vector<double> areas;
        // The first line of a piece is its outer ring and any further lines are holes, hence the
        // subtraction from index 1 on.
        for (const MultiLine& piece : pieces) {
            ASSERT_FALSE(piece.lines.empty());
            double net = loopArea(piece.lines.front());
            for (size_t k = 1; k < piece.lines.size(); ++k) {
                net -= loopArea(piece.lines[k]);
                EXPECT_TRUE(piece.lines[k].closed);
            }
            EXPECT_TRUE(piece.lines.front().closed);
            // Compared exactly with 0 even for the region placed at height 2.5: pieces lie in the
            // region's own plane, not in world space.
            for (const auto& line : piece.lines)
                for (const auto& v : line.vertices)
                    EXPECT_EQ(v.y, 0.0f);
            areas.push_back(net);
        }
        // The order of the pieces is not checked. The script sorts its areas too, so equal
        // positions can be compared.
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), expected[i].size());
        for (size_t k = 0; k < areas.size(); ++k)
            EXPECT_NEAR(areas[k], expected[i][k], 2e-4);
    }
}

TEST(RegionPieces, JointPieceHasItsLongEdgesLengthenedByTheIndent)
{
    RegionFixture f;  // the default indent is 0.01
    f.setReference(rectangle(0, 0, 6, 3));
    f.addPanel(0, 0, 2.9f, 3);
    f.addPanel(3.1f, 0, 6, 3);
    const auto pieces = f.plate->computeRegionPieces();
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].lines.size(), 1u);
    // The joint is 0.2 x 3. Each long side grows by 0.01 at both ends, 3 + 2 * 0.01 = 3.02. Both
    // sides shift their ends alike, so the short sides stay at 0.2.
    const auto lengths = edgeLengths(pieces[0].lines[0]);
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_NEAR(lengths[0], 0.2, 1e-5);
    EXPECT_NEAR(lengths[1], 0.2, 1e-5);
    EXPECT_NEAR(lengths[2], 3.02, 1e-5);
    EXPECT_NEAR(lengths[3], 3.02, 1e-5);
}

TEST(RegionPieces, EmptyWithoutReferenceOrSplitData)
{
    // Either missing input alone is enough for an empty result. Each half has a fixture of its
    // own, so a list stored by one cannot answer for the other.
    RegionFixture noReference;
    noReference.plate->linkReference(nullptr);
    noReference.addPanel(0, 0, 1, 1);
    EXPECT_TRUE(noReference.plate->computeRegionPieces().empty());

    RegionFixture noSplit;
    noSplit.setReference(rectangle(0, 0, 6, 3));
    noSplit.plate->splitData.reset();
    EXPECT_TRUE(noSplit.plate->computeRegionPieces().empty());
}

TEST(RegionPieces, BrokenOutlinesGiveNoCrash)
{
    // Filled by hand and passed to the static builder, so malformed loops reach it without a
    // region or panel objects.
    Plate::PiecesInput in;
    in.indent = 0;
    // A reference that crosses itself has no pieces.
    in.reference = {Vector3(0, 0, 0), Vector3(4, 0, 2), Vector3(4, 0, 0), Vector3(0, 0, 2)};
    in.panels = {rectangle(0, 0, 1, 1)};
    EXPECT_TRUE(Plate::buildRegionPieces(in).empty());

    // A panel without area, or with too few points, leaves its place uncovered.
    in.reference = rectangle(0, 0, 4, 2);
    // The first loop has three points on one line, the second only two points. Neither covers
    // anything, so the full 4 x 2 = 8 remains as one piece.
    in.panels = {{Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(4, 0, 0)}, {Vector3(0, 0, 0), Vector3(1, 0, 1)}};
    const auto pieces = Plate::buildRegionPieces(in);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(loopArea(pieces[0].lines[0]), 8.0, 1e-6);

    // A reference of two points is nothing.
    in.reference = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
    EXPECT_TRUE(Plate::buildRegionPieces(in).empty());
}

// A panel covers its loop when the loop is convex, else the outline enclosing it. A loop whose
// every turn goes the same way but that winds round more than once (a pentagram, a square walked
// twice) is not convex: it is covered by its enclosing outline like a concave one.
TEST(RegionPieces, PanelLoopsCoverTheirEnclosingOutline)
{
    // Step 1 visits the five points in turn and gives a regular pentagon. Step 2 visits 0, 2, 4,
    // 1, 3 and gives a pentagram, which turns the same way at each corner but winds round twice.
    const auto star = [](float cx, float cz, float r, int32_t step) {
        std::vector<Vector3> loop;
        for (int32_t k = 0; k < 5; ++k) {
            const double a = 2 * M_PI * double(k * step % 5) / 5;
            loop.emplace_back(cx + r * float(std::cos(a)), 0, cz + r * float(std::sin(a)));
        }
        return loop;
    };
    std::vector<Vector3> twice = rectangle(3, 3, 6, 5);
    twice.insert(twice.end(), twice.begin(), twice.end());
    // The minimum is the loop's own filled area, rounded down where it is not exact: 5 x 3 = 15
    // for the rectangle, 12 + 8 = 20 for the L, about 9.51 for the pentagon and 4.49 for the
    // pentagram. The enclosing outline may cover more.
    const struct {
        const char* name;
        std::vector<Vector3> panel;
        double covered;  // at least this much of the reference is covered
    } cases[] = {
        {"rectangle", rectangle(2, 3, 7, 6), 15.0},
        {"rectangle with a straight run", {Vector3(2, 0, 3), Vector3(4, 0, 3), Vector3(7, 0, 3), Vector3(7, 0, 6),
                                           Vector3(2, 0, 6)},
         15.0},
        {"pentagon", star(5, 5, 2, 1), 9.0},
        {"L-shaped loop", {Vector3(2, 0, 2), Vector3(8, 0, 2), Vector3(8, 0, 4), Vector3(4, 0, 4), Vector3(4, 0, 8),
                           Vector3(2, 0, 8)},
         20.0},
        {"pentagram", star(5, 5, 2, 2), 4.4},
        {"square walked twice", twice, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plate::PiecesInput in;
        in.indent = 0;
        in.reference = rectangle(0, 0, 10, 10);
        in.panels = {c.panel};
        const VORN::FastArray<Vector3> points(c.panel.begin(), c.panel.end());
        SingleLine enclosing;
        for (const Vector3& p : enclosingOutlineXZ(points, 0.1f))
            enclosing.vertices.push_back(SingleLine::Vertex(p, 0));
        const double cover = loopArea(enclosing);
        // The expected cover comes from enclosingOutlineXZ itself, so this floor is the
        // independent check. Without it, an empty outline and a panel that covers nothing would
        // agree with each other.
        ASSERT_GE(cover, c.covered);
        const auto pieces = Plate::buildRegionPieces(in);
        double uncovered = 0;
        for (const MultiLine& piece : pieces) {
            uncovered += loopArea(piece.lines.front());
            for (size_t k = 1; k < piece.lines.size(); ++k)
                uncovered -= loopArea(piece.lines[k]);
        }
        // Each panel lies wholly inside the 10 x 10 reference, so its whole cover is missing from
        // the 100. For the convex loops this also requires the enclosing outline to have the same
        // area as the loop.
        EXPECT_NEAR(uncovered, 100.0 - cover, 1e-3);
    }
}

TEST(RegionPieces, RebuiltOnlyAfterAPanelChange)
{
    RegionFixture f;
    f.setReference(rectangle(0, 0, 6, 3));
    subPlate& left = f.addPanel(0, 0, 2.9f, 3);
    f.addPanel(3.1f, 0, 6, 3);
    // The first call builds the list and clears the flag, which gives the checks below a known
    // starting state.
    ASSERT_EQ(f.plate->computeRegionPieces().size(), 1u);
    EXPECT_EQ(f.plate->regionPiecesDirty.load(), 0);

    // Moved without telling anyone: the stored list stays.
    left.setPosition(Vector3(0.1f, 0, 0), false, false);
    // A rebuild would already find two pieces here, so a count of one shows that the stored list
    // was returned.
    EXPECT_EQ(f.plate->computeRegionPieces().size(), 1u);
    // A panel change marks the region; the next call sees the panel where it is now.
    left.markRenderDataDirty();
    EXPECT_EQ(f.plate->regionPiecesDirty.load(), 1);
    const auto pieces = f.plate->computeRegionPieces();
    // 0.1 m uncovered at the start, the joint narrowed to 0.1 m.
    ASSERT_EQ(pieces.size(), 2u);
}

TEST(RegionPieces, ReferenceRecordIsNotChanged)
{
    // The default indent stays on here. The uncovered part is 3.1 x 3, so its longest edges run
    // along X and lengthening moves their ends to 2.89 and 6.01. Corner 1 of the record must still
    // read 6.
    RegionFixture f;
    f.setReference(rectangle(0, 0, 6, 3));
    f.addPanel(0, 0, 2.9f, 3);
    f.plate->computeRegionPieces();
    EXPECT_FLOAT_EQ(f.reference->displayOffset, 0.0f);
    EXPECT_EQ(f.reference->recognisedOutline.size(), 4u);
    EXPECT_FLOAT_EQ(f.reference->recognisedOutline[1].x, 6.0f);
}

// The skip field is the index of an edge to pass over, -1 for none. The expected field is the
// index of the lengthened edge, or -1 when there is none.
struct EdgeCase {
    const char* name;
    std::vector<Vector3> loop;
    int32_t skip;
    int32_t expected;
};

TEST(RegionPieces, ExtendLongestEdgeTable)
{
    // In the 0.2 x 3 rectangle edges 0 and 2 are both 3 long, and the lower index wins the tie. In
    // the triangle the closing edge measures about 1.41 against 1 for the others.
    const std::vector<EdgeCase> cases = {
        // Vertex i ends the edge from vertex i - 1 (the last for i = 0).
        {"first of two equal edges", rectangle(0, 0, 0.2f, 3), -1, 0},
        {"skipping it takes the other", rectangle(0, 0, 0.2f, 3), 0, 2},
        {"closing edge longest", {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1)}, -1, 0},
        {"one vertex", {Vector3(0, 0, 0)}, -1, -1},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SingleLine loop;
        loop.closed = true;
        for (const Vector3& p : c.loop)
            loop.vertices.push_back(SingleLine::Vertex(p, 0));
        // The loop is lengthened in place, so the old edge has to be copied first.
        const SingleLine before = loop;
        EXPECT_EQ(extendLongestEdge(loop, 0.01f, c.skip), c.expected);
        if (c.expected < 0)
            continue;
        const size_t n = loop.vertices.size();
        const auto& a0 = before.vertices[(size_t(c.expected) + n - 1) % n];
        const auto& b0 = before.vertices[size_t(c.expected)];
        const auto& a1 = loop.vertices[(size_t(c.expected) + n - 1) % n];
        const auto& b1 = loop.vertices[size_t(c.expected)];
        const double was = std::hypot(double(b0.x) - a0.x, double(b0.z) - a0.z);
        const double now = std::hypot(double(b1.x) - a1.x, double(b1.z) - a1.z);
        // The amount is added at both ends: 2 * 0.01 = 0.02.
        EXPECT_NEAR(now, was + 0.02, 1e-5);
    }
}

TEST(RegionRecord, QuaternionRoundTripAndCutRecord)
{
    const Quaternion q(VORN::Degree(37.5f), Vector3(0.3f, 1, -0.2f).normalisedCopy());
    ArchiveWriter w;
    writeQuaternion(w, q);
    Quaternion back;
    Loader whole(w.bytes());
    ASSERT_TRUE(readQuaternion(whole, back));
    // Compared exactly, not within a tolerance: the record must give back the same floats it was
    // given.
    EXPECT_EQ(back.x, q.x);
    EXPECT_EQ(back.y, q.y);
    EXPECT_EQ(back.z, q.z);
    EXPECT_EQ(back.w, q.w);

    // Cut after the third float.
    ArchiveWriter three;
    three.writeFloat(q.x);
    three.writeFloat(q.y);
    three.writeFloat(q.z);
    Loader cut(three.bytes());
    Quaternion untouched = Quaternion::IDENTITY;
    // With w missing the read must report failure and leave the target's w alone. The written
    // rotation has a w of about 0.95, so the identity's 1 cannot have come from it.
    EXPECT_FALSE(readQuaternion(cut, untouched));
    EXPECT_EQ(untouched.w, 1.0f);
}

}  // namespace
}  // namespace zel
