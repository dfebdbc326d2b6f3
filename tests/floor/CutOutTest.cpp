// Cut-outs of a reference category in a floor's slab panels; outlines are checked with Shapely.
#include <gtest/gtest.h>

#include <set>

#include "ReferenceFixtures.h"
#include "floor/PanelCutContext.h"

using namespace reftest;
using zel::PanelCutContext;

namespace {

// Runs the cutter with a fixed tolerance of 0.005 and keeps the panels it reports. The set belongs
// to this struct and not to the PanelCutContext, which lives only for one call, so a test can read
// it afterwards. It holds plain pointers and owns nothing; the tests keep the panels alive through
// their own shared pointers.
struct CutRun {
    std::set<subPlate*> changed;
    float tolerance = 0.005f;
    void run(FloorLayer& floor, const std::vector<std::shared_ptr<BaseObject>>& items, int kind, int lineType,
             bool edge, bool inside)
    {
        PanelCutContext cut{floor, changed, tolerance, edge, inside};
        cut.cutCategory(items, kind, lineType);
    }
};

// The cutter files what it found under the category's kind, hidden or not, so a test can tell an
// opening that was found and hidden from one that was not found.
std::vector<std::shared_ptr<SearchResult>>& resultsOf(FloorLayer& floor, int kind)
{
    return floor.search->results[kind];
}

}  // namespace

// One panel 3 x 1.2 over its region; an opening 0.4 x 0.4 well inside it.
TEST(CutOutTest, InsideOpeningsByKindAndSwitch)
{
    // The edge switch is off in all five cases, so only the kind and the inside switch decide the
    // outcome.
    struct Case {
        int kind, lineType;
        bool inside;
        bool added;
    } cases[] = {
        {5, 1, true, true},    // hole cutting bars, inner holes wanted
        {5, 1, false, false},  // inner holes not wanted: hidden
        {6, 2, false, false},
        {7, 3, false, true},   // cable boxes are added regardless
        {13, 4, false, true},  // water stops too
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: kind 5 shows as 51 with inner holes
        // and as 50 without.
        SCOPED_TRACE(c.kind * 10 + c.inside);
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        CutRun run;
        run.run(*floor, {item(rect(1, 0.4f, 1.4f, 0.8f))}, c.kind, c.lineType, false, c.inside);
        const int listKind = c.kind == 6 ? 6 : c.kind;
        ASSERT_EQ(resultsOf(*floor, listKind).size(), 1u);
        const auto& result = resultsOf(*floor, listKind).front();
        EXPECT_EQ(result->hidden, !c.added);
        // The panel counts as changed even when the opening ends up hidden and its outline gains
        // no line.
        EXPECT_EQ(run.changed.count(panel.get()), 1u);
        const auto& lines = panel->outlineShape().lines;
        ASSERT_EQ(lines.size(), c.added ? 2u : 1u);
        if (!c.added) continue;
        EXPECT_EQ(lines[1].kind, c.lineType);
        EXPECT_TRUE(lines[1].closed);
        // Cable boxes and water stops take the size of their settings record ("Missed": an
        // 86 mm box, a 50 mm stop) about the drawn symbol's centre.
        const char* expected = c.kind == 7    ? "box(1.157, 0.557, 1.243, 0.643)"
                               : c.kind == 13 ? "box(1.175, 0.575, 1.225, 0.625)"
                                              : "box(1, 0.4, 1.4, 0.8)";
        // The drawn square is centred on (1.2, 0.6). Half of 0.086 either side gives 1.157 to
        // 1.243 in x for the box, and half of 0.05 gives 1.175 to 1.225 for the stop.
        expectShapelyEqual(lines[1], expected);
        // Only line type 3 carries its centre; the other types must leave the field at zero.
        if (c.lineType == 3) {
            EXPECT_NEAR(lines[1].centre.x, 1.2f, 1e-5f);
            EXPECT_NEAR(lines[1].centre.z, 0.6f, 1e-5f);
        } else {
            EXPECT_EQ(lines[1].centre, VORN::Vector3::ZERO);
        }
        // The panel edge itself is untouched.
        expectShapelyEqual(lines[0], "box(0, 0, 3, 1.2)");
    }
}

TEST(CutOutTest, OpeningAsWideAsTheShrunkPanelIsHidden)
{
    // Edge clearance 0.01: the shrunk box runs from x 0.01 to 2.99.
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    CutRun run;
    // Both switches are on, so neither of them can be the reason for hiding. The opening is 2.98
    // wide, exactly the width of the shrunk box.
    run.run(*floor, {item(rect(0.01f, 0.4f, 2.99f, 0.6f))}, 5, 1, true, true);
    ASSERT_EQ(resultsOf(*floor, 5).size(), 1u);
    EXPECT_TRUE(resultsOf(*floor, 5).front()->hidden);
    EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
    expectShapelyEqual(panel->outlineShape().lines[0], "box(0, 0, 3, 1.2)");
}

TEST(CutOutTest, EdgeHoleBecomesANotchWithEdgeAttributesByKind)
{
    // Kinds 5 and 6 cut the same notch and differ only in the flags and the offset written to its
    // edges.
    struct Case {
        int kind, lineType, flags;
        float offset;
    } cases[] = {{5, 1, 256, -0.015f}, {6, 2, 1024, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        CutRun run;
        // The opening runs from x 2.8 to 3.1 and so crosses the panel's edge at x 3. The inside
        // switch is off, which must not stop an edge hole from being cut.
        run.run(*floor, {item(rect(2.8f, 0.4f, 3.1f, 0.8f))}, c.kind, c.lineType, true, false);
        const SingleLine& outline = panel->outlineShape().lines.at(0);
        expectShapelyEqual(outline, "box(0, 0, 3, 1.2).difference(box(2.8, 0.4, 3.1, 0.8))");
        EXPECT_EQ(run.changed.count(panel.get()), 1u);
        EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
        // Edge attributes live in the vertex that ends the edge.
        const size_t n = outline.vertices.size();
        int notchEdges = 0, keptEdges = 0;
        // The notched outline has eight vertices, hence eight edges. Each edge is classed by its
        // midpoint: (2.9, 0.4), (2.8, 0.6) and (2.9, 0.8) lie on the notch, while the two
        // remaining pieces of the right side have theirs at (3, 0.2) and (3, 1.0).
        for (size_t i = 0; i < n; ++i) {
            // Adding n before the modulo makes vertex 0 pair with the last vertex, so the closing
            // edge is checked too.
            const auto& a = outline.vertices[(i + n - 1) % n];
            const auto& b = outline.vertices[i];
            const float mx = (a.x + b.x) / 2, mz = (a.z + b.z) / 2;
            const bool onHole = std::abs(mx - 2.8f) < 1e-4f || std::abs(mz - 0.4f) < 1e-4f || std::abs(mz - 0.8f) < 1e-4f;
            if (onHole && mx > 2.79f) {
                ++notchEdges;
                EXPECT_EQ(b.edgeFlags, c.flags) << i;
                EXPECT_NEAR(b.edgeValue, c.offset, 1e-6f) << i;
            } else {
                ++keptEdges;
                // The panel's own edges must come through the cut with flag 1 and value 0.5,
                // including the right side that was split in two.
                EXPECT_EQ(b.edgeFlags, 1) << i;
                EXPECT_NEAR(b.edgeValue, 0.5f, 1e-6f) << i;
            }
        }
        EXPECT_EQ(notchEdges, 3);
        EXPECT_EQ(keptEdges, 5);
    }
}

TEST(CutOutTest, EdgeHoleIsHiddenWhenEdgeHolesAreOff)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    CutRun run;
    // The inside switch is on here, so this also shows that an opening over the edge is not
    // treated as an inner hole.
    run.run(*floor, {item(rect(2.8f, 0.4f, 3.1f, 0.8f))}, 5, 1, false, true);
    ASSERT_EQ(resultsOf(*floor, 5).size(), 1u);
    EXPECT_TRUE(resultsOf(*floor, 5).front()->hidden);
    expectShapelyEqual(panel->outlineShape().lines[0], "box(0, 0, 3, 1.2)");
    // As with hidden inner holes, the panel is reported although its outline stays whole.
    EXPECT_EQ(run.changed.count(panel.get()), 1u);
}

TEST(CutOutTest, HoleOverTheJointNotchesBothPanels)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 2.4f));
    auto a = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    // This panel sits 1.2 further along z, while its outline stays in its own frame.
    auto b = addPanel(*region.plate, rect(0, 0, 3, 1.2f), 0, 1.2f);
    CutRun run;
    run.run(*floor, {item(rect(1, 1.0f, 1.4f, 1.4f))}, 5, 1, true, true);
    expectShapelyEqual(a->outlineShape().lines[0], "box(0, 0, 3, 1.2).difference(box(1, 1.0, 1.4, 1.4))");
    // In the second panel's frame the opening's z range of 1.0 to 1.4 becomes -0.2 to 0.2, so the
    // part from 0 to 0.2 is cut away.
    expectShapelyEqual(b->outlineShape().lines[0], "box(0, 0, 3, 1.2).difference(box(1, -0.2, 1.4, 0.2))");
    EXPECT_EQ(run.changed.size(), 2u);
}

TEST(CutOutTest, ResultWithAllCornersOutsideLeavesThePanelAlone)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 3));
    auto small = addPanel(*region.plate, rect(1, 1, 1.5f, 1.5f));
    CutRun run;
    // The opening from 0.5 to 2 covers the whole panel, which spans 1 to 1.5, so none of its
    // corners falls on the panel. The result stays visible, yet the panel is neither cut nor
    // reported.
    run.run(*floor, {item(rect(0.5f, 0.5f, 2, 2))}, 5, 1, true, true);
    ASSERT_EQ(resultsOf(*floor, 5).size(), 1u);
    EXPECT_FALSE(resultsOf(*floor, 5).front()->hidden);
    EXPECT_TRUE(run.changed.empty());
    EXPECT_EQ(small->outlineShape().lines.size(), 1u);
    expectShapelyEqual(small->outlineShape().lines[0], "box(1, 1, 1.5, 1.5)");
}

TEST(CutOutTest, RegionsWithoutResultAndPanelsWithoutOutlineAreSkipped)
{
    auto floor = makeFloor();
    // This plate is made directly and gets no region result, although the first item lies well
    // inside its panel.
    auto plate = zel::makeObject<Plate>();
    floor->addChild(plate);
    auto panel = addPanel(*plate, rect(0, 0, 3, 1.2f));
    Region region = addRegion(*floor, rect(10, 0, 13, 1.2f));
    // The second region does have a result, but its only panel has no outline to cut.
    auto empty = zel::makeObject<subPlate>();
    region.plate->addChild(empty);
    CutRun run;
    run.run(*floor, {item(rect(1, 0.4f, 1.4f, 0.8f)), item(rect(11, 0.4f, 11.4f, 0.8f))}, 5, 1, true, true);
    EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
    EXPECT_TRUE(empty->outlineShape().lines.empty());
    EXPECT_TRUE(run.changed.empty());
}
