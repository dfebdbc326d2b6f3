/*
 * Drives liftverify_column::compute with a worked column and edited copies of it, covering
 * demoulding on the pins and lifting on the rings in one run. The pins give the spans, the
 * pull-out check and the concrete cone; the rings give the last verdict, and their number also
 * affects the moments. A stop on the way leaves the later members at their example values. The
 * cone result is not pinned to a number, so tests that reach it relate the returned code to the
 * verdict texts.
 */
#include "lifting/liftverify_column.h"

#include <gtest/gtest.h>

#include <string>

#include <limits>

namespace zel {
namespace {

// 500 x 500 x 3000, 0.75 m3, C30, two 14 mm lifting rings of 2000 kg, four 20 mm demoulding pins
// 630 mm from both ends.
ColumnLiftInput workedColumn()
{
    // Y is the length here, whereas the beam fixture runs along X. The volume is a separate input
    // and has to be changed together with the section if the weight is to follow.
    ColumnLiftInput in;
    in.name = "1F-Z1";
    in.halfX = 0.25f;
    in.halfY = 1.5f;
    in.halfZ = 0.25f;
    in.volume = 0.75f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringType = 0;
    in.ringName = "CDT_1";
    in.ringRadii = {0.007f, 0.007f};
    in.capacities = {2000.0f, 2000.0f};
    // Each pin is a radius and a position along the length, in metres. Four pins at two positions
    // make two support rows, 1.5 - 0.87 = 0.63 m from the ends and 1.74 m apart, while the load is
    // shared by four.
    in.pins = {{0.01f, -0.87f}, {0.01f, 0.87f}, {0.01f, -0.87f}, {0.01f, 0.87f}};
    return in;
}

TEST(LiftVerifyColumn, WorkedExample)
{
    liftverify_column r;
    // The code is kept and judged at the end of the test, because it depends on the cone verdict.
    const int32_t code = r.compute(workedColumn(), LiftCheckSettings{});
    // The support moment, 9.375 x 0.63^2 / 2 = 1.860, exceeds the 1.688 at midspan and is taken by
    // its size; over W = 0.5 x 0.5^2 / 6 = 0.0208 m3 it gives 0.089 N/mm2. The cone limits follow
    // from the depth of 240: 3 x 240 = 720, half of it 360, and 720^2 = 518400. The factor 1.700
    // is not below one, so 1.000 is used.
    const std::pair<std::string, const char*> texts[] = {
        {r.column_volume, "0.750"},
        {r.concret_intensity, "C30"},
        {r.lift_type, "吊环"},
        {r.lift_type_standard, "CDT_1"},
        {r.lift_type_knockout, "吊钉"},
        {r.lift_type_standard_knockout, "KK5*240 (5.0T)"},
        {r.column_weight_1, "0.750*25.000=18.750"},
        {r.Demodal_load_1, "1.2*18.750+1.5*3.000*0.500=24.750"},
        {r.Demodal_load_2, "18.750*1.5=28.125"},
        {r.max_load, "28.125"},
        {r.L1_span_length, "630.0"},
        {r.L2_span_length, "1740.0"},
        {r.L3_span_length, "630.0"},
        {r.line_load, "9.375"},
        {r.bending_moment, "1.688"},
        {r.bending_moment_seat, "-1.860"},
        {r.bending_moment_max, "1.860"},
        {r.Resistance_moment_w, "0.021"},
        {r.tensile_stress_w, "0.089"},
        {r.Demodal_check_lose, "1.507"},
        {r.pass_through_1, "满足"},
        {r.reciprocal_z, "1.000"},
        {r.lift_load_fd, "4.688"},  // 18.75 / 4 pins
        {r.check_pull_out, "50.000"},
        {r.Compare_with_fd, ">"},
        {r.Effectively_buried_deep_x3, "720.0"},
        {r.Compare_with_3hef, ">"},
        {r.whether_need, "不需要"},
        // Face 500 wide, 150 from both edges: 200 across; 1740 along.
        {r.lift_step_D2, "200.0"},
        {r.Compare_with_3hef2, "<"},
        {r.whether_need_2, "需要"},
        {r.Effectively_buried_deep_x3Chu2, "360.0"},
        {r.lift_edge_D2, "150.0"},
        {r.Compare_with_3Chu2hef2, ">"},
        {r.mark2, "1.700"},
        {r.Compare_with_one, ">="},
        {r.compare_ren, "1.000"},
        {r.mark3, "1.000"},
        {r.vertebral_area_NC0, "518400.0"},
        {r.lift_load_fd_2, "11.250"},  // 1.2 x 18.75 over two rings
        {r.max_lift_power, "20.000"},
        {r.max_lift_power_rc, "20.000"},
        {r.Compare_with_fd2, ">"},
        {r.pass_through_4, "满足"},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(r.length, 3000);
    EXPECT_EQ(r.width, 500);
    EXPECT_EQ(r.height_total, 500);
    EXPECT_EQ(r.lift_diameter, 14);
    EXPECT_EQ(r.lift_design_carry_capacity, 20000);
    EXPECT_EQ(r.lift_diameter_knockout, 20);
    // The fixture gives just the pin radius; depth, capacity and type name come from the row that
    // the 20 mm diameter selects.
    EXPECT_EQ(r.Effectively_buried_deep, 240);
    EXPECT_EQ(r.bearing_capacity_nsa2, 50.0f);
    EXPECT_EQ(r.arrange_L1, 630);
    EXPECT_EQ(r.arrange_L2, 1740);
    EXPECT_EQ(r.arrange_L3, 630);
    // Copies of the verdicts and of the summary quantities.
    EXPECT_EQ(r.pass_through_5, r.pass_through_1);
    EXPECT_EQ(r.pass_through_8, r.pass_through_4);
    EXPECT_EQ(r.ratio_nrkc_concrete_damage_safeDisplay, r.ratio_nrkc_concrete_damage_safe);
    EXPECT_EQ(r.lift_load_fd_2Display, r.lift_load_fd_2);
    // The cone of the four pins: nrkc ends in N_Rkc, the design value is N_Rkc / 4.
    EXPECT_EQ(r.nrkc.str().substr(0, r.norkc.str().size()), r.norkc);
    // Two outcomes are accepted, so a failed tension, pull-out or ring check shows up here as a
    // wrong code.
    EXPECT_EQ(code, r.pass_through_3 == "满足" ? kLiftPassed : kLiftDemouldCone);
}

TEST(LiftVerifyColumn, RingsPinsAndStops)
{
    {
        ColumnLiftInput in = workedColumn();
        // The pins stay in two rows, yet the moments move away from 1.688 and -1.860: the number
        // of rings has a say in the formulas. Each ring takes 1.2 x 18.75 / 3 = 7.500.
        in.ringRadii.assign(3, 0.007f);
        in.capacities.assign(3, 2000.0f);
        liftverify_column r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.bending_moment, "1.315");
        EXPECT_EQ(r.bending_moment_seat, "2.618");
        EXPECT_EQ(r.lift_load_fd_2, "7.500");
    }
    {
        // Without rings nothing lifts the column: no part, no capacity, the whole required load
        // (1.2 x 18.75) on the one part counted.
        ColumnLiftInput in = workedColumn();
        in.ringRadii.clear();
        in.capacities.clear();
        liftverify_column r;
        // With both lists empty the check runs through to a failed verdict. Rings that lack
        // capacities are a different matter and stop with kLiftNoLiftingParts.
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftLiftingPartFailed);
        EXPECT_EQ(r.lift_type_standard, "弯吊钩-1");
        EXPECT_EQ(r.lift_design_carry_capacity, 0);
        EXPECT_EQ(r.lift_number, 0);
        EXPECT_EQ(r.lift_load_fd_2, "22.500");
        EXPECT_EQ(r.max_lift_power, "0.000");
        EXPECT_EQ(r.pass_through_4, "不满足");
    }
    {
        // Without pins: the example pin and the starting spans 600 / 1800 / 300; the longer
        // overhang gives the support moment.
        ColumnLiftInput in = workedColumn();
        in.pins.clear();
        liftverify_column r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.lift_type_standard_knockout, "吊钉-39-120");
        EXPECT_EQ(r.Effectively_buried_deep, 130);
        EXPECT_EQ(r.L1_span_length, "600.0");
        EXPECT_EQ(r.L3_span_length, "300.0");
        EXPECT_EQ(r.bending_moment_seat, "-1.688");  // 9.375 x 0.6^2 / 2
        EXPECT_EQ(r.bending_moment, "2.742");        // 9.375 x 1.8^2/8 - 9.375 x (0.36 + 0.09)/4
        // No pins count as one part, which takes the whole 18.75 kN. Demoulding uses the plain
        // weight, without the 1.2 applied to the rings.
        EXPECT_EQ(r.lift_load_fd, "18.750");
        EXPECT_EQ(r.arrange_L2, 1800);
    }
    {
        // 14 mm pins take row 1; a 60 degree sling scales every per-part load by 1.155.
        ColumnLiftInput in = workedColumn();
        for (auto& pin : in.pins)
            pin.radius = 0.007f;
        LiftCheckSettings s;
        s.liftAngle = 60;
        liftverify_column r;
        r.compute(in, s);
        EXPECT_EQ(r.Effectively_buried_deep, 170);
        EXPECT_EQ(r.bearing_capacity_nsa2, 25.0f);
        EXPECT_EQ(r.lift_type_standard_knockout, "KK2.5*170 (2.5T)");
        EXPECT_EQ(r.reciprocal_z, "1.155");
        // The two-ring share of 11.250 divided by sin 60.
        EXPECT_EQ(r.lift_load_fd_2, "12.990");
    }
    {
        ColumnLiftInput in = workedColumn();
        // The number of faces matters only once the cone is reached, so tension and pull-out are
        // already decided when this stops.
        in.pinFaces = 0;
        liftverify_column r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftColumnNoPinFace);
        EXPECT_EQ(r.pass_through_2, "满足");          // decided before the stop
        EXPECT_EQ(r.vertebral_area_NC0, "152100");  // the cone keeps the example
    }
    {
        ColumnLiftInput in = workedColumn();
        in.halfX = in.halfZ = 0.1f;
        // Kept in step with the 200 x 200 section: 0.2 x 0.2 x 3 = 0.12. Edge distances of 150 on
        // both sides add up to 300, more than the face is wide.
        in.volume = 0.12f;
        liftverify_column r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftDemouldEdgeSumTooLarge);
    }
    {
        ColumnLiftInput in = workedColumn();
        in.concreteGrade = 6;  // C50: f_cu 47.5 in the cone
        liftverify_column c50;
        c50.compute(in, LiftCheckSettings{});
        liftverify_column c30;
        c30.compute(workedColumn(), LiftCheckSettings{});
        // The grade must reach the cone as well as the tension limit, so the test asks for a
        // different text and leaves the value open.
        EXPECT_NE(c50.norkc, c30.norkc);
        EXPECT_EQ(c50.Demodal_check_lose, "1.980");
    }
}

TEST(LiftVerifyColumn, MembersThatCannotBeChecked)
{
    struct Case {
        const char* what;
        void (*edit)(ColumnLiftInput&);
        int32_t code;
    };
    // The rows with end distances keep or cut the pins on purpose of the case: 1.6 m at both ends
    // makes 3.2 m on a 3 m column and is rejected even though four valid pin positions are
    // present.
    const Case cases[] = {
        {"rings without a ring record", [](ColumnLiftInput& in) { in.hasRingProperty = false; }, kLiftNoLiftingParts},
        {"rings without capacities", [](ColumnLiftInput& in) { in.capacities.clear(); }, kLiftNoLiftingParts},
        {"one pin without end distances",
         [](ColumnLiftInput& in) {
             // A single pin gives no span, and with both end distances at zero there is nothing
             // else to take one from.
             in.pins.resize(1);
             in.pinLowerEndDistance = in.pinUpperEndDistance = 0;
         },
         kLiftPartCountUnsupported},
        {"end distances longer than the column",
         [](ColumnLiftInput& in) { in.pinLowerEndDistance = in.pinUpperEndDistance = 1.6f; }, kLiftComputationError},
        {"zero length", [](ColumnLiftInput& in) { in.halfY = 0; }, kLiftComputationError},
        {"concrete safety factor 0", [](ColumnLiftInput&) {}, kLiftComputationError},
        {"NaN pin", [](ColumnLiftInput& in) { in.pins[0].y = std::numeric_limits<float>::quiet_NaN(); },
         kLiftComputationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnLiftInput in = workedColumn();
        c.edit(in);
        LiftCheckSettings s;
        // The factor belongs to the settings, which edit cannot reach, so this row is recognised
        // by its name. Renaming it in the table without changing this line would run the unedited
        // column.
        if (std::string(c.what) == "concrete safety factor 0")
            s.liftFactorE = 0;
        liftverify_column r;
        EXPECT_EQ(r.compute(in, s), c.code);
        // In this class the example verdict is the failed one, and nrkc starts empty, so the empty
        // text shows that the cone was not written.
        EXPECT_EQ(r.pass_through_4, "不满足");  // example value kept
        EXPECT_EQ(r.nrkc, "");
    }
    // A ring record of kind 3 needs no capacity: the pin row gives it.
    ColumnLiftInput pin = workedColumn();
    // The rings keep their 7 mm radius, and the 14 mm diameter selects the 25 kN row, hence 25000
    // instead of the 20000 from the fixture's capacities.
    pin.ringType = 3;
    pin.capacities.clear();
    liftverify_column r;
    r.compute(pin, LiftCheckSettings{});
    EXPECT_EQ(r.lift_type, "吊钉");
    EXPECT_EQ(r.lift_design_carry_capacity, 25000);
}

// Four lifting rings carry the column as three: rings that hold a quarter of the load but not a
// third fail the lifting-part check.
TEST(LiftVerifyColumn, FourRingsCarryAsThree)
{
    ColumnLiftInput in = workedColumn();
    in.ringRadii.assign(4, 0.007f);
    in.capacities.assign(4, 100000.0f);
    liftverify_column strong;
    strong.compute(in, LiftCheckSettings{});
    // The ring verdict is asserted and not the code, since the cone may decide the code even when
    // the rings hold.
    ASSERT_EQ(strong.pass_through_4, "满足");
    const float third = std::stof(strong.lift_load_fd_2);
    // The share is 22.5 / 3 = 7.500 kN, so each ring gets 675 kg or 6.75 kN, above a quarter
    // (5.625) and below a third.
    in.capacities.assign(4, 0.9f * third * 100.0f);
    liftverify_column weak;
    const int32_t code = weak.compute(in, LiftCheckSettings{});
    EXPECT_NE(code, kLiftPassed);
    EXPECT_EQ(weak.pass_through_4, "不满足");
    EXPECT_EQ(weak.Compare_with_fd2, "<");
    // Earlier verdicts take priority in the code. The two runs differ in capacity alone, so the
    // first three verdicts of the strong run hold for the weak one too, and if they pass, the
    // rings must be what the code names.
    if (strong.pass_through_1 == "满足" && strong.pass_through_2 == "满足" && strong.pass_through_3 == "满足") {
        EXPECT_EQ(code, kLiftLiftingPartFailed);
    }
}

}  // namespace
}  // namespace zel
