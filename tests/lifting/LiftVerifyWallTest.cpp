/*
 * Checks the lifting calculation for precast walls, covering both demoulding on the bolts and
 * hoisting on the rings. The tests take one worked wall, edit a few fields and compare what
 * compute returns and what it leaves in the result object. Some expected texts are presets that
 * compute leaves alone when a branch is skipped or the check stops early, so they show how far it
 * got. Inputs are in metres and kilograms, results mostly in millimetres and kN.
 */
#include "lifting/liftverify_wall.h"

#include <gtest/gtest.h>

#include <string>

#include <limits>

namespace zel {
namespace {

// 2200 x 2980 x 200, 1 m3, C30; two rings 1.32 m apart of 2000 kg; four 24 mm bolts in two rows
// 600 mm above the bottom and 1780 mm apart, 1.2 m apart across.
WallLiftInput workedWall()
{
    WallLiftInput in;
    in.name = "1F-Q1";
    in.length = 2.2f;
    in.height = 2.98f;
    in.thickness = 0.2f;
    in.volume = 1.0f;
    in.weightKg = 2500.0f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringName = "DH_1";
    // The two x values lie 1.32 apart, which is where arrange_B2 = 1320 comes from.
    in.ringPoints = {{-0.66f, 2.98f, 0}, {0.66f, 2.98f, 0}};
    in.firstRingRadius = 0.007f;
    // In kg, one entry per ring; 2000 kg reads as 20.000 kN in the results.
    in.capacities = {2000.0f, 2000.0f};
    // x runs across the wall and y up it. The upper row at 2.38 is boltStartDistance + boltSpacing
    // = 0.6 + 1.78, leaving 0.6 above it, so the offsets and the two distances below must be
    // changed together.
    in.boltOffsets = {{-0.6f, 0.6f, 0}, {0.6f, 0.6f, 0}, {-0.6f, 2.38f, 0}, {0.6f, 2.38f, 0}};
    in.firstBoltRadius = 0.012f;
    in.boltEdgeDistanceA = in.boltEdgeDistanceB = 0.3f;
    in.boltStartDistance = 0.6f;
    in.boltSpacing = 1.78f;
    return in;
}

TEST(LiftVerifyWall, WorkedExample)
{
    liftverify_wall r;
    EXPECT_EQ(r.compute(workedWall(), LiftCheckSettings{}), kLiftPassed);
    // The load spreads over the face, 39.834 / 6.556 = 6.076 kN/m2, and bends a strip one metre
    // wide: 6.076 x 0.6^2 / 2 = 1.094 at the bolt rows and 6.076 x 1.78^2 / 8 - 1.094 = 1.313
    // between them. Four bolts share the bare 25 kN, 6.250 each. With a depth of 300 the cone
    // limit is 900, so the 1200 spacing does not reduce it, but the 300 edge is under 450: the
    // area is (300 + 450) x 900 = 675000 and mark1 is 0.7 + 0.3 x 300 / 450 = 0.90.
    const std::pair<std::string, const char*> texts[] = {
        {r.wall_area, "6.556"},
        {r.wall_volume, "1.000"},
        {r.wall_weight, "2.500"},
        {r.lift_type, "吊环"},
        {r.lift_type_standard, "DH_1"},
        {r.lift_intensity, "HPB300"},
        {r.lift_type_2, "吊钉"},
        {r.lift_type_standard_2, "KK7.5*300 (7.5T)"},
        {r.wall_weight_1, "1.000*25.000=25.000"},
        {r.Demodal_load_1, "1.2*25.000+1.5*6.556=39.834"},
        {r.Demodal_load_2, "25.000*1.5=37.500"},
        {r.max_load, "39.834"},
        {r.L1_span_length, "600.0"},
        {r.L2_span_length, "1780.0"},
        {r.L3_span_length, "600.0"},
        {r.line_load, "6.076"},
        {r.bending_moment, "1.313"},
        {r.bending_moment_seat, "-1.094"},
        {r.tensile_stress_w, "0.197"},
        {r.lift_load_fd, "6.250"},
        {r.check_pull_out, "75.000"},
        {r.lift_length_S, "1200.000"},
        {r.Effectively_buried_deep_x3, "900.0"},
        {r.Compare_with_3hef2, ">"},
        {r.whether_need, "不需要"},
        {r.whether_need_2, "需要"},  // never written
        {r.Effectively_buried_deep_x3chu2, "450.0"},
        {r.lift_edge_D2_min, "300.0"},
        {r.Compare_with_3chu2hef2, ">"},
        {r.mark1, "0.90"},
        {r.mark2, "2.00"},
        {r.Compare_with_one, ">="},
        {r.vertebral_area_NC, "675000.0"},
        {r.vertebral_area_NC0, "810000.0"},
        {r.FD_MultiRatio, ""},  // one anchor: the example text stays
        {r.lift_load_fd_N, "6.250"},
        {r.pass_through_3, "满足"},
        {r.lift_load_fd_2, "15.000"},  // 1.2 x 25 over two rings
        {r.max_lift_power, " 20.000"},
        {r.Compare_with_fd2, "<"},
        {r.pass_through_4, "满足"},
        {r.Pass_through_6, "满足"},
        {r.max_lift_powerDisplay, " 20.000"},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(r.Wall_height, 2980);
    EXPECT_EQ(r.wall_width, 2200);
    EXPECT_EQ(r.wall_thick, 200);
    EXPECT_EQ(r.lift_diameter, 14);
    EXPECT_EQ(r.lift_design_carry_capacity, 20000);
    EXPECT_EQ(r.arrange_B1, 300);
    EXPECT_EQ(r.arrange_B2, 1320);
    EXPECT_EQ(r.arrange_B3, 300);
    EXPECT_EQ(r.Effectively_buried_deep, 300);
    EXPECT_EQ(r.bearing_capacity_nsa2, 75.0f);
    EXPECT_EQ(r.arrange_H1, 600);
    EXPECT_EQ(r.arrange_H2, 1780);
    EXPECT_EQ(r.arrange_H3, 600);
}

TEST(LiftVerifyWall, PartsLayoutsAndStops)
{
    {
        WallLiftInput in = workedWall();
        in.liftPositionByRatio = true;
        // With the ratio switch on, the edge distance is a share of the length: 0.2 x 2200 = 440,
        // in place of 300.
        in.liftEdgeRatioA = in.liftEdgeRatioB = 0.2f;
        liftverify_wall r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.arrange_B1, 440);
        EXPECT_EQ(r.arrange_B3, 440);
    }
    {
        // Without rings nothing lifts the wall: no part, no capacity, the whole required load.
        WallLiftInput in = workedWall();
        in.ringPoints.clear();
        // Points and capacities are cleared together. Clearing the capacities alone ends in
        // kLiftNoLiftingParts instead, before the ring verdict.
        in.capacities.clear();
        liftverify_wall r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftLiftingPartFailed);
        EXPECT_EQ(r.lift_type_standard, "弯吊钩-2");
        EXPECT_EQ(r.lift_design_carry_capacity, 0);
        // No points are left to measure, so this 1320 is a preset and not a distance between
        // rings.
        EXPECT_EQ(r.arrange_B2, 1320);
        EXPECT_EQ(r.lift_load_fd_2, "30.000");
        EXPECT_EQ(r.max_lift_power, " 0.000");
        EXPECT_EQ(r.Compare_with_fd2, ">");
        EXPECT_EQ(r.pass_through_4, "不满足");
    }
    {
        // Without bolts: the example bolt, spans 600 / 1780 / 600 and s_x 2200.
        WallLiftInput in = workedWall();
        in.boltOffsets.clear();
        liftverify_wall r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.lift_type_2, "预埋螺栓");
        EXPECT_EQ(r.lift_type_standard_2, "锚栓-60-115");
        EXPECT_EQ(r.check_pull_out, "60.000");
        EXPECT_EQ(r.lift_length_S, "1780.000");
        // With no bolts to share it, the full 25 kN stands as the load of one anchor.
        EXPECT_EQ(r.lift_load_fd, "25.000");
    }
    {
        // Bolts that differ mainly in height do not lower s_x; one 1.2 m across does.
        WallLiftInput in = workedWall();
        // The second and third bolts are 1.1 apart across but 1.68 apart in height, so that pair
        // is passed over; counting it would give 1100.
        in.boltOffsets = {{0, 0.6f, 0}, {0.1f, 2.38f, 0}, {1.2f, 0.7f, 0}};
        liftverify_wall r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.lift_length_S, "1200.000");  // only the pair 1.2 m across and 0.1 m up counts
    }
    {
        // Bolts 3 mm apart across stop before the cone, with the first two verdicts decided.
        WallLiftInput in = workedWall();
        in.boltOffsets = {{0, 0.6f, 0}, {0.003f, 0.6f, 0}};
        liftverify_wall r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftDemouldEdgeSumTooLarge);
        EXPECT_EQ(r.lift_load_fd, "12.500");
        // The preset text: a computed area carries one decimal, as in "675000.0".
        EXPECT_EQ(r.vertebral_area_NC, "191100");
    }
}

TEST(LiftVerifyWall, MembersThatCannotBeChecked)
{
    struct Case {
        const char* what;
        void (*edit)(WallLiftInput&);
        int32_t code;
    };
    // Each edit spoils one field of the passing wall. The NaN case matters because ordered
    // comparisons with NaN are false, so a range test alone can let it through.
    const Case cases[] = {
        {"rings without a ring record", [](WallLiftInput& in) { in.hasRingProperty = false; }, kLiftNoLiftingParts},
        {"rings without capacities", [](WallLiftInput& in) { in.capacities.clear(); }, kLiftNoLiftingParts},
        {"bolts in no row", [](WallLiftInput& in) { in.boltsUp = 0; }, kLiftPartCountUnsupported},
        {"zero thickness", [](WallLiftInput& in) { in.thickness = 0; }, kLiftComputationError},
        {"rows at one height", [](WallLiftInput& in) { in.boltSpacing = 0; }, kLiftDemouldEdgeSumTooLarge},
        {"NaN bolt", [](WallLiftInput& in) { in.boltOffsets[1].x = std::numeric_limits<float>::quiet_NaN(); },
         kLiftComputationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallLiftInput in = workedWall();
        c.edit(in);
        liftverify_wall r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), c.code);
        EXPECT_EQ(r.nrkc, "");
        EXPECT_EQ(r.pass_through_4, "不满足");
    }
}

// Four lifting rings carry the wall as three: rings that hold a quarter of the load but not a
// third fail the lifting-ring check.
TEST(LiftVerifyWall, FourRingsCarryAsThree)
{
    WallLiftInput in = workedWall();
    in.ringPoints = {{-0.9f, 2.98f, 0}, {-0.3f, 2.98f, 0}, {0.3f, 2.98f, 0}, {0.9f, 2.98f, 0}};
    // 100000 kg per ring is far above the load, so this first run passes and serves only to read
    // the load per ring.
    in.capacities.assign(4, 100000.0f);
    liftverify_wall strong;
    strong.compute(in, LiftCheckSettings{});
    // Must hold before the text is parsed: std::stof throws if it finds no number.
    ASSERT_EQ(strong.pass_through_4, "满足");
    const float third = std::stof(strong.lift_load_fd_2);
    // The load is 30 / 3 = 10 kN per ring and 1 kN corresponds to 100 kg, so the rings get 900 kg,
    // or 9 kN: more than a quarter (7.5), less than a third.
    in.capacities.assign(4, 0.9f * third * 100.0f);
    liftverify_wall weak;
    const int32_t code = weak.compute(in, LiftCheckSettings{});
    EXPECT_NE(code, kLiftPassed);
    EXPECT_EQ(weak.pass_through_4, "不满足");
}

}  // namespace
}  // namespace zel
