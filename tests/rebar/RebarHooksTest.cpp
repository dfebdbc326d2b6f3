#include <gtest/gtest.h>

#include <cmath>

#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<RebarData> bar(std::vector<Vector3> points, float radius = 0.005f)
{
    auto b = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    b->assignRadius(radius);
    MultiLine m;
    for (const Vector3& p : points) m.addPoint(p);
    b->editShape() = m;
    return b;
}

std::vector<Vector3> positions(const SingleLine& line)
{
    std::vector<Vector3> out;
    for (const auto& v : line.vertices) out.push_back(v.position());
    return out;
}

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

// Worked value: 90-degree hook at the end, radius 0.005, bend factor 5, default leg 10 r.
TEST(RebarHooks, NinetyDegreeHookAtTheEnd)
{
    auto b = bar({{0, 0, 0}, {1, 0, 0}});
    b->endPoints[1].type = 3;
    b->rebuild();
    ASSERT_EQ(b->shape.lines.size(), 1u);
    const auto p = positions(b->shape.lines[0]);
    ASSERT_EQ(p.size(), 4u);
    expectNear(p[0], {0, 0, 0});
    // The bend starts Rc = 0.03 before the end; the leg axis lies r = 0.005 inside the end.
    expectNear(p[1], {0.97f, 0, 0});
    expectNear(p[2], {0.995f, 0.025f, 0});
    expectNear(p[3], {0.995f, 0.075f, 0});
    EXPECT_FLOAT_EQ(b->shape.lines[0].vertices[2].arcValue, -0.025f);
    EXPECT_EQ(b->baseLines.size(), 1u);

    // Plain ends again: exactly the drawn line, no base lines.
    b->endPoints[1].type = 1;
    b->rebuild();
    EXPECT_TRUE(b->baseLines.empty());
    ASSERT_EQ(b->shape.lines.size(), 1u);
    EXPECT_EQ(positions(b->shape.lines[0]), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
}

TEST(RebarHooks, OneLineWithHooksAtBothEndsStaysOneLine)
{
    auto b = bar({{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}});
    b->endPoints[0].type = 3;
    b->endPoints[1].type = 4;
    b->rebuild();
    ASSERT_EQ(b->shape.lines.size(), 1u);
    const auto p = positions(b->shape.lines[0]);
    ASSERT_EQ(p.size(), 7u);  // three start hook points, the middle vertex, three end hook points
    expectNear(p[3], {0.5f, 0, 0});
    expectNear(p[2], {0.03f, 0, 0});
    expectNear(p[0], {0.005f, 0.075f, 0});
    // 135-degree hook: the leg runs back over the bar at 45 degrees.
    const float h = 0.70710677f;
    expectNear(p[6], {1 - (0.03f - 0.025f * h + 0.05f * h), 0.025f + 0.025f * h + 0.05f * h, 0});
}

TEST(RebarHooks, StraightExtensionReplacesTheFirstTwoVertices)
{
    auto b = bar({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    b->endPoints[0].type = 8;
    b->endPoints[0].hookLength = 0.1f;
    b->rebuild();
    const auto p = positions(b->shape.lines[0]);
    ASSERT_EQ(p.size(), 2u);
    expectNear(p[0], {-0.1f, 0, 0});
    expectNear(p[1], {1, 1, 0});
}

TEST(RebarHooks, CrankOnAStraightBar)
{
    auto b = bar({{0, 0, 0}, {1, 0, 0}});
    b->endPoints[0].type = 7;
    b->endPoints[0].hookParamA = 0.02f;
    b->rebuild();
    const auto p = positions(b->shape.lines[0]);
    ASSERT_EQ(p.size(), 3u);
    expectNear(p[0], {0, 0.02f, 0});
    expectNear(p[1], {1, 0.02f, 0});
    expectNear(p[2], {1.12f, 0, 0});
}

TEST(RebarHooks, HookPointsAreCachedPerParameterSet)
{
    const auto a = hookPoints(0.005f, 5, 3, 0, 1, 0.05f, 0);
    const auto b = hookPoints(0.0050001f, 5, 3, 0, 1, 0.05f, 0);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(hookPoints(0.005f, 5, 2, 0, 1, 0.05f, 0).empty());
}

TEST(RebarHooks, PlateFollowsTheEndTypeBit)
{
    auto b = bar({{0, 0, 0}, {1, 0, 0}});
    b->endPoints[1].type = 1 | 0x800;
    b->endPoints[1].plateSetback = 0.02f;
    b->rebuild();
    ASSERT_TRUE(b->endPlate);
    // The plate faces back along the bar; its X axis points from the end towards the bar.
    const Vector3 axis = b->endPlate->orientation * Vector3::UNIT_X;
    expectNear(b->endPlate->position, Vector3(1, 0, 0) + 0.02f * axis);
    EXPECT_NEAR((b->endPlate->position - Vector3(1, 0, 0)).length(), 0.02f, 1e-6f);
    b->endPoints[1].type = 1;
    b->rebuild();
    EXPECT_FALSE(b->endPlate);
}

TEST(RebarHooks, EndBends)
{
    auto b = bar({{0, 0, 0}, {1.2f, 0, 0}});
    b->axisStart = Vector3(0, 0, 0);
    b->axisEnd = Vector3(1.2f, 0, 0);
    // Longer than a twelfth of the span: refused.
    EXPECT_FALSE(b->bendEnd(Vector3(0, 0.2f, 0), false, true));
    // Along the axis: refused.
    EXPECT_FALSE(b->bendEnd(Vector3(0.05f, 0, 0), false, true));
    EXPECT_TRUE(b->bendEnd(Vector3(0, 0.05f, 0), false, true));
    EXPECT_EQ(b->endBend, Vector3(0, 0.05f, 0));
    EXPECT_EQ(b->shape.lines[0].vertices.size(), 4u);
    b->undoEndBend(false);
    EXPECT_EQ(b->endBend, Vector3::ZERO);
}

// GB 50010 section 8.3.1: basic anchorage l_ab = alpha fy / ft d (alpha 0.16 plain, 0.14 ribbed
// bars), times 1.1 for ribbed bars above 25 mm (8.3.2), times the seismic factor 1.15 (classes 1
// and 2), 1.05 (class 3) or 1.0; each step rounded to whole diameters.
TEST(RebarHooks, AnchorageFactorsFollowTheDesignCode)
{
    const double fy[4] = {270, 300, 360, 435};
    const double alpha[4] = {0.16, 0.14, 0.14, 0.14};
    const double ft[9] = {1.10, 1.27, 1.43, 1.57, 1.71, 1.80, 1.89, 1.96, 2.04};
    const double zeta[3] = {1.15, 1.05, 1.0};
    const int32_t seismicOfRow[3] = {0, 2, 3};
    auto round = [](double x) { return int32_t(std::floor(x + 0.5)); };
    for (int steel = 0; steel < 4; ++steel)
        for (int row = 0; row < 3; ++row)
            for (int concrete = 0; concrete < 9; ++concrete)
                for (float diameter : {0.02f, 0.028f}) {
                    // The table keeps lower values for HRB400/HRB500 with C20, a combination the
                    // code does not allow; those cells are checked against the table itself below.
                    if (steel >= 2 && concrete == 0) continue;
                    int32_t la = round(alpha[steel] * fy[steel] / ft[concrete]);
                    if (diameter > 0.025f && steel >= 2) la = round(la * 1.1);
                    const int32_t expected = round(la * zeta[row]);
                    EXPECT_EQ(RebarData::anchorageLengthFactor(concrete, steel, seismicOfRow[row], diameter), expected)
                        << steel << " " << row << " " << concrete << " " << diameter;
                }
    EXPECT_EQ(RebarData::anchorageLengthFactor(2, 2, 0, 0.028f), 45);
    EXPECT_EQ(RebarData::anchorageLengthFactor(0, 2, 0, 0.028f), 43);
    EXPECT_EQ(RebarData::anchorageLengthFactor(0, 3, 3, 0.02f), 36);
    // 25 mm is still the small column.
    EXPECT_EQ(RebarData::anchorageLengthFactor(2, 2, 0, 0.025f), 40);
}

// Length of the hooked bar of the worked value: 0.97 straight, a quarter circle of radius 0.025
// and the 0.05 leg.
TEST(RebarHooks, HookedLengthCountsTheBendAsAnArc)
{
    auto b = bar({{0, 0, 0}, {1, 0, 0}});
    b->endPoints[1].type = 3;
    b->rebuild();
    const double expected = 0.97 + 3.14159265 / 2 * 0.025 + 0.05;
    EXPECT_NEAR(b->computeLength(), expected, 2e-4);
}
