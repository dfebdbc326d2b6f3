/*
 * Exercises the shared lifting rules with small tables of inputs and worked results. The cone
 * cases build one anchor group each, hand it to the capacity function and then read both the
 * returned force and the fields written back into the group. Lookup, angle, grade and text rules
 * are checked at their limits and on NaN, and the span moments against plain statics. The last
 * case needs a live ObjectManager before the settings are read, because the settings take their
 * values from it.
 */
#include "lifting/LiftCheckRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/ObjectManager.h"

namespace zel {
namespace {

TEST(LiftCheckRules, ConeCapacityCases)
{
    struct Case {
        const char* what;
        AnchorGroupCone in;
        float fcuAfter;
        int g;
        float A_c;
        float N_Rkc_kN;
    };
    // Builds a group with equal edges in pairs. s_cr must be given as input, here 3 * hef, because
    // the capacity function reads it and does not derive it.
    auto cone = [](float c12, float c34, float s1, float s2, float hef, float fcu) {
        AnchorGroupCone k;
        k.c1 = k.c2 = c12;
        k.c3 = k.c4 = c34;
        k.s1 = s1;
        k.s2 = s2;
        k.hef = hef;
        k.fcu = fcu;
        k.s2Fallback = 500;
        k.s_cr = 3 * hef;
        return k;
    };
    AnchorGroupCone group = cone(150, 100, 200, 300, 120, 30);
    group.c3 = group.c4 = 100;
    // With hef 120, s_cr is 360 and an edge counts up to 180. In the first case s1 = 200 is below
    // 360 and s2 = 1740 is not, so two anchors share a cone: (200 + 150 + 150) * (180 + 180) =
    // 180000. A single anchor with hef 130 gets (100 + 195) squared = 87025.
    const Case cases[] = {
        {"one row along direction 1", cone(150, 630, 200, 1740, 120, 30), 30, 2, 180000, 93.10f},
        {"C50 reduced in place", cone(150, 630, 200, 1740, 120, 50), 47.5f, 2, 180000, 117.15f},
        {"whole group", group, 30, 4, 250000, -1},
        {"single anchors", cone(100, 100, 1000, 1000, 130, 30), 30, 1, 87025, -1},
        {"both spacings at s_cr: row along direction 2", cone(100, 100, 390, 390, 130, 30), 30, 2,
         (100 + 100) * (390 + 100 + 100), -1},
        {"s1 at s_cr, s2 above: row along direction 1", cone(100, 100, 390, 800, 130, 30), 30, 2,
         (390 + 100 + 100) * (100 + 100), -1},
        {"negative s2 takes the fallback 500", cone(150, 630, 200, -1, 120, 30), 30, 2, 180000, 93.10f},
        {"f_cu 45 reduced", cone(150, 630, 200, 1740, 120, 45), 42.75f, 2, 180000, -1},
        {"f_cu 60 reduced", cone(150, 630, 200, 1740, 120, 60), 57.0f, 2, 180000, -1},
        {"f_cu 44 kept", cone(150, 630, 200, 1740, 120, 44), 44.0f, 2, 180000, -1},
        {"f_cu 61 kept", cone(150, 630, 200, 1740, 120, 61), 61.0f, 2, 180000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call writes its results into the group and may lower fcu (50 * 0.95 = 47.5), so it
        // works on a copy of the constant case.
        AnchorGroupCone k = c.in;
        const float n = anchorGroupConeCapacity(k);
        EXPECT_EQ(n, k.N_Rkc);
        EXPECT_FLOAT_EQ(k.fcu, c.fcuAfter);
        EXPECT_EQ(k.g, c.g);
        EXPECT_FLOAT_EQ(k.A_c, c.A_c);
        EXPECT_FLOAT_EQ(k.A_c0, k.s_cr * k.s_cr);
        EXPECT_FLOAT_EQ(k.c_cr, 1.5f * k.hef);
        EXPECT_EQ(k.psi_ec, 1.0f);
        EXPECT_EQ(k.psi_ucr, 1.0f);
        // A negative expectation marks a case whose force is not compared; its area and anchor
        // count still are.
        if (c.N_Rkc_kN > 0) {
            EXPECT_NEAR(n / 1000.0f, c.N_Rkc_kN, 0.005f);
        }
    }

    AnchorGroupCone first = cone(150, 630, 200, 1740, 120, 30);
    anchorGroupConeCapacity(first);
    EXPECT_NEAR(first.N0_Rkc / 1000.0f, 70.56f, 0.005f);
    // Edge factor 0.7 + 0.3 * 150 / 180 = 0.95.
    EXPECT_FLOAT_EQ(first.psi_s, 0.95f);
    EXPECT_EQ(first.psi_re, 1.0f);
    EXPECT_FLOAT_EQ(first.s2, 1740.0f);

    // Edges beyond s_cr/2 are cut in A_c, psi_s still sees them uncut and stops at 1.
    AnchorGroupCone far = cone(400, 400, 200, 200, 120, 30);
    anchorGroupConeCapacity(far);
    EXPECT_FLOAT_EQ(far.A_c, (200 + 180 + 180) * (200 + 180 + 180));
    EXPECT_EQ(far.psi_s, 1.0f);

    AnchorGroupCone shallow = cone(150, 630, 200, 1740, 60, 30);
    anchorGroupConeCapacity(shallow);
    // Depth factor 0.5 + 60 / 200 = 0.8; at hef 120 the same sum is 1.1 and is held at 1.
    EXPECT_FLOAT_EQ(shallow.psi_re, 0.8f);
}

TEST(LiftCheckRules, DegenerateConeGivesZeroAndFiniteOutputs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, negative and NaN depths must end in 0, not in a division result that spreads NaN into
    // the report.
    for (float hef : {0.0f, -10.0f, nan}) {
        AnchorGroupCone k;
        k.c1 = k.c2 = k.c3 = k.c4 = 100;
        k.s1 = k.s2 = 200;
        k.hef = hef;
        k.fcu = 30;
        k.s_cr = 3 * hef;
        EXPECT_EQ(anchorGroupConeCapacity(k), 0.0f);
        for (float v : {k.psi_re, k.psi_ec, k.psi_ucr, k.psi_s, k.A_c, k.N0_Rkc, k.N_Rkc})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(k.g, 0);
    }
}

TEST(LiftCheckRules, PinRowsAndAngles)
{
    // Diameters beyond the table stop at its ends (200 gives row 8, -5 gives row 0), and NaN gives
    // row 0, so the result can index the table directly.
    const std::pair<float, int> rows[] = {{16, 1}, {0, 0}, {200, 8}, {18, 2}, {14, 1}, {10, 0},
                                          {9, 0},  {19, 2}, {50, 8}, {-5, 0}, {std::nanf(""), 0}};
    for (auto [d, row] : rows)
        EXPECT_EQ(nearestLiftPinRow(d), row) << d;

    // The input is measured from the horizontal and the result from the vertical, folded into 0 to
    // 90: 200 lies 20 past the horizontal, which leaves 70.
    const std::pair<float, float> angles[] = {{90, 0},  {60, 30},   {30, 60},  {120, 30}, {180, 0},
                                              {200, 70}, {-30, 60}, {450, 0},  {270, 0},  {300, 30},
                                              {0, 90},   {std::nanf(""), 0}};
    for (auto [a, reduced] : angles)
        EXPECT_FLOAT_EQ(reduceLiftAngle(a), reduced) << a;
}

TEST(LiftCheckRules, GradesTemplatesAndFormats)
{
    EXPECT_EQ(liftTensileStrength("C30"), 2.01f);
    EXPECT_EQ(liftTensileStrength("C80"), 3.11f);
    EXPECT_EQ(liftCubeStrength("C65"), 65.0f);
    EXPECT_FALSE(liftTensileStrength(""));
    EXPECT_FALSE(liftCubeStrength("c30"));

    const LiftConcrete c30 = liftConcreteOfGrade(2);
    EXPECT_EQ(c30.text, "C30");
    EXPECT_EQ(c30.ftk, 2.01f);
    EXPECT_FALSE(c30.unset);
    // An index outside the grades yields usable C20 strengths together with the unset flag, not an
    // error.
    for (int index : {-1, 9, 1000}) {
        const LiftConcrete unset = liftConcreteOfGrade(index);
        EXPECT_EQ(unset.text, "未设置");
        EXPECT_EQ(unset.ftk, 1.54f);
        EXPECT_EQ(unset.fcu, 20.0f);
        EXPECT_TRUE(unset.unset);
    }

    EXPECT_EQ(liftTemplateFileName(0), "4PlateLiftPoint.docx");
    EXPECT_EQ(liftTemplateFileName(3), "6PlateLiftRing.docx");
    EXPECT_EQ(liftTemplateFileName(7), "SubStairLift.docx");
    EXPECT_EQ(liftTemplateFileName(8), "");
    EXPECT_TRUE(liftCodeIsFailedVerdict(kLiftConcreteTension));
    EXPECT_TRUE(liftCodeIsFailedVerdict(kLiftStairFrontPullOut));
    EXPECT_FALSE(liftCodeIsFailedVerdict(kLiftStairOutlineTooShort));
    EXPECT_FALSE(liftCodeIsFailedVerdict(kLiftNothingSelected));

    // 2.01f lies slightly below 2.01, so the product is just under 1.5075 and prints as 1.507.
    EXPECT_EQ(liftFixed(0.75 * double(2.01f), 3), "1.507");
    EXPECT_EQ(liftFixedSpaced(13.0, 3), " 13.000");
    EXPECT_EQ(liftFixedSpaced(-13.0, 3), "-13.000");
    EXPECT_EQ(liftFixed(600.0f, 1), "600.0");
    EXPECT_EQ(liftFixed(-0.0001, 3), "-0.000");
    EXPECT_EQ(liftStreamReal(25.0f), "25");
    EXPECT_EQ(liftStreamReal(1.5f), "1.5");
    EXPECT_EQ(liftStreamReal(1e-05f), "1e-05");
    EXPECT_EQ(liftTruncate(20000.9f), 20000);
    EXPECT_EQ(liftTruncate(-2.9f), -2);
    // Values that do not fit a 32-bit integer become 0, since converting them directly is
    // undefined in C++.
    EXPECT_EQ(liftTruncate(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(liftTruncate(3e9f), 0);
    EXPECT_EQ(liftRound(2.5f), 3);
    EXPECT_EQ(liftRound(-2.5f), -3);
    EXPECT_EQ(liftRound(std::nanf("")), 0);
}

// Support and mid-span moments against the statics of the hanging member (reactions from
// equilibrium, the middle support by the three-moment equation), q = 3 kN/m.
TEST(LiftCheckRules, SpanMomentsAgainstStatics)
{
    struct Case {
        float l1, l2, l3;
        bool three;
        float mid, seat;
    };
    // First row: 3 * 1.82^2 / 8 - 3 * 0.6^2 / 2 = 1.24215 - 0.54 = 0.70215 at mid-span, and -0.54
    // at the support. With three supports the seat value is a positive magnitude: 1.24215 - 3 *
    // 0.6^2 / 4 = 0.97215.
    const Case cases[] = {
        {0.6f, 1.82f, 0.6f, false, 0.70215f, -0.54f},
        {0.3f, 2.12f, 0.6f, false, 1.3479f, -0.54f},
        {0.9f, 1.5f, 0.3f, false, 0.16875f, -1.215f},
        {0.3f, 1.8f, 0.9f, false, 0.54f, -1.215f},
        {0.6f, 1.82f, 0.6f, true, NAN, 0.97215f},
        {0.3f, 2.12f, 0.6f, true, NAN, 1.51665f},
        {0.9f, 1.5f, 0.3f, true, NAN, 1.215f},  // the overhang's moment exceeds the middle's
        {0.3f, 1.8f, 0.9f, true, NAN, 1.215f},
    };
    for (const Case& c : cases) {
        const LiftSpanMoments m = liftSpanMoments(3.0f, c.l1, c.l2, c.l3, c.three);
        if (!std::isnan(c.mid)) {
            EXPECT_NEAR(m.mid, c.mid, 1e-5f) << c.l1 << " " << c.l3;
        }
        EXPECT_NEAR(m.seat, c.seat, 1e-5f) << c.l1 << " " << c.l3;
        EXPECT_FLOAT_EQ(m.max, std::max(std::fabs(m.mid), std::fabs(m.seat)));
    }
    // Equal overhangs keep the one-overhang formulas bit for bit.
    const float q = 9.375f, a = 0.63f, l = 1.74f;
    const LiftSpanMoments two = liftSpanMoments(q, a, l, a, false);
    // Compared exactly, so even a reordering of the float operations in the rule would show.
    EXPECT_EQ(two.mid, (1.0f - a * a * 4.0f / (l * l)) * (q * l * l * 0.125f));
    EXPECT_EQ(two.seat, q * -0.5f * a * a);
}

TEST(LiftCheckRules, SettingsFromTheObjectManager)
{
    const LiftCheckSettings defaults;
    EXPECT_EQ(defaults.concreteDensity, 2500.0f);
    EXPECT_EQ(defaults.liftCount, 3);
    ObjectManager manager;
    manager.liftAngle = 60.0f;
    manager.liftCount = 5;
    manager.includeBarWeight = 1;
    manager.liftFactorE = 3.0f;
    const LiftCheckSettings s = LiftCheckSettings::current();
    EXPECT_EQ(s.liftAngle, 60.0f);
    EXPECT_EQ(s.liftCount, 5);
    EXPECT_TRUE(s.includeBarWeight);
    EXPECT_EQ(s.liftFactorE, 3.0f);

    // Clearing the counters first lets the test tell that an unchanged or refused density marks
    // nothing as pending.
    manager.panelsPending = manager.beamsPending = manager.stairsPending = 0;
    manager.prefabWallsPending = manager.columnsPending = 0;
    EXPECT_FALSE(manager.setConcreteDensity(2500.0f));  // unchanged
    EXPECT_FALSE(manager.setConcreteDensity(900.0f));
    EXPECT_EQ(manager.beamsPending, 0);
    EXPECT_TRUE(manager.setConcreteDensity(2400.0f));
    EXPECT_EQ(manager.panelsPending + manager.beamsPending + manager.stairsPending + manager.prefabWallsPending +
                  manager.columnsPending,
              5);
}

}  // namespace
}  // namespace zel
