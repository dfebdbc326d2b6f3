// Lifting-check result record of a slab panel (type flag 0x100000, also each panel of a slab region): every text, number, sign and verdict
// its Word report shows. Constructed with an example member's values; the check overwrites what it
// computes, the rest keeps the example value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lifting/LiftCheckRules.h"
#include "lifting/LiftText.h"
#include "vorn/core/Vector3.h"

namespace zel {

class subPlate;

// What the slab check reads of a precast panel (metres, kilograms, the panel's frame; X-Z is the
// plan, Y points up).
struct PlateLiftInput {
    std::string name;
    std::vector<VORN::Vector3> outline;  // vertices of the outline's first line
    float volume = 0;
    float weightKg = 0;
    // The slab settings in force.
    float panelThickness = 0.06f, toppingThickness = 0.07f, cover = 0.015f;
    int32_t concreteGrade = 2, barGrade = 2;
    float barSpacingX = 0.2f, barSpacingZ = 0.2f;
    float trussLiftBarLength = 0.28f, trussLiftBarRadius = 0.004f;
    // The two bottom-bar groups: bars running along X and along Z.
    struct BarGroup {
        bool exists = false;
        std::vector<VORN::Vector3> offsets;
        float firstRadius = 0;
    };
    BarGroup barsX, barsZ;
    // Truss bars in list order: reference point, chord radii and first vertices (top chord,
    // first web bar, first and second bottom chord), the first bottom chord's vertex heights.
    struct Truss {
        VORN::Vector3 reference = VORN::Vector3::ZERO;
        bool hasChords = false;  // top, web and both bottom chords present with a vertex
        float topRadius = 0, webRadius = 0, bottomRadius = 0;
        VORN::Vector3 topFirst = VORN::Vector3::ZERO, bottomFirst = VORN::Vector3::ZERO;
        VORN::Vector3 secondBottomFirst = VORN::Vector3::ZERO;
        std::vector<float> bottomVertexY;
        std::string specName;
        float width = 0;
    };
    bool hasTrussGroup = false;
    std::vector<Truss> trusses;
    std::string topChordGrade = "HRB400", bottomChordGrade = "HRB400", webGrade = "HPB300";
    // Lifting: the truss lifting points (scene positions) win over the lifting rings (offsets).
    std::vector<VORN::Vector3> trussLiftPoints;
    std::vector<VORN::Vector3> ringOffsets;
    float firstRingRadius = 0;
    float firstRingExtent = -1;  // largest box extent of the first ring's shape; < 0 without lines
    // The panel's rated capacity (kg) of each truss lifting point and of each ring, in the order
    // of the points and rings above; absent: the setting's for a truss point, the ring rule's for
    // a ring.
    std::optional<std::vector<float>> pointCapacities, ringCapacities;
};

struct liftverify_plate {
    // Fills the record from the panel and returns the result code: 1 passed; 0x200000,
    // 0x400000, 0x800000, 0x1000000 the first failed truss verdict; then 0x2000000 a failed
    // concrete verdict and 0x10000000 a failed lifting part; 16 no (usable) truss bar; 4 no
    // lifting point or ring; 8 lifting rows not 2 or 3 each way; 0x400 a degenerate outline.
    // templateKey (when given) receives the panel's report template: 0/1 four truss points /
    // rings, 2/3 three rows along the length; -1 when the layout was not reached. Null panel: 0.
    int32_t verify(subPlate* panel, int32_t* templateKey = nullptr);
    static PlateLiftInput gather(subPlate& panel);
    int32_t compute(const PlateLiftInput& in, const LiftCheckSettings& settings, int32_t* templateKey = nullptr);
    // Codes of the verdicts that failed, in the order of the result code.
    std::vector<int32_t> failedVerdicts() const;

    // The lifting points' check as the result list shows it (not a report field).
    LiftPartCheck liftPart;

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "2YB-1";
    LiftText volum_m3 = "0.36";
    LiftText wight_t = "0.9";
    int32_t lengthh = 30000;
    int32_t widthh = 2000;
    int32_t height_total = 130;
    int32_t height_prefab = 60;
    int32_t height_onsite = 70;
    std::string concret_intensity = "C30";
    int32_t protectionThickness = 15;
    std::string rb_intensity_l = "HRB400";
    std::string rb_intensity_w = "HRB400";
    int32_t rb_dimeter_l = 8;
    int32_t rb_dimeter_w = 8;
    int32_t rb_space_l = 150;
    int32_t rb_space_w = 150;
    LiftText rb_place_top = "沿宽度方向钢筋在上";
    std::string wk_type = "B80";
    LiftText wk_spaces = "210, 600*3, 210";
    int32_t wk_height = 80;
    int32_t wk_width = 70;
    int32_t wk_dimeter_top = 10;
    int32_t wk_dimeter_bottom = 8;
    int32_t wk_dimeter_kweb = 6;
    std::string wk_intensity_top = "HRB400";
    std::string wk_intensity_bottom = "HRB400";
    std::string wk_intensity_kwb = "HPB300";
    LiftText lift_type = "直吊钩";
    std::string lift_intensity = "HPB300";
    int32_t lift_length = 826;
    int32_t lift_diameter = 14;
    float concret_density = 25.0f;
    float powerRatio = 1.5f;
    float extractRatio = 1.2f;
    float vacuumRatio = 1.5f;
    float verticalAnle = 0.0f;
    float concert_intensityPecent = 75.0f;
    LiftText whether_all_su = "否";
    int32_t rings_number_weighted = 3;
    LiftText rb_area_top;
    LiftText rb_area_bottom;
    LiftText rb_area_webmember;
    LiftText distance_bottom;
    LiftText distance_parallel;
    LiftText rb_toptobottom_centreofform;
    LiftText width_bO;
    LiftText width_SOL;
    LiftText width_SOR;
    LiftText width_b1;
    LiftText width_b2;
    LiftText width_be;
    LiftText area_rb_Parallel;
    LiftText rb_pcconcrete_modulusofelasticity;
    LiftText Neutral_axis_distance;
    LiftText moment_inertia;
    LiftText Resistance_moment_wc;
    LiftText Resistance_moment_wo;
    LiftText Resistance_moment_wt;
    int32_t Resistance_moment_w = 0;
    LiftText Board_self = "9";
    LiftText Demodal_load1 = "19.80";
    LiftText Demodal_load2 = "13.50";
    LiftText Lifting_load = "13.50";
    LiftText standard_load = "19.80";
    LiftText L1_suspension_centre_1;
    LiftText L1_suspension_centre_2;
    LiftText L2_suspension_centre_1;
    LiftText L2_suspension_centre_2;
    LiftText line_load;
    LiftText bending_moment_mid;
    LiftText bending_moment_miDDisplay;
    LiftText bending_moment_seat;
    LiftText bending_moment_seaTDisplay;
    LiftText bending_moment_mid_2;
    LiftText bending_moment_mid_2Display;
    LiftText compare_with_0 = ">";
    LiftText bending_moment_seat_2;
    LiftText shear_force_max;
    LiftText shear_force_max_2;
    LiftText shear_force_maXDisplay;
    LiftText tensile_stress_wo;
    LiftText tensile_stress_wo_2;
    LiftText tensile_stress_wc;
    LiftText tensile_stress_wc_2;
    LiftText Demodal_check_lose;
    LiftText Compare_with_standard = ">";
    LiftText Compare_with_standard2 = ">";
    LiftText Compare_the_ftk_results_1 = "满足";
    LiftText Compare_the_ftk_results_2 = "满足";
    LiftText B1_Vertical_lifting_1;
    LiftText B1_Vertical_lifting_2;
    LiftText B2_Vertical_lifting_1;
    LiftText B2_Vertical_lifting_2;
    LiftText bending_moment_mid_p;
    LiftText bending_moment_seat_p;
    LiftText tensile_stress_p;
    LiftText bending_moment_top_rb;
    LiftText bending_moment_top_rBDisplay;
    LiftText bending_moment_Allow_instability;
    LiftText ratio_rbandradius;
    LiftText rb_top_radius;
    LiftText bending_moment_top_allow;
    LiftText bending_moment_top_alloWDisplay;
    LiftText bending_moment_bottom_rb;
    LiftText bending_moment_bottom_rBDisplay;
    LiftText angle_1;
    LiftText angle_2;
    LiftText tensile_stress_rb_mid;
    LiftText ratio_rb_mid;
    LiftText length_rb_lr;
    LiftText rb_mid_radius;
    LiftText length_tr;
    LiftText shear_force_N;
    LiftText shear_force_mid_allow;
    LiftText shear_force_mid_alloWDisplay;
    LiftText Compare_the_results_1 = "满足";
    LiftText Compare_the_results_2 = "不满足";
    LiftText Compare_the_results_3 = "满足";
    LiftText Compare_the_results_4 = "满足";
    LiftText lift_choice = "吊点";
    int32_t lift_design_load_carrying_capacity = 0;
    LiftText lift_quantity = "4";
    LiftText lift_quantity_weighted = "3";
    LiftText reciprocal_z;
    LiftText lift_load_fd;
    LiftText lift_load_fd_max;
    LiftText Compare_size = "<";
    LiftText Compare_the_results_5 = "满足";
};

}  // namespace zel
