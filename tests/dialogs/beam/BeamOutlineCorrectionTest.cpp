// Correcting a recognised beam group's outline to its plan-notation width: the corrected
// rectangle per base line, neighbours that follow the moved edge, slab outlines cut by the beam
// (checked against Shapely's polygon difference), and the panel's correction in one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BeamPanelsFixture.h"
#include "TestSupport.h"
#include "dialogs/BeamOutlineCorrection.h"

namespace zel::beampaneltest {
namespace {

using V3 = VORN::Vector3;

float minZ(const std::vector<V3>& p)
{
    float m = 1e9f;
    for (const auto& v : p)
        m = std::min(m, v.z);
    return m;
}
float maxZ(const std::vector<V3>& p)
{
    float m = -1e9f;
    for (const auto& v : p)
        m = std::max(m, v.z);
    return m;
}

TEST(BeamOutlineCorrection, TheBaseLineDecidesWhichEdgesMove)
{
    // A 200 mm beam along x, centre line at z = 0.1; the plan notation asks for 300 mm.
    const V3 a(6, 0, 0.1f), b(0, 0, 0.1f);
    const BeamOutlineCorrection keepMinus = correctBeamOutline(a, b, 0.2f, 0.3f, 0);
    ASSERT_EQ(keepMinus.corners.size(), 4u);
    EXPECT_NEAR(minZ(keepMinus.corners), 0.0f, 1e-6);
    EXPECT_NEAR(maxZ(keepMinus.corners), 0.3f, 1e-6);
    ASSERT_EQ(keepMinus.movedEdges.size(), 1u);
    EXPECT_NEAR(keepMinus.movedEdges[0][0].y, 0.2f, 1e-6);
    EXPECT_NEAR(keepMinus.newEdges[0][0].y, 0.3f, 1e-6);
    const BeamOutlineCorrection centre = correctBeamOutline(a, b, 0.2f, 0.3f, 1);
    EXPECT_NEAR(minZ(centre.corners), -0.05f, 1e-6);
    EXPECT_NEAR(maxZ(centre.corners), 0.25f, 1e-6);
    EXPECT_EQ(centre.movedEdges.size(), 2u);
    const BeamOutlineCorrection keepPlus = correctBeamOutline(a, b, 0.2f, 0.3f, 2);
    EXPECT_NEAR(minZ(keepPlus.corners), -0.1f, 1e-6);
    EXPECT_NEAR(maxZ(keepPlus.corners), 0.2f, 1e-6);
    // Along z the plus side is +x, whichever way the centre line was found.
    const BeamOutlineCorrection alongZ = correctBeamOutline(V3(0.1f, 0, 0), V3(0.1f, 0, 6), 0.2f, 0.3f, 0);
    float maxX = -1e9f;
    for (const auto& v : alongZ.corners)
        maxX = std::max(maxX, v.x);
    EXPECT_NEAR(maxX, 0.3f, 1e-6);
    // Nothing to correct.
    EXPECT_TRUE(correctBeamOutline(a, b, 0.3005f, 0.3f, 0).empty());
    EXPECT_TRUE(correctBeamOutline(a, b, 0.2f, 0.05f, 0).empty());
    EXPECT_TRUE(correctBeamOutline(a, b, 0.2f, 0.3f, 3).empty());
}

TEST(BeamOutlineCorrection, ATouchingBeamSlidesItsEndOntoTheNewEdge)
{
    const BeamOutlineCorrection c = correctBeamOutline(V3(6, 0, 0.1f), V3(0, 0, 0.1f), 0.2f, 0.3f, 0);
    // A beam along z whose end sits on the old plus edge (z = 0.2).
    std::vector<V3> neighbour = {{2, 0, 0.2f}, {2.3f, 0, 0.2f}, {2.3f, 0, 4}, {2, 0, 4}};
    ASSERT_TRUE(followMovedEdges(neighbour, c));
    EXPECT_NEAR(neighbour[0].z, 0.3f, 1e-5);
    EXPECT_NEAR(neighbour[1].z, 0.3f, 1e-5);
    EXPECT_NEAR(neighbour[0].x, 2.0f, 1e-5);
    EXPECT_NEAR(neighbour[2].z, 4.0f, 1e-6);
    // One that does not touch stays.
    std::vector<V3> apart = {{2, 0, 1}, {2.3f, 0, 1}, {2.3f, 0, 4}, {2, 0, 4}};
    EXPECT_FALSE(followMovedEdges(apart, c));
}

// Area and vertex count of slab minus rectangle by Shapely.
std::pair<double, int> shapelyDifference(const std::vector<V3>& slab, const std::vector<V3>& rectangle)
{
    auto ring = [](const std::vector<V3>& p) {
        std::ostringstream s;
        s << "[";
        for (const auto& v : p)
            s << "(" << v.x << "," << v.z << "),";
        s << "]";
        return s.str();
    };
    const std::string script = "from shapely.geometry import Polygon\n"
                               "d = Polygon(" + ring(slab) + ").difference(Polygon(" + ring(rectangle) + "))\n"
                               "d = d.simplify(0)\n"
                               "print(d.area, len(d.exterior.coords) - 1 if d.geom_type == 'Polygon' else -1)\n";
    std::string out;
    EXPECT_EQ(::testsupport::runProgram({"/usr/bin/python3", "-c", script}, &out), 0) << out;
    std::istringstream in(out);
    double area = 0;
    int vertices = 0;
    in >> area >> vertices;
    return {area, vertices};
}

double shoelace(const std::vector<V3>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V3& u = p[i];
        const V3& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.z - double(v.x) * u.z;
    }
    return std::fabs(a) / 2;
}

TEST(BeamOutlineCorrection, SlabOutlinesCutByTheBeamAgreeWithShapely)
{
    const std::vector<V3> beam = {{6, 0, 0.3f}, {0, 0, 0.3f}, {0, 0, 0}, {6, 0, 0}};
    // A slab reaching into the widened beam from above.
    const std::vector<V3> slab = {{0, 0, 0.2f}, {6, 0, 0.2f}, {6, 0, 3}, {0, 0, 3}};
    std::vector<V3> rest;
    ASSERT_EQ(cutSlabOutline(slab, beam, rest), SlabCutResult::Cut);
    const auto [area, vertices] = shapelyDifference(slab, beam);
    EXPECT_NEAR(shoelace(rest), area, 1e-5);
    EXPECT_EQ(int(rest.size()), vertices);
    EXPECT_NEAR(minZ(rest), 0.3f, 1e-6);
    // An L-shaped slab around the beam's end.
    const std::vector<V3> corner = {{5, 0, -1}, {8, 0, -1}, {8, 0, 2}, {5, 0, 2}, {5, 0, 1}, {7, 0, 1}, {7, 0, 0.1f}, {5, 0, 0.1f}};
    ASSERT_EQ(cutSlabOutline(corner, beam, rest), SlabCutResult::Cut);
    const auto [cornerArea, cornerVertices] = shapelyDifference(corner, beam);
    EXPECT_NEAR(shoelace(rest), cornerArea, 1e-5);
    EXPECT_EQ(int(rest.size()), cornerVertices);
    // A slab the beam crosses falls in two pieces; one the beam lies inside gets a hole: both
    // are refused rather than keeping only the first piece's outer boundary.
    const std::vector<V3> crossed = {{2, 0, -1}, {3, 0, -1}, {3, 0, 1}, {2, 0, 1}};
    EXPECT_EQ(cutSlabOutline(crossed, beam, rest), SlabCutResult::Split);
    const std::vector<V3> around = {{-1, 0, -1}, {7, 0, -1}, {7, 0, 1}, {-1, 0, 1}};
    EXPECT_EQ(cutSlabOutline(around, beam, rest), SlabCutResult::Split);
    const std::vector<V3> covered = {{1, 0, 0.05f}, {2, 0, 0.05f}, {2, 0, 0.25f}, {1, 0, 0.25f}};
    EXPECT_EQ(cutSlabOutline(covered, beam, rest), SlabCutResult::Covered);
}

class BeamOutlinePanel : public BeamPanelsFixture {};

TEST_F(BeamOutlinePanel, TheCorrectionMovesTheGroupAndItsNeighbourInOneUndoStep)
{
    planNotation("KL1", 0.3f);
    // A recognised group 200 mm wide, centre line z = 0.1, and a beam group along z touching it.
    auto main200 = floor->search->createResult(3);
    for (const V3& p : {V3(0, 0, 0), V3(6, 0, 0), V3(6, 0, 0.2f), V3(0, 0, 0.2f)})
        main200->recognisedOutline.push_back(p);
    main200->beamSettingName = "KL1";
    auto side = floor->search->createResult(3);
    for (const V3& p : {V3(2, 0, 0.2f), V3(2.3f, 0, 0.2f), V3(2.3f, 0, 4), V3(2, 0, 4)})
        side->recognisedOutline.push_back(p);
    main200->addLink(side);
    auto a = floor->makeBeamFromResult(main200);
    ASSERT_NE(a, nullptr);
    select({a});
    click("mCorrecting_BaseLine_0");
    const size_t before = undoSteps();
    ASSERT_TRUE(panel->correctOutlineByPlanNotation());
    EXPECT_EQ(undoSteps(), before + 1);
    const auto corrected = std::vector<V3>(main200->outline().begin(), main200->outline().end());
    EXPECT_NEAR(minZ(corrected), 0.0f, 1e-6);
    EXPECT_NEAR(maxZ(corrected), 0.3f, 1e-6);
    EXPECT_NEAR(side->outline()[0].z, 0.3f, 1e-5);
    undo.undo();
    EXPECT_NEAR(maxZ(std::vector<V3>(main200->outline().begin(), main200->outline().end())), 0.2f, 1e-6);
    EXPECT_NEAR(side->outline()[0].z, 0.2f, 1e-6);
    // Base line 1 moves both edges 50 mm.
    click("mCorrecting_BaseLine_1");
    ASSERT_TRUE(panel->correctOutlineByPlanNotation());
    const auto both = std::vector<V3>(main200->outline().begin(), main200->outline().end());
    EXPECT_NEAR(minZ(both), -0.05f, 1e-6);
    EXPECT_NEAR(maxZ(both), 0.25f, 1e-6);
}

}  // namespace
}  // namespace zel::beampaneltest
