// Column detail search: outlines of a detail drawing inside a rectangle, with their bar chains
// and hoop lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "RunFixtures.h"

namespace {

using runtest::PlanDrawing;
using runtest::XY;

// These ids must match the entity categories that searchColumnDetails reads. The drawing helpers
// take them, and hand-built shapes use kBars with entityCategory, so both kinds of bar end up in
// the same search.
constexpr int32_t kOutlines = 10;
constexpr int32_t kBars = 11;
constexpr int32_t kHoops = 12;

struct DetailDrawing : PlanDrawing {
    // A 0.6 x 0.6 column outline with its lower left corner at (x, y).
    void column(double x, double y) { rect(kOutlines, x, y, x + 0.6, y + 0.6); }
};

// Plan coordinates of a chain: the world z becomes XY::y, while the height and the arc values are
// dropped. Arc checks therefore read the vertices directly.
std::vector<XY> points(const zel::SingleLine& line)
{
    std::vector<XY> out;
    for (const auto& v : line.vertices)
        out.push_back({v.x, v.z});
    return out;
}

TEST(ColumnDetailSearch, NeedsOutlinesAndBars)
{
    {
        // An outline without a single bar makes the search fail, and no detail without chains is
        // left in the list.
        DetailDrawing d;
        d.column(0, 0);
        zel::BPCSearch search(nullptr, &d.drawing);
        EXPECT_FALSE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
        EXPECT_TRUE(search.list(11).empty());
    }
    {
        DetailDrawing d;
        d.line(kBars, 0.1, 0.1, 0.5, 0.1);
        zel::BPCSearch search(nullptr, &d.drawing);
        EXPECT_FALSE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    }
    // Without a drawing the search must return false instead of reading one.
    zel::BPCSearch noDrawing;
    EXPECT_FALSE(noDrawing.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
}

TEST(ColumnDetailSearch, OutlinesInsideTheRectangleBecomeDetails)
{
    DetailDrawing d;
    d.column(0, 0);
    d.column(1, 0);
    d.column(5, 0);  // outside the searched rectangle
    d.line(kBars, 0.1, 0.1, 0.5, 0.1);
    zel::BPCSearch search(nullptr, &d.drawing);
    // The rectangle spans x -0.5 to 2.0 and z -0.5 to 1.0, so the columns at x 0 to 0.6 and 1 to
    // 1.6 lie wholly in it, and the one at 5 does not.
    ASSERT_TRUE(search.searchColumnDetails({-0.5, 0, -0.5}, {2.0, 0, 1.0}));
    const auto& details = search.list(11);
    ASSERT_EQ(details.size(), 2u);
    for (const auto& r : details) {
        EXPECT_EQ(r->kind, zel::kResultColumnDetail);
        EXPECT_GE(r->recognisedOutline.size(), 4u);
    }
    // The order of the details and the starting vertex of an outline are left open. Any vertex of
    // the left column has x up to 0.6 and any of the right one at least 1, so 0.8 tells them
    // apart. The bar lies in the left one only.
    const auto& first = details[0]->recognisedOutline[0].x < 0.8f ? details[0] : details[1];
    const auto& second = first == details[0] ? details[1] : details[0];
    EXPECT_EQ(first->barChains.size(), 1u);
    EXPECT_TRUE(second->barChains.empty());
}

// Four bar segments of a rectangle, in every order and with every direction of each segment,
// close into one chain of four vertices.
TEST(ColumnDetailSearch, FourSegmentsCloseIntoOneChainInAnyOrderAndDirection)
{
    // Segment k runs from corner k to corner k + 1, and segment 3 wraps round to corner 0.
    const std::vector<XY> corner{{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}, {0.1, 0.5}};
    // Must start in ascending order: next_permutation returns false once it wraps back to it, so a
    // later start would skip orders.
    std::vector<int> order{0, 1, 2, 3};
    int cases = 0;
    do {
        // Bit k reverses segment k, whatever its place in the drawing order. With flips 5 (binary
        // 101) segments 0 and 2 are drawn backwards.
        for (int flips = 0; flips < 16; ++flips) {
            DetailDrawing d;
            d.column(0, 0);
            for (int k : order) {
                XY a = corner[size_t(k)], b = corner[size_t((k + 1) % 4)];
                if (flips & (1 << k))
                    std::swap(a, b);
                d.line(kBars, a.x, a.y, b.x, b.y);
            }
            // Each case needs its own search, because results of repeated searches add up in list
            // 11.
            zel::BPCSearch search(nullptr, &d.drawing);
            ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
            ASSERT_EQ(search.list(11).size(), 1u);
            const auto& chains = search.list(11)[0]->barChains;
            ASSERT_EQ(chains.size(), 1u) << "order case " << cases << " flips " << flips;
            EXPECT_TRUE(chains[0].closed);
            const auto p = points(chains[0]);
            ASSERT_EQ(p.size(), 4u);
            // The start vertex and the sense of the chain depend on the drawing order, so corners
            // are looked up in any position. With exactly four vertices, finding all four corners
            // also rules out a repeated closing point.
            for (const XY& c : corner)
                EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const XY& q) {
                    return std::fabs(q.x - c.x) < 1e-5 && std::fabs(q.y - c.y) < 1e-5;
                }));
        }
        ++cases;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 24);
}

TEST(ColumnDetailSearch, ChainsKeepArcValuesAndClosedLinesStayApart)
{
    DetailDrawing d;
    d.column(0, 0);
    // An open bent bar of two pieces meeting at (0.3, 0.2): the second piece carries an arc.
    {
        // Built by hand because the arc value has to be set per vertex. It sits on the end point
        // of the piece it bends, here (0.5, 0.3). This piece is stored before the straight one
        // that precedes it along the bar.
        auto shape = zel::makeShape3D();
        zel::SingleLine line;
        line.addPoint({0.3f, 0.0f, 0.2f}, 0.0f);
        line.addPoint({0.5f, 0.0f, 0.3f}, 0.25f);
        shape->outline->addLine(line);
        d.drawing.entityCategory(kBars).push_back(shape);
    }
    d.line(kBars, 0.1, 0.2, 0.3, 0.2);
    // A closed bar circle sharing a point with the bent bar is never joined.
    d.polyline(kBars, {{0.1, 0.2}, {0.15, 0.25}, {0.1, 0.3}}, true);
    zel::BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    const auto& chains = search.list(11).at(0)->barChains;
    ASSERT_EQ(chains.size(), 2u);
    const zel::SingleLine& bent = chains[0].closed ? chains[1] : chains[0];
    const zel::SingleLine& circle = chains[0].closed ? chains[0] : chains[1];
    ASSERT_EQ(bent.vertices.size(), 3u);
    EXPECT_FALSE(bent.closed);
    // The chain must run from 0.1 to 0.5. In the opposite sense the arc would belong to another
    // vertex, and the check on vertex 2 would not hold.
    EXPECT_NEAR(bent.vertices[0].x, 0.1f, 1e-6);
    EXPECT_NEAR(bent.vertices[2].x, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(bent.vertices[2].arcValue, 0.25f);
    EXPECT_EQ(circle.vertices.size(), 3u);
}

TEST(ColumnDetailSearch, ChainEndingAtItsStartIsClosedWithTheLastArcOnTheFirstVertex)
{
    DetailDrawing d;
    d.column(0, 0);
    auto shape = zel::makeShape3D();
    zel::SingleLine line;
    line.addPoint({0.1f, 0.0f, 0.1f}, 0.0f);
    line.addPoint({0.5f, 0.0f, 0.1f}, 0.0f);
    line.addPoint({0.3f, 0.0f, 0.5f}, 0.0f);
    // Repeats the first point and carries the arc of the closing piece. Closing the chain drops
    // this vertex, four points becoming three, so its 0.5 has to move to vertex 0 or the bend
    // would be lost.
    line.addPoint({0.1f, 0.0f, 0.1f}, 0.5f);
    shape->outline->addLine(line);
    d.drawing.entityCategory(kBars).push_back(shape);
    zel::BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    const auto& chains = search.list(11).at(0)->barChains;
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    ASSERT_EQ(chains[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(chains[0].vertices[0].arcValue, 0.5f);
}

TEST(ColumnDetailSearch, HoopsAttachByTheirMiddlePoint)
{
    DetailDrawing d;
    d.column(0, 0);
    d.line(kBars, 0.1, 0.1, 0.5, 0.1);
    d.rect(kHoops, 0.05, 0.05, 0.55, 0.55);     // closed hoop: first and last vertex inside
    d.line(kHoops, 0.1, 0.3, 0.5, 0.3);         // a tie across the section
    d.line(kHoops, -0.2, 0.3, 0.4, 0.3);        // middle (0.1, 0.3) inside: kept
    d.line(kHoops, -0.5, 0.3, 0.3, 0.3);        // straddles the outline, middle (-0.1, 0.3) outside
    d.polyline(kHoops, {{0.3, 0.3}}, false);    // a single point is no line
    zel::BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    // The checks by index rely on hoops keeping their drawing order: the rectangle, the tie, then
    // the line starting at -0.2.
    const auto& hoops = search.list(11).at(0)->hoopLines;
    ASSERT_EQ(hoops.size(), 3u);
    EXPECT_TRUE(hoops[0].closed);
    EXPECT_EQ(hoops[0].vertices.size(), 4u);
    // The start still lies outside the outline, whose left side is at 0: a kept hoop line is
    // attached whole, not clipped.
    EXPECT_NEAR(hoops[2].vertices[0].x, -0.2f, 1e-6);
}

TEST(ColumnDetailSearch, ASecondSearchLeavesEarlierDetailsAlone)
{
    DetailDrawing d;
    d.column(0, 0);
    d.line(kBars, 0.1, 0.1, 0.5, 0.1);
    d.line(kHoops, 0.1, 0.3, 0.5, 0.3);
    zel::BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    // The same rectangle again finds the same column and appends a second detail. If the second
    // pass also attached its lines to the first detail, that one would hold two chains and two
    // hoops.
    ASSERT_TRUE(search.searchColumnDetails({-1, 0, -1}, {2, 0, 2}));
    ASSERT_EQ(search.list(11).size(), 2u);
    for (const auto& r : search.list(11)) {
        EXPECT_EQ(r->barChains.size(), 1u);
        EXPECT_EQ(r->hoopLines.size(), 1u);
    }
}

}  // namespace
