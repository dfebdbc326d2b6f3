/*
 * Runs liftverify_beam::compute on one worked beam and on variations of it, and compares the
 * returned code, the formatted texts and the numeric members with fixed values. Each case starts
 * from a fresh workedBeam input, alters the fields it is about and writes into a result object of
 * its own. The texts are rounded output, so a change of precision or layout breaks these tests as
 * surely as a change of formula. Rejected inputs are also checked for the example values left in
 * the result, and the four-ring test turns the load of one run into the capacity of the next.
 */
#include "lifting/liftverify_beam.h"

#include <gtest/gtest.h>

#include <string>

#include <limits>

namespace zel {
namespace {

// The worked beam: 3020 x 400 x 200, C30, 0.2416 m3, two rings at -0.91 and +0.91 of 2000 kg.
BeamLiftInput workedBeam()
{
    // Sizes are half extents in metres: X runs along the beam, Y is the height, Z the width. The
    // volume is a separate input, so a test that alters an extent leaves the weight as it was.
    BeamLiftInput in;
    in.name = "1F-L1";
    in.halfX = 1.51f;
    in.halfY = 0.2f;
    in.halfZ = 0.1f;
    in.volume = 0.2416f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringType = 0;
    in.ringName = "LDT_1";
    // Positions are measured from the middle of the beam, and the larger one comes first: the
    // spans still come out positive, so the input need not be sorted.
    in.barX = {0.91f, -0.91f};
    in.firstBarRadius = 0.007f;
    in.capacities = {2000.0f, 2000.0f};
    return in;
}

TEST(LiftVerifyBeam, WorkedExample)
{
    liftverify_beam r;
    // A stop would leave example values behind, so the test ends here instead of reporting row
    // after row of the table.
    ASSERT_EQ(r.compute(workedBeam(), LiftCheckSettings{}), kLiftPassed);
    // The pairs copy the texts, so the table has to be built after compute. The stress follows
    // from 9.060 / 3.02 = 3.000 kN/m: the moment is 3 x 1.82^2 / 8 - 3 x (0.6^2 + 0.6^2) / 4 =
    // 0.702, and over W = 0.2 x 0.4^2 / 6 = 0.00533 m3 that gives 0.132 N/mm2.
    const std::pair<std::string, const char*> texts[] = {
        {r.component_name, "1F-L1"},
        {r.Beam_volume, "0.242"},
        {r.concret_intensity, "C30"},
        {r.lift_type, "吊环"},
        {r.lift_type_standard, "LDT_1"},
        {r.lift_intensity, "HPB300"},
        {r.beam_weight_1, "0.242*25.000=6.040"},
        {r.Demodal_load_1, "1.2*6.040+1.5*3.02*0.20=8.154"},
        {r.Demodal_load_2, "6.040*1.5=9.060"},
        {r.lifting_load, "6.040*1.5=9.060"},
        {r.max_load, "9.060"},
        {r.L1_span_length, "600.0"},
        {r.L2_span_length, "1820.0"},
        {r.L3_span_length, "600.0"},
        {r.line_load, "3.000"},
        {r.bending_moment, "0.702"},
        {r.bending_moment_seat, "-0.540"},
        {r.bending_moment_max, "0.702"},
        {r.Resistance_moment_w, "0.005"},
        {r.tensile_stress_w, "0.132"},
        {r.Demodal_check_lose, "1.507"},
        {r.Compare_with_standard, "<"},
        {r.pass_through_1, "满足"},
        {r.reciprocal_z, "1.000"},
        {r.lift_load_fd, "3.624"},  // 1.2 x 6.040 over two rings
        {r.lift_load_fd_max_beam, "20.000"},
        {r.Compare_size, ">"},
        {r.pass_through_2, "满足"},
        {r.Demodal_check_loseDisplay, "1.507"},
        {r.tensile_stress_wDisplay, "0.132"},
        {r.lift_load_fd_max_beamDisplay, "20.000"},
        {r.lift_load_fdDisplay, "3.624"},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(r.length, 3020);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height_total, 400);
    EXPECT_EQ(r.lift_diameter, 14);
    // 2000 kg counts as 20000 N, ten newtons to the kilogram, the same 20.000 kN as in the texts.
    EXPECT_EQ(r.lift_design_carry_capacity, 20000);
    EXPECT_EQ(r.lift_number, 2);
    EXPECT_EQ(r.concret_density, 25.0f);
    EXPECT_EQ(r.verticalAnle, 0.0f);
    EXPECT_EQ(r.lift_safe, 4.0f);
}

TEST(LiftVerifyBeam, LayoutsAnglesAndVerdicts)
{
    struct Case {
        const char* what;
        std::vector<float> barX;
        float liftAngle;
        float capacityKg;
        int32_t code;
        const char* l1;
        const char* l2;
        const char* l3;
        const char* moment;
        const char* seat;
        const char* fd;
    };
    // Volume and length stay as in the fixture, so the line load is 3.000 throughout. Unequal
    // overhangs give 3 x 1.82^2 / 8 - 3 x (0.3^2 + 0.9^2) / 4 = 0.567 at midspan and -3 x 0.9^2 /
    // 2 = -1.215 at the support. The 60 degree sling divides the share by sin 60: 3.624 / 0.866 =
    // 4.185.
    const Case cases[] = {
        {"wider rings", {-1.21f, 1.21f}, 90, 2000, kLiftPassed, "300.0", "2420.0", "300.0", "2.061", "-0.135", "3.624"},
        // Three rings: three-support formulas, the support moment positive.
        {"three rings", {-0.91f, 0.0f, 0.91f}, 90, 2000, kLiftPassed, "600.0", "910.0", "600.0", "0.067", "0.540",
         "2.416"},
        // Four rings: two-support formulas with the spacing of neighbours.
        {"four rings", {-0.9f, -0.3f, 0.3f, 0.9f}, 90, 2000, kLiftPassed, "610.0", "600.0", "610.0", "-0.423",
         "-0.558", "2.416"},  // three of the four rings carry the beam
        // 300 / 900 mm overhangs: the support moment of the longer one.
        {"unequal overhangs", {-1.21f, 0.61f}, 90, 2000, kLiftPassed, "300.0", "1820.0", "900.0", "0.567", "-1.215",
         "3.624"},
        {"sling at 60 degrees", {-0.91f, 0.91f}, 60, 2000, kLiftPassed, "600.0", "1820.0", "600.0", "0.702",
         "-0.540", "4.185"},
        {"ring too weak", {-0.91f, 0.91f}, 90, 300, kLiftLiftingPartFailed, "600.0", "1820.0", "600.0", "0.702",
         "-0.540", "3.624"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeamLiftInput in = workedBeam();
        in.barX = c.barX;
        in.capacities.assign(c.barX.size(), c.capacityKg);
        LiftCheckSettings s;
        s.liftAngle = c.liftAngle;
        liftverify_beam r;
        EXPECT_EQ(r.compute(in, s), c.code);
        EXPECT_EQ(r.L1_span_length, c.l1);
        EXPECT_EQ(r.L2_span_length, c.l2);
        EXPECT_EQ(r.L3_span_length, c.l3);
        // A row may put null here to leave the moment unchecked; spans and load have no such way
        // out and must be given.
        if (c.moment) {
            EXPECT_EQ(r.bending_moment, c.moment);
        }
        if (c.seat) {
            EXPECT_EQ(r.bending_moment_seat, c.seat);
        }
        EXPECT_EQ(r.lift_load_fd, c.fd);
        // The rings present are counted, so four rings report 4 although three share the load.
        EXPECT_EQ(r.lift_number, int32_t(c.barX.size()));
    }

    // Capacity equal to the load does not hold (both 3.75 kN: 1.2 x 625 kg over two rings).
    BeamLiftInput equal = workedBeam();
    equal.volume = 0.25f;
    equal.capacities = {375.0f, 375.0f};
    liftverify_beam e;
    EXPECT_EQ(e.compute(equal, LiftCheckSettings{}), kLiftLiftingPartFailed);
    EXPECT_EQ(e.lift_load_fd, "3.750");
    EXPECT_EQ(e.lift_load_fd_max_beam, "3.750");
    EXPECT_EQ(e.Compare_size, "<");

    // A slender deep-loaded beam cracks: the concrete verdict comes first.
    BeamLiftInput thin = workedBeam();
    // The height falls to 100 mm while the volume, and with it the moment of 0.702, stays. W drops
    // to 0.2 x 0.1^2 / 6 = 0.000333 m3 and the stress rises to about 2.106, over the limit of
    // 1.507. The rings fail as well, 1 kN against 3.624, so the code shows which verdict has
    // priority.
    thin.halfY = 0.05f;
    thin.capacities = {100.0f, 100.0f};
    liftverify_beam r;
    EXPECT_EQ(r.compute(thin, LiftCheckSettings{}), kLiftConcreteTension);
    EXPECT_EQ(r.pass_through_1, "不满足");
    EXPECT_EQ(r.Compare_with_standard, ">");
    EXPECT_EQ(r.pass_through_2, "不满足");
}

TEST(LiftVerifyBeam, MembersThatCannotBeChecked)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must stay without captures.
        void (*edit)(BeamLiftInput&);
        int32_t code;
    };
    const Case cases[] = {
        {"no lifting bar", [](BeamLiftInput& in) { in.barX.clear(); }, kLiftNoLiftingParts},
        {"no capacities", [](BeamLiftInput& in) { in.capacities.clear(); }, kLiftNoLiftingParts},
        {"no ring record", [](BeamLiftInput& in) { in.hasRingProperty = false; }, kLiftNoLiftingParts},
        {"one lifting bar", [](BeamLiftInput& in) { in.barX = {0.0f}; }, kLiftPartCountUnsupported},
        {"five lifting bars", [](BeamLiftInput& in) { in.barX = {-1, -0.5f, 0, 0.5f, 1}; },
         kLiftPartCountUnsupported},
        {"two bars at one place", [](BeamLiftInput& in) { in.barX = {0.2f, 0.2f}; }, kLiftComputationError},
        {"zero length", [](BeamLiftInput& in) { in.halfX = 0; }, kLiftComputationError},
        {"zero height", [](BeamLiftInput& in) { in.halfY = 0; }, kLiftComputationError},
        {"NaN offset", [](BeamLiftInput& in) { in.barX[0] = std::numeric_limits<float>::quiet_NaN(); },
         kLiftComputationError},
        {"infinite volume", [](BeamLiftInput& in) { in.volume = std::numeric_limits<float>::infinity(); },
         kLiftComputationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeamLiftInput in = workedBeam();
        c.edit(in);
        liftverify_beam r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), c.code);
        // Everything after the stop keeps the example values.
        EXPECT_EQ(r.lift_type, "弯吊钩");
        // A finished run would give 20000 and "1820.0"; 65 and the text without a decimal show
        // that these members were not touched. The last verdict still reads as passed, so a caller
        // has to look at the code before the texts.
        EXPECT_EQ(r.lift_design_carry_capacity, 65);
        EXPECT_EQ(r.L2_span_length, "1820");
        EXPECT_EQ(r.pass_through_2, "满足");
    }
}

TEST(LiftVerifyBeam, UnsetGradeIsCheckedAsC20)
{
    BeamLiftInput in = workedBeam();
    // This grade has no name in the result but still gets a limit. The stress of 0.132 lies well
    // below it, so the beam passes.
    in.concreteGrade = 12;
    liftverify_beam r;
    EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftPassed);
    EXPECT_EQ(r.concret_intensity, "未设置");
    EXPECT_EQ(r.Demodal_check_lose, "1.155");  // 0.75 x 1.54
}

// Four lifting rings carry the beam as three: rings that hold a quarter of the load but not a
// third fail the lifting-part check.
TEST(LiftVerifyBeam, FourRingsCarryAsThree)
{
    BeamLiftInput in = workedBeam();
    in.barX = {-0.9f, -0.3f, 0.3f, 0.9f};
    in.capacities.assign(4, 100000.0f);
    liftverify_beam strong;
    ASSERT_EQ(strong.compute(in, LiftCheckSettings{}), kLiftPassed);
    const float third = std::stof(strong.lift_load_fd);  // kN a ring, three counted
    // The share is read back from a text of three decimals; the tolerance leaves room for that
    // rounding.
    EXPECT_NEAR(third, 1.2f * 6.04f / 3.0f, 0.002f);  // 1.2 x the weight shared by three rings
    // 0.9 of the third: more than a quarter of the load, less than a third.
    in.capacities.assign(4, 0.9f * third * 100.0f);
    // At 100 kg to the kN, 0.9 x 2.416 makes 217.4 kg a ring. That is 2.174 kN, between a quarter
    // (1.812) and a third (2.416) of the 7.248 kN.
    liftverify_beam weak;
    EXPECT_EQ(weak.compute(in, LiftCheckSettings{}), kLiftLiftingPartFailed);
    EXPECT_EQ(weak.pass_through_2, "不满足");
    EXPECT_EQ(weak.Compare_size, "<");
}

}  // namespace
}  // namespace zel
