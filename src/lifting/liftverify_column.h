// Lifting-check result record of a column (type flag 8192): every text, number, sign and verdict
// its Word report shows. Constructed with an example member's values; the check overwrites what it
// computes, the rest keeps the example value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lifting/LiftCheckRules.h"

namespace zel {

class Column2;

// What the column check reads of a column (metres, kilograms). y runs along the column; the pin
// points are measured from the body's centre.
struct ColumnLiftInput {
    std::string name;
    float halfX = 0, halfY = 0, halfZ = 0;
    float volume = 0;
    int32_t concreteGrade = -1;
    bool hasRingProperty = false;
    int32_t ringType = 0;  // 3: lifting pin
    std::string ringName;
    std::vector<float> ringRadii;  // one per lifting ring
    std::vector<float> capacities;
    struct Pin {
        float radius = 0;
        float y = 0;
    };
    std::vector<Pin> pins;  // demoulding pins
    float pinLowerEndDistance = 0.63f;
    float pinUpperEndDistance = 0.63f;
    float pinEdgeDistance = 0.15f;
    int32_t pinFaces = -1;
};

struct liftverify_column {
    // Fills the record from the column and returns the result code: 1 passed; 0x2000000,
    // 0x4000000, 0x8000000, 0x10000000 the first failed verdict (concrete stress, pin pull-out,
    // pin cone, lifting part); 64 no pin face; 32 the face narrower than its two edge distances;
    // 4 lifting rings without a ring record or capacity; 8 one pin without end distances; 0x400 a
    // degenerate body. Call once on a fresh record.
    int32_t verify(Column2& column);
    static ColumnLiftInput gather(Column2& column);
    int32_t compute(const ColumnLiftInput& in, const LiftCheckSettings& settings);

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "YZZ-1";
    int32_t length = 3000;
    int32_t width = 500;
    int32_t height_total = 500;
    std::string column_volume = "0.7500";
    std::string concret_intensity = "C30";
    float concret_density = 25.0f;
    float powerRatio = 1.5f;
    float extractRatio = 1.2f;
    float vacuumRatio = 1.5f;
    float verticalAnle = 0.0f;
    float lift_safe = 4.0f;
    float concrete_damage_safe = 4.0f;
    float concert_intensityPecent = 75.0f;
    std::string lift_type = "弯吊钩";
    std::string lift_type_standard = "弯吊钩-1";
    int32_t lift_diameter = 6;
    std::string lift_intensity = "HPB300";
    int32_t lift_design_carry_capacity = 65;
    int32_t lift_number = 2;
    std::string lift_type_knockout = "圆头吊钉";
    std::string lift_type_standard_knockout = "吊钉-39-120";
    int32_t lift_diameter_knockout = 10;
    int32_t Effectively_buried_deep = 130;
    float bearing_capacity_nsa2 = 39.0f;
    int32_t arrange_L1 = 600;
    int32_t arrange_L2 = 1800;
    int32_t arrange_L3 = 600;
    std::string column_weight_1;
    std::string Demodal_load_1;
    std::string Demodal_load_2;
    std::string lifting_load;
    std::string max_load;
    std::string L1_span_length = "600";
    std::string L2_span_length = "1800";
    std::string L3_span_length = "600";
    std::string line_load;
    std::string bending_moment;
    std::string bending_moment_seat;
    std::string bending_moment_max;
    std::string Resistance_moment_w;
    std::string tensile_stress_w;
    std::string Demodal_check_lose;
    std::string Compare_with_standard = ">";
    std::string pass_through_1 = "满足";
    std::string reciprocal_z;
    std::string lift_load_fd;
    std::string check_pull_out;
    std::string Compare_with_fd;
    std::string pass_through_2 = "满足";
    std::string Compare_with_3hef = ">";
    std::string Effectively_buried_deep_x3 = "130";
    std::string whether_need = "不需要";
    std::string lift_step_D2 = "100";
    std::string Compare_with_3hef2 = ">";
    std::string whether_need_2 = "需要";
    std::string Effectively_buried_deep_x3Chu2 = "130";
    std::string lift_edge_D2 = "100";
    std::string Compare_with_3Chu2hef2 = "<";
    std::string mark1 = "1";
    std::string mark2;
    std::string Compare_with_one = "<";
    std::string compare_ren = "1";
    std::string mark3;
    std::string vertebral_area_NC = "191100";
    std::string vertebral_area_NC0 = "152100";
    std::string norkc;
    std::string nrkc;
    std::string ratio_nrkc_concrete_damage_safe;
    std::string Compare_with_fd_N = "<";
    std::string lift_load_fd_N;
    std::string FD_MultiRatio;
    std::string pass_through_3 = "满足";
    std::string lift_load_fd_2;
    std::string max_lift_power;
    std::string max_lift_power_rc;
    std::string Compare_with_fd2 = "<";
    std::string pass_through_4 = "不满足";
    std::string pass_through_5 = "满足";
    std::string pass_through_6 = "满足";
    std::string pass_through_7 = "满足";
    std::string pass_through_8 = "不满足";
    std::string Demodal_check_loseDisplay;
    std::string tensile_stress_wDisplay;
    std::string check_pull_outDisplay;
    std::string lift_load_fdDisplay;
    std::string ratio_nrkc_concrete_damage_safeDisplay;
    std::string lift_load_fd_NDisplay;
    std::string max_lift_powerDisplay;
    std::string lift_load_fd_2Display;
};

}  // namespace zel
