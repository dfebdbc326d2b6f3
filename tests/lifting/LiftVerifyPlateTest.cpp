#include "lifting/liftverify_plate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace zel {
namespace {

// A 3000 x 2000 x 60 panel of C30 with HRB400 bars (10 bars along the length 200 apart, 15
// across), three B80-like truss bars 600 apart across (height 80, chords 10 / 8, web 6, bottom
// chords 70 apart, their centres 25 mm above the underside) and lifting points in rows along the
// length (alongRows of them, 1.8 m end to end) and across (acrossRows, 1.2 m). With swapXZ the
// same panel lies with its length along Z.
PlateLiftInput workedPanel(int alongRows, int acrossRows, bool rings, bool swapXZ = false)
{
    auto P = [swapXZ](float along, float y, float across) {
        return swapXZ ? VORN::Vector3(across, y, along) : VORN::Vector3(along, y, across);
    };
    PlateLiftInput in;
    in.name = "1F-YB1";
    in.outline = {P(-1.5f, 0, -1.0f), P(1.5f, 0, -1.0f), P(1.5f, 0, 1.0f), P(-1.5f, 0, 1.0f)};
    in.volume = 0.36f;
    in.weightKg = 900.0f;
    PlateLiftInput::BarGroup along, across;
    along.exists = across.exists = true;
    along.firstRadius = across.firstRadius = 0.004f;
    for (int i = 0; i < 10; ++i)
        along.offsets.push_back(P(0, 0.025f, -0.9f + 0.2f * float(i)));
    for (int i = 0; i < 15; ++i)
        across.offsets.push_back(P(-1.4f + 0.2f * float(i), 0.033f, 0));
    (swapXZ ? in.barsZ : in.barsX) = along;
    (swapXZ ? in.barsX : in.barsZ) = across;
    in.hasTrussGroup = true;
    for (float z : {0.0f, -0.6f, 0.6f}) {
        PlateLiftInput::Truss t;
        t.reference = P(0, 0.02f, z);
        t.hasChords = true;
        t.topRadius = 0.005f;
        t.webRadius = 0.003f;
        t.bottomRadius = 0.004f;
        t.topFirst = P(-1.4f, 0.096f, z);
        t.bottomFirst = P(-1.4f, 0.025f, z - 0.035f);
        t.secondBottomFirst = P(-1.4f, 0.025f, z + 0.035f);
        t.bottomVertexY = {0.025f, 0.025f};
        t.specName = "B80";
        t.width = 0.07f;
        in.trusses.push_back(t);
    }
    std::vector<VORN::Vector3>& points = rings ? in.ringOffsets : in.trussLiftPoints;
    for (int i = 0; i < alongRows; ++i)
        for (int j = 0; j < acrossRows; ++j)
            points.push_back(P(-0.9f + 1.8f * float(i) / float(alongRows - 1), 0.06f,
                               -0.6f + 1.2f * float(j) / float(acrossRows - 1)));
    in.firstRingRadius = 0.007f;
    in.firstRingExtent = 0.826f;
    return in;
}

TEST(LiftVerifyPlate, FourTrussPoints)
{
    liftverify_plate r;
    int32_t key = -2;
    ASSERT_EQ(r.compute(workedPanel(2, 2, false), LiftCheckSettings{}, &key), kLiftPassed);
    EXPECT_EQ(key, kLiftTemplatePlate4Points);
    const std::pair<std::string, const char*> texts[] = {
        {r.volum_m3, "0.360"},
        {r.wight_t, "0.900"},
        {r.concret_intensity, "C30"},
        {r.rb_intensity_l, "HRB400"},
        {r.rb_place_top, "沿宽度方向钢筋在上"},
        {r.wk_type, "B80"},
        {r.wk_spaces, "400.0, 600.0*2, 400.0"},
        {r.lift_type, "桁架加强筋"},
        {r.lift_intensity, "HRB400"},
        {r.lift_choice, "吊点"},
        {r.lift_quantity, "4"},
        {r.whether_all_su, "否"},
        {r.distance_bottom, "13+8+80-0.5*10=96"},
        {r.distance_parallel, "80-0.5*10-0.5*8=71"},
        {r.rb_toptobottom_centreofform, "80-0.5*10-0.5*8=71"},
        {r.width_bO, "78-8=70"},
        {r.width_SOL, "600-70=530"},
        {r.width_be, "70+237+237=544"},
        {r.area_rb_Parallel, "0.25*Pi*8^2*2=100.5"},
        {r.rb_pcconcrete_modulusofelasticity, "200000/30000=6.667"},
        {r.Neutral_axis_distance, "30.8"},
        {r.Board_self, "0.360*25.00=9.00"},
        {r.Demodal_load1, "1.2*9.00+1.5*3.00*2.00=19.80"},
        {r.Demodal_load2, "9.00*1.5=13.50"},
        {r.standard_load, "19.80"},
        {r.L1_suspension_centre_1, "600.0"},
        {r.L2_suspension_centre_1, "1800.0"},
        {r.B1_Vertical_lifting_1, "400.0"},
        {r.B2_Vertical_lifting_1, "1200.0"},
        {r.bending_moment_mid, "0.404"},
        {r.bending_moment_seaTDisplay, "-0.323"},
        {r.tensile_stress_wo, "1.031"},
        {r.tensile_stress_wc, "-0.780"},
        {r.Demodal_check_lose, "1.507"},
        {r.Compare_the_ftk_results_1, "满足"},
        {r.bending_moment_mid_p, "0.179"},
        {r.tensile_stress_p, "0.550"},
        {r.bending_moment_top_rBDisplay, "7.412"},
        {r.bending_moment_top_alloWDisplay, "1.043"},
        {r.bending_moment_bottom_rBDisplay, "3.807"},
        {r.length_rb_lr, "64.415"},
        {r.rb_mid_radius, "0.25ds=1.500"},
        {r.shear_force_mid_alloWDisplay, "5.747"},
        {r.shear_force_maXDisplay, "1.615"},
        {r.reciprocal_z, "1.000"},
        {r.lift_load_fd, "3.600"},  // 1.2 x 9 kN, three of the four points carry the panel
        {r.lift_load_fd_max, "15.000/4.000=3.750"},
        {r.Compare_size, "<"},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
    for (const LiftText* verdict : {&r.Compare_the_results_1, &r.Compare_the_results_2, &r.Compare_the_results_3,
                                       &r.Compare_the_results_4, &r.Compare_the_results_5})
        EXPECT_EQ(*verdict, "满足");
    EXPECT_EQ(r.lengthh, 3000);
    EXPECT_EQ(r.widthh, 2000);
    EXPECT_EQ(r.height_total, 130);
    EXPECT_EQ(r.height_prefab, 60);
    EXPECT_EQ(r.height_onsite, 70);
    EXPECT_EQ(r.protectionThickness, 15);
    EXPECT_EQ(r.rb_dimeter_l, 8);
    EXPECT_EQ(r.rb_space_l, 200);
    EXPECT_EQ(r.wk_height, 80);
    EXPECT_EQ(r.wk_width, 78);
    EXPECT_EQ(r.wk_dimeter_top, 10);
    EXPECT_EQ(r.wk_dimeter_kweb, 6);
    EXPECT_EQ(r.lift_length, 280);
    EXPECT_EQ(r.lift_diameter, 8);
    EXPECT_EQ(r.Resistance_moment_w, 326292);
}

TEST(LiftVerifyPlate, LayoutsTurnedPanelsAndRings)
{
    // The panel turned along Z reads the same.
    liftverify_plate x, z;
    x.compute(workedPanel(2, 2, false), LiftCheckSettings{});
    z.compute(workedPanel(2, 2, false, true), LiftCheckSettings{});
    for (auto member : {&liftverify_plate::wk_spaces, &liftverify_plate::L1_suspension_centre_1,
                        &liftverify_plate::L2_suspension_centre_1, &liftverify_plate::B1_Vertical_lifting_1,
                        &liftverify_plate::bending_moment_mid, &liftverify_plate::tensile_stress_p,
                        &liftverify_plate::Neutral_axis_distance, &liftverify_plate::area_rb_Parallel})
        EXPECT_EQ(x.*member, z.*member);
    EXPECT_EQ(z.lengthh, 3000);

    // Three rows along the length: two spans of 900, three-row moments, template 2.
    {
        liftverify_plate r;
        int32_t key = -2;
        r.compute(workedPanel(3, 2, false), LiftCheckSettings{}, &key);
        EXPECT_EQ(key, kLiftTemplatePlate6Points);
        EXPECT_EQ(r.L2_suspension_centre_1, "900.0");
        EXPECT_EQ(r.L2_suspension_centre_2, "900.0");
        EXPECT_NE(r.bending_moment_mid_2, "");
        // Across the length the panel still hangs on two rows: its own moments, not the
        // three-row ones along.
        EXPECT_EQ(r.bending_moment_mid_p, "0.179");
        EXPECT_EQ(r.bending_moment_seat_p, "-1.795*0.400^2/2=-0.144");
        EXPECT_EQ(r.shear_force_maXDisplay, r.shear_force_max_2);
        EXPECT_EQ(r.bending_moment_seat.str().rfind("-", 0), 0u);  // the text keeps its form
    }
    // Two rows along and three across: the span stays whole.
    {
        liftverify_plate r;
        int32_t key = -2;
        r.compute(workedPanel(2, 3, false), LiftCheckSettings{}, &key);
        EXPECT_EQ(key, kLiftTemplatePlate4Points);
        EXPECT_EQ(r.L2_suspension_centre_1, "1800.0");
        EXPECT_EQ(r.bending_moment_mid, "0.404");
    }
    // 3 x 3 is accepted.
    {
        liftverify_plate r;
        int32_t key = -2;
        EXPECT_EQ(r.compute(workedPanel(3, 3, true), LiftCheckSettings{}, &key), kLiftPassed);
        EXPECT_EQ(key, kLiftTemplatePlate6Rings);
    }
    // Rings: four of 14 mm, counted as the setting says but never more than three of them.
    for (int count : {3, 4, 5}) {
        LiftCheckSettings s;
        s.liftCount = count;
        liftverify_plate r;
        int32_t key = -2;
        EXPECT_EQ(r.compute(workedPanel(2, 2, true), s, &key), kLiftPassed);
        EXPECT_EQ(key, kLiftTemplatePlate4Rings);
        EXPECT_EQ(r.lift_choice, "吊钩");
        EXPECT_EQ(r.lift_type, "直吊钩");
        EXPECT_EQ(r.lift_diameter, 14);
        EXPECT_EQ(r.lift_length, 826);
        EXPECT_EQ(r.whether_all_su, count == 4 ? "是" : "否");
        EXPECT_EQ(r.lift_load_fd, "3.600");
        EXPECT_EQ(r.lift_load_fd_max, "0.25*PI*14.0^2*2*65.000/1000=20.012");
        EXPECT_EQ(r.rings_number_weighted, 3);
        EXPECT_EQ(r.lift_quantity_weighted, "3");
    }
    // A truss lifting bar of 0.0045 m radius is 9 mm.
    {
        PlateLiftInput in = workedPanel(2, 2, false);
        in.trussLiftBarRadius = 0.0045f;
        liftverify_plate r;
        r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.lift_diameter, 9);
    }
    // A sling at 60 degrees.
    {
        LiftCheckSettings s;
        s.liftAngle = 60;
        liftverify_plate r;
        r.compute(workedPanel(2, 2, false), s);
        EXPECT_EQ(r.verticalAnle, 30.0f);
        EXPECT_EQ(r.reciprocal_z, "1.155");
    }
}

TEST(LiftVerifyPlate, FailedVerdictsGiveTheirCodes)
{
    {
        // A heavy panel: the lifting points fail, the code says so.
        PlateLiftInput in = workedPanel(2, 2, false);
        in.volume = 0.62f;
        in.weightKg = 1550.0f;
        liftverify_plate r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftLiftingPartFailed);
        EXPECT_EQ(r.Compare_the_results_5, "不满足");
        EXPECT_EQ(r.Compare_size, ">");
    }
    {
        // Overhangs of 1.45 m crack the concrete over the points before any truss verdict fails.
        PlateLiftInput in = workedPanel(2, 2, true);
        for (VORN::Vector3& p : in.ringOffsets)
            p.x *= 0.05f / 0.9f;
        liftverify_plate r;
        const int32_t code = r.compute(in, LiftCheckSettings{});
        EXPECT_EQ(r.Compare_the_ftk_results_1, "不满足");
        EXPECT_TRUE(code == kLiftConcreteTension || (code >= kLiftTopChordYield && code <= kLiftWebBuckling)) << code;
        if (r.Compare_the_results_1 == "满足" && r.Compare_the_results_2 == "满足" &&
            r.Compare_the_results_3 == "满足" && r.Compare_the_results_4 == "满足") {
            EXPECT_EQ(code, kLiftConcreteTension);
        }
    }
    {
        // A web bar too weak for the shear: the web verdict, its own code.
        PlateLiftInput in = workedPanel(2, 2, false);
        for (auto& t : in.trusses)
            t.webRadius = 0.0015f;
        liftverify_plate r;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}), kLiftWebBuckling);
        EXPECT_EQ(r.Compare_the_results_4, "不满足");
    }
}

TEST(LiftVerifyPlate, PanelsThatCannotBeChecked)
{
    struct Case {
        const char* what;
        void (*edit)(PlateLiftInput&);
        int32_t code;
    };
    const Case cases[] = {
        {"no outline", [](PlateLiftInput& in) { in.outline.clear(); }, kLiftComputationError},
        {"no truss group", [](PlateLiftInput& in) { in.hasTrussGroup = false; }, kLiftNoTrussBars},
        {"no truss bar", [](PlateLiftInput& in) { in.trusses.clear(); }, kLiftNoTrussBars},
        {"chordless truss bar", [](PlateLiftInput& in) { in.trusses[1].hasChords = false; }, kLiftNoTrussBars},
        {"no lifting point", [](PlateLiftInput& in) { in.trussLiftPoints.clear(); }, kLiftNoLiftingParts},
        {"one row along", [](PlateLiftInput& in) { for (auto& p : in.trussLiftPoints) p.x = 0; },
         kLiftPartCountUnsupported},
        {"four rows along",
         [](PlateLiftInput& in) {
             in.trussLiftPoints.push_back({-0.3f, 0, -0.6f});
             in.trussLiftPoints.push_back({0.3f, 0, -0.6f});
         },
         kLiftPartCountUnsupported},
        {"NaN point", [](PlateLiftInput& in) { in.trussLiftPoints[0].x = std::numeric_limits<float>::quiet_NaN(); },
         kLiftComputationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlateLiftInput in = workedPanel(2, 2, false);
        c.edit(in);
        liftverify_plate r;
        int32_t key = -2;
        EXPECT_EQ(r.compute(in, LiftCheckSettings{}, &key), c.code);
        EXPECT_EQ(key, -1);
        EXPECT_EQ(r.Board_self, "9");  // the example value stays
        EXPECT_EQ(r.Compare_the_results_2, "不满足");
    }
    liftverify_plate r;
    EXPECT_EQ(r.verify(nullptr), 0);
}

// Four lifting rings carry the panel as three whatever the setting counts: 5 mm rings hold
// 2.553 kN, more than a quarter (2.250 kN) of the load and less than a third (3.000 kN), and fail.
TEST(LiftVerifyPlate, FourRingsCarryAsThree)
{
    for (int counted : {3, 4, 6}) {
        SCOPED_TRACE(counted);
        PlateLiftInput in = workedPanel(2, 2, true);
        in.firstRingRadius = 0.0025f;
        LiftCheckSettings s;
        s.liftCount = counted;
        s.liftCoefficientA = 1.0f;  // the weight itself, so that the shares above hold
        liftverify_plate r;
        int32_t key = -2;
        EXPECT_EQ(r.compute(in, s, &key), kLiftLiftingPartFailed);
        EXPECT_EQ(r.lift_load_fd, "3.000");
        EXPECT_EQ(r.lift_load_fd_max, "0.25*PI*5.0^2*2*65.000/1000=2.553");
        EXPECT_EQ(r.Compare_the_results_5, "不满足");
        EXPECT_EQ(r.rings_number_weighted, 3);
        EXPECT_EQ(r.lift_quantity, "4");
        EXPECT_EQ(r.lift_quantity_weighted, "3");
    }
}

}  // namespace
}  // namespace zel
