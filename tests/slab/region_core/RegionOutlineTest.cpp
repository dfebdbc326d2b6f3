// A slab region's own outline from its reference, its height in the floor, the area its panels
// leave uncovered (against Shapely) and whether a ring property is in use.
#include <gtest/gtest.h>

#include <cmath>

#include "../../geometry/ShapelyOracle.h"
#include "RegionFixture.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"

namespace zel {
namespace {

using test::rectangle;
using test::RegionFixture;
using VORN::Vector3;

TEST(RegionOutline, RebuiltFromTheReferenceWhileThereAreNoPanels)
{
    RegionFixture f;
    f.setReference(rectangle(1, 2, 7, 5));
    auto opening = std::make_shared<SearchResult>(5);
    for (const Vector3& p : rectangle(2, 3, 3, 4))
        opening->recognisedOutline.push_back(p);
    f.reference->addHole(opening);
    // The origin's x and z lie on the reference's first corner, so region coordinates are world
    // coordinates less (1, 2), while the height 3 is lowered by the slab's thicknesses.
    f.plate->splitData->origin = Vector3(1, 3, 2);
    f.plate->splitData->source.reset();  // taken over from the region
    f.plate->updateRenderData();
    EXPECT_EQ(f.plate->splitData->source.lock(), f.reference);

    // The region sits at the origin lowered by the default thicknesses 0.06 + 0.07.
    const Vector3 at = f.plate->getPosition();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    EXPECT_NEAR(at.y, 3.0f - 0.13f, 1e-6);
    EXPECT_NEAR(f.plate->getThickness(), 2.87f, 1e-6);
    EXPECT_EQ(f.plate->splitIntoPanels, 0);
    const MultiLine& outline = f.plate->getOutline();
    ASSERT_EQ(outline.lines.size(), 2u);
    ASSERT_EQ(outline.lines[0].vertices.size(), 4u);
    EXPECT_TRUE(outline.lines[0].closed);
    // World corner (7, 5) less the origin (1, 2) gives (6, 3), and the height is flattened to 0
    // because the region's position carries it.
    EXPECT_FLOAT_EQ(outline.lines[0].vertices[2].x, 6.0f);
    EXPECT_FLOAT_EQ(outline.lines[0].vertices[2].z, 3.0f);
    EXPECT_FLOAT_EQ(outline.lines[0].vertices[2].y, 0.0f);
    // The opening follows the outer loop as a second line in the same frame: its first corner (2,
    // 3) becomes (1, 1).
    EXPECT_FLOAT_EQ(outline.lines[1].vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(outline.lines[1].vertices[0].z, 1.0f);
    // Nothing more while the render data are clean.
    f.plate->updateRenderData();
    EXPECT_EQ(f.plate->getOutline().lines.size(), 2u);
}

TEST(RegionOutline, TurnedSplitFrame)
{
    RegionFixture f;
    const std::vector<Vector3> world = rectangle(3, 1, 5, 2);
    f.setReference(world);
    const VORN::Quaternion turn(VORN::Degree(90), Vector3::UNIT_Y);
    f.plate->splitData->toWorld = turn;
    f.plate->splitData->toLocal = turn.Inverse();
    // The origin height 0.13 cancels the default thicknesses, which puts the region at height 0.
    // Its x and z again lie on the reference's first corner.
    f.plate->splitData->origin = Vector3(3, 0.13f, 1);
    f.plate->updateRenderData();
    EXPECT_NEAR(f.plate->getPosition().y, 0.0f, 1e-6);
    const VORN::Quaternion placed = f.plate->getOrientation();
    // A quaternion and its negative describe the same turn, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(placed.Dot(turn)), 1.0f, 1e-6);
    const MultiLine& outline = f.plate->getOutline();
    ASSERT_EQ(outline.lines.size(), 1u);
    ASSERT_EQ(outline.lines[0].vertices.size(), world.size());
    // Placed by the region's frame, the outline lies on the reference again.
    for (size_t i = 0; i < world.size(); ++i) {
        const auto& v = outline.lines[0].vertices[i];
        const Vector3 back = turn * Vector3(v.x, v.y, v.z) + f.plate->getPosition();
        EXPECT_NEAR(back.x, world[i].x, 1e-5);
        EXPECT_NEAR(back.z, world[i].z, 1e-5);
        EXPECT_EQ(v.y, 0.0f);
    }
}

TEST(RegionOutline, PanelsKeepTheOutlineEmptyUntilTheyAreGone)
{
    RegionFixture f;
    f.setReference(rectangle(0, 0, 6, 3));
    subPlate& panel = f.addPanel(0, 0, 6, 3);
    f.plate->updateRenderData();
    EXPECT_TRUE(f.plate->getOutline().lines.empty());

    panel.setRemoved(true, true, false);
    f.plate->setDetailFlag(0);
    // An update does nothing while the render data are clean, so the region is marked dirty
    // explicitly before the outline is rebuilt without the panel.
    f.plate->markRenderDataDirty();
    f.plate->updateRenderData();
    ASSERT_EQ(f.plate->getOutline().lines.size(), 1u);
    EXPECT_EQ(f.plate->getOutline().lines[0].vertices.size(), 4u);
}

// One case of the height rule. The expected value is the region's final height: the split origin
// is lowered by 0.13, but a beam's height is taken as it is.
struct HeightCase {
    const char* name;
    bool bentBar16;
    std::vector<float> beamHeights;
    float expected;
};

TEST(RegionOutline, HeightRule)
{
    const std::vector<HeightCase> cases = {
        {"split origin without bentBar16", false, {2.9f, 3.0f}, 3.2f - 0.13f},
        {"highest linked beam", true, {2.9f, 3.0f}, 3.0f},
        {"no beams: split origin", true, {}, 3.2f - 0.13f},
    };
    // Origin height 3.2 gives 3.07, above both beams. The beam case expecting 3.0 thus shows that
    // the highest beam replaces the origin's height rather than being compared with it, and the
    // first case shows that beams are ignored while bentBar16 is off.
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionFixture f;
        plateSetting s;
        s.bentBar16 = c.bentBar16;
        f.plate->setOwnSetting(s);
        f.plate->splitData->origin = Vector3(0, 3.2f, 0);
        // Results and beams are linked weakly: the test holds them.
        std::vector<std::shared_ptr<BaseObject>> beams;
        std::vector<std::shared_ptr<SearchResult>> results;
        for (float h : c.beamHeights) {
            auto result = std::make_shared<SearchResult>(3);
            auto beam = makeObjectByType(0x200);
            ASSERT_TRUE(beam);
            beam->setPosition(Vector3(0, h, 0), false, false);
            // The height is found through two links, from the reference to a result and from there
            // to the beam, so both have to be made.
            result->addLinkedObject(beam);
            f.reference->addLink(result);
            beams.push_back(beam);
            results.push_back(result);
        }
        EXPECT_NEAR(f.plate->updateElevation().y, c.expected, 1e-6);
        EXPECT_NEAR(f.plate->getPosition().y, c.expected, 1e-6);
    }
}

TEST(RegionOutline, UncoveredAreaMatchesShapely)
{
    RegionFixture f;
    const std::vector<Vector3> outline = {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 3), Vector3(3, 0, 3),
                                          Vector3(3, 0, 5), Vector3(0, 0, 5)};
    // The L covers 6 x 3 + 3 x 2 = 24. The panels take 8.7, 8.7 and 4.75, which leaves 1.85.
    f.setReference(outline);
    f.addPanel(0, 0, 2.9f, 3);
    f.addPanel(3.1f, 0, 6, 3);
    f.addPanel(0, 3.1f, 2.5f, 5);
    std::string input;
    for (const Vector3& p : outline) {
        test::putNumber(input, p.x);
        test::putNumber(input, p.z);
    }
    input += "\n";
    // These rows repeat the rectangles passed to addPanel and must change with them. A row holds
    // x0, z0, x1, z1, the order box takes.
    for (const auto& r : std::vector<std::array<float, 4>>{{0, 0, 2.9f, 3}, {3.1f, 0, 6, 3}, {0, 3.1f, 2.5f, 5}}) {
        for (float v : r)
            test::putNumber(input, v);
        input += "\n";
    }
    // Subtracting the sum of the box areas is right only because the panels lie inside the outline
    // and do not overlap.
    const auto out = test::runShapely(
        "from shapely.geometry import box\n"
        "region = Polygon(list(zip(rows[0][0::2], rows[0][1::2])))\n"
        "print(region.area - sum(box(*r).area for r in rows[1:]))\n",
        input);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_NEAR(f.plate->uncoveredArea(), out[0][0], 1e-4);

    // The worked example: 6 x 3 with two 2.9 x 3 panels leaves 0.6.
    RegionFixture g;
    g.setReference(rectangle(0, 0, 6, 3));
    g.addPanel(0, 0, 2.9f, 3);
    g.addPanel(3.1f, 0, 6, 3);
    EXPECT_NEAR(g.plate->uncoveredArea(), 0.6f, 1e-5);
    // The shared reference keeps its display offset.
    EXPECT_FLOAT_EQ(g.reference->displayOffset, 0.0f);
    // With splitIntoPanels at 0 the result is exactly 0, although the panels and the gap of 0.2 x
    // 3 between them are still there.
    g.plate->splitIntoPanels = 0;
    EXPECT_EQ(g.plate->uncoveredArea(), 0.0f);
}

TEST(RegionOutline, RingPropertyInUse)
{
    RegionFixture f;
    plateSetting s;
    s.handRingTypeName = "HR-A";
    f.plate->setOwnSetting(s);
    subPlate& panel = f.addPanel(0, 0, 2, 2);
    // The name in the region's setting counts before the test lays any ring. The shorter HR- must
    // not match, so names are compared whole.
    EXPECT_TRUE(f.plate->usesRingProperty("HR-A"));
    EXPECT_FALSE(f.plate->usesRingProperty("HR-B"));
    EXPECT_FALSE(f.plate->usesRingProperty("HR-"));

    panel.ensureBarGroup(panel.liftPointBars);
    ASSERT_NE(panel.liftPointBars, nullptr);
    auto ring = std::dynamic_pointer_cast<RebarData_Ring>(panel.liftPointBars->addRebar(RebarKind::Ring));
    ASSERT_TRUE(ring);
    ring->setRingName("HR-B");
    EXPECT_TRUE(f.plate->usesRingProperty("HR-B"));
    // Only the first ring of a group counts.
    auto second = std::dynamic_pointer_cast<RebarData_Ring>(panel.liftPointBars->addRebar(RebarKind::Ring));
    ASSERT_TRUE(second);
    second->setRingName("HR-C");
    EXPECT_FALSE(f.plate->usesRingProperty("HR-C"));
}

}  // namespace
}  // namespace zel
