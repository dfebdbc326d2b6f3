/*
 * Checks the lifting calculation for stair flights by handing inputs to compute and reading back
 * the texts and numbers it leaves in the result object. The compute tests start from one worked
 * flight and edit just the fields they are about, so an expected value that departs from the
 * worked table traces back to that edit. Inputs are in metres, while lengths come back in
 * millimetres and forces in kN. One test enters through gather with a flight object instead,
 * because an unknown side part is replaced there, before compute sees the input.
 */
#include "lifting/liftverify_substair.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "RecordingConsole.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {
namespace {

// A flight 3860 long and 1830 wide rising at 24 degrees, 0.75 m3, C30; four 14 mm pins 859 mm
// from both ends; two 14 mm side rings from a ring record of kind 0.
StairLiftInput workedFlight()
{
    StairLiftInput in;
    in.name = "ST-1";
    // Vertices 2 and 3 bound the sloped run: a rise of 1.3357 over 3.0 is a tangent of 0.445,
    // hence the 24.0 degrees expected below.
    in.profile = {{0, 0, 0},          {0, 0.2f, 0},   {0.4f, 0.2f, 0}, {3.4f, 1.5357f, 0},
                  {3.86f, 1.6f, 0}, {3.86f, 1.8f, 0}, {0, 0.3f, 0}};
    in.flightWidth = 1.83f;
    // The outline reaches up to 1.8, yet stairs_height is expected as 1680, so the height follows
    // this field and not the vertices.
    in.flightHeight = 1.68f;
    in.waistThickness = 0.12f;
    in.volume = 0.75f;
    in.concreteGrade = 2;
    in.steelGrade = 0;
    in.pinEdgeDistance = 0.2f;
    in.pinRadii.assign(4, 0.007f);
    // One x per pin, two pins at each support. 3.001 is 3.86 - 0.859, which makes both overhangs
    // 859 mm and the span between them 2142 mm.
    in.liftPointXs = {0.859f, 0.859f, 3.001f, 3.001f};
    in.hookRadii.assign(2, 0.007f);
    in.hookName = "DH_1";
    in.hasHookProperty = true;
    in.hookType = 0;
    in.hookRadius = 0.007f;
    return in;
}

TEST(LiftVerifyStair, WorkedFlight)
{
    liftverify_substair r;
    EXPECT_EQ(r.compute(workedFlight(), LiftCheckSettings{}), kLiftPassed);
    // Along the slope the flight is 3.86 / cos 24 = 4.225 long, so 34.098 kN gives 8.070 kN/m. The
    // 0.9403 overhang yields 8.070 x 0.9403^2 / 2 = 3.568 at the support, and midspan keeps 8.070
    // x 2.3447^2 / 8 - 3.568 = 1.978. For the cone, 3 x 170 = 510 is the limit: the spacing of
    // 1830 - 2 x 200 = 1430 exceeds it, while the 200 mm edge is below 255 and cuts the area to
    // (200 + 255) x 510 = 232050.
    const std::pair<std::string, const char*> texts[] = {
        {r.stairs_bias, "24.0"},
        {r.stairs_volume, "0.750"},
        {r.wall_thickness, "120.000"},
        {r.concret_intensity, "C30"},
        {r.lift_type, "吊钉"},
        {r.lift_type_standard, "KK2.5*170 (2.5T)"},
        {r.lift_type_2, "DH_1"},
        {r.lift_type_standard_2, "DH_1-2"},
        {r.lift_intensity, "HPB300"},
        {r.stairs_weight_1, "0.750*25.000=18.750"},
        {r.Demodal_load_1, "1.2*18.750+1.5*7.732=34.098"},
        {r.Demodal_load_2, "18.750*1.5=28.125"},
        {r.max_load, "34.098"},
        {r.L1_chu_cos, "940.3"},
        {r.L2_chu_cos, "2344.7"},
        {r.L3_chu_cos, "940.3"},
        {r.line_load, "8.070"},
        {r.bending_moment, "1.978"},
        {r.bending_moment_seat, "-3.568"},
        {r.bending_moment_max, "3.568"},
        {r.tensile_stress_w, "0.812"},
        {r.Demodal_check_lose, "1.507"},
        {r.lift_load_fd, "7.500"},  // 1.2 x 18.75, three of the four pins carry the flight
        {r.check_pull_out, "25.000"},
        {r.lift_length_S, "1430.0"},
        {r.Compare_with_3hef2, ">"},
        {r.whether_need, "不需要"},
        {r.whether_need_2, "需要"},
        {r.lift_edge_D2_min, "200.0"},
        {r.vertebral_area_NC, "232050.0"},
        {r.vertebral_area_NC0, "260100.0"},
        {r.norkc, "118.976"},
        {r.nrkc, "99.277"},
        {r.ratio_nrkc_concrete_damage_safe, "24.819"},
        {r.lift_load_fd_2, "9.375"},
        {r.max_lift_power, "20.002"},
        {r.Compare_with_fd2, "<"},
        {r.pass_through_8, "满足"},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(r.stairs_length, 3860);
    EXPECT_EQ(r.stairs_height, 1680);
    EXPECT_EQ(r.stairs_width, 1830);
    EXPECT_EQ(r.Effectively_buried_deep, 170);
    EXPECT_EQ(r.bearing_capacity_nsa2, 25.0f);
    EXPECT_EQ(r.arrange_L1, 859);
    EXPECT_EQ(r.arrange_L2, 2142);
    EXPECT_EQ(r.arrange_B2, 2142);
    EXPECT_EQ(r.lift_number, 2);
    // The capacity in N behind the text "20.002"; it is a computed float, so it gets a tolerance.
    EXPECT_NEAR(r.lift_design_carry_capacity, 20001.8f, 0.01f);
}

TEST(LiftVerifyStair, GradesHooksAndEnds)
{
    {
        // The stair's own concrete: C50 allows 0.75 x 2.64.
        StairLiftInput in = workedFlight();
        // The grade is an index, 2 for C30 and 6 for C50. The stress limit moves with it from 0.75
        // x 2.01 = 1.507.
        in.concreteGrade = 6;
        liftverify_substair r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.concret_intensity, "C50");
        EXPECT_EQ(r.Demodal_check_lose, "1.980");
    }
    {
        // A hook record of kind 3 carries its pin row's load class.
        StairLiftInput in = workedFlight();
        in.hookType = 3;
        in.hookRow = 3;
        // hookRadius stays at 7 mm, so the 20 mm diameter expected below cannot come from that
        // field. The third hook also lowers the share from 18.75 / 2 to 18.75 / 3.
        in.hookRadii.assign(3, 0.01f);
        liftverify_substair r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.max_lift_power, "50.000");
        EXPECT_EQ(r.lift_load_fd_2, "6.250");  // three hooks
        EXPECT_EQ(r.lift_load_fd, "7.500");    // four pins, three counted
        EXPECT_EQ(r.lift_diameter_knockout, 20);
    }
    {
        // Without the library: plain rings at 8.01 d^2.
        StairLiftInput in = workedFlight();
        // For the 14 mm ring, 8.01 x 14^2 = 1570 kg, or 15.700 kN at 10 N per kg, where the
        // library part gave 20.002.
        in.hookFromLibrary = false;
        liftverify_substair r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.lift_type_2, "吊环");
        EXPECT_EQ(r.lift_type_standard_2, "吊环-2");
        EXPECT_EQ(r.max_lift_power, "15.700");
    }
    {
        // End offsets of 100.4 mm on a 3000 mm flight: rounded apart, 2799 against 2800.
        StairLiftInput in = workedFlight();
        for (auto* v : {&in.profile[4], &in.profile[5]})
            v->x = 3.0f;
        // The span itself is 2899.6 - 100.4 = 2799.2, shown as 2799; taking two ends already
        // rounded to 100 from 3000 leaves 2800.
        in.liftPointXs = {0.1004f, 2.8996f};
        liftverify_substair r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.arrange_L2, 2799);
        EXPECT_EQ(r.arrange_B2, 2800);
        EXPECT_EQ(r.arrange_B1, r.arrange_L1);
    }
    {
        // Unequal overhangs: the support moment of the longer one.
        StairLiftInput in = workedFlight();
        // The 300 mm end alone would give about -0.435, since the moment grows with the square of
        // the overhang.
        in.liftPointXs = {0.3f, 3.001f};
        liftverify_substair r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.arrange_L1, 300);
        EXPECT_EQ(r.bending_moment_seat, "-3.568");  // from the 859 mm end
    }
}

TEST(LiftVerifyStair, FlightsThatCannotBeChecked)
{
    struct Case {
        const char* what;
        void (*edit)(StairLiftInput&);
        int32_t code;
    };
    // Each edit breaks one precondition of an otherwise passing flight, so the code names that
    // precondition. The last one leaves 350 - 2 x 200 = -50 mm between the pins.
    const Case cases[] = {
        {"six profile vertices", [](StairLiftInput& in) { in.profile.pop_back(); }, kLiftStairOutlineTooShort},
        {"coinciding profile vertices", [](StairLiftInput& in) { in.profile[2] = in.profile[1]; },
         kLiftStairOutlineTooShort},
        {"no pin", [](StairLiftInput& in) { in.pinRadii.clear(); }, kLiftStairNoFrontPoints},
        {"no lifting point", [](StairLiftInput& in) { in.liftPointXs.clear(); }, kLiftStairPointsMissing},
        {"end distances beyond the flight", [](StairLiftInput& in) { in.liftPointXs = {4.5f}; },
         kLiftComputationError},
        {"no hook", [](StairLiftInput& in) { in.hookRadii.clear(); }, kLiftStairNoSidePoints},
        {"one-letter hook record", [](StairLiftInput& in) { in.hookName = "D"; }, kLiftStairHookNameTooShort},
        {"hook row outside the catalogue",
         [](StairLiftInput& in) {
             in.hookType = 3;
             in.hookRow = 9;
         },
         kLiftComputationError},
        {"zero width", [](StairLiftInput& in) { in.flightWidth = 0; }, kLiftComputationError},
        {"narrower than its pin edges", [](StairLiftInput& in) { in.flightWidth = 0.35f; },
         kLiftDemouldEdgeSumTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StairLiftInput in = workedFlight();
        c.edit(in);
        liftverify_substair r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), c.code);
        // The name is filled in even when the check stops, while the cone capacity stays empty and
        // the hook verdict reads as not satisfied.
        EXPECT_EQ(r.component_name, "ST-1");
        EXPECT_EQ(r.nrkc, "");
        EXPECT_EQ(r.pass_through_4, "不满足");
    }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// A flight whose settings name a side part the library does not hold is checked with the part
// that stands in, and the console says so.
TEST(LiftVerifyStair, AMissingSidePartIsReplacedWithANote)
{
    testsupport::RecordingConsole console;
    auto flight = makeObject<subStairStair>();
    flight->ownSetting = std::make_shared<subStairSetting>();
    flight->ownSetting->mSideRingTypeName = "DH_不存在";
    const StairLiftInput in = liftverify_substair::gather(*flight);
    EXPECT_NE(in.hookName, "DH_不存在");
    // ASSERT, because the lines below index the first entry.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].text.find("DH_不存在不存在，以" + in.hookName + "代替验算"), std::string::npos);
    EXPECT_EQ(console.lines[0].level, kConsoleHint);
}

// Four side rings carry the flight as three: 8 mm rings (5.1 kN each) hold a quarter of its
// 18.75 kN but not a third, and fail.
TEST(LiftVerifyStair, FourRingsCarryAsThree)
{
    StairLiftInput in = workedFlight();
    // 8.01 x 8^2 = 513 kg gives 5.126 kN per ring, between a quarter of the load (4.688) and a
    // third (6.250).
    in.hookRadii.assign(4, 0.004f);
    in.hookRadius = 0.004f;
    in.hookFromLibrary = false;
    liftverify_substair r;
    const int32_t code = r.compute(in, LiftCheckSettings{});
    EXPECT_EQ(r.lift_load_fd_2, "6.250");  // 18.75 / 3
    EXPECT_EQ(r.max_lift_power, "5.126");
    // A stopped check leaves this same text, so the two values above are what show that the
    // comparison was really reached.
    EXPECT_EQ(r.pass_through_4, "不满足");
    EXPECT_NE(code, kLiftPassed);
}

}  // namespace
}  // namespace zel
