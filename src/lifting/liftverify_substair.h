// Lifting-check result record of a stair flight (type flag 1024): every text, number, sign and verdict
// its Word report shows. Constructed with an example member's values; the check overwrites what it
// computes, the rest keeps the example value.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

struct liftverify_substair {
    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "ST-30-37";
    int32_t stairs_length = 3860;
    int32_t stairs_height = 1680;
    int32_t stairs_width = 1830;
    std::string stairs_bias = "24.0";
    std::string stairs_volume = "0.7500";
    std::string wall_thickness = "3.278";
    std::string concret_intensity = "C30";
    float concret_density = 25.0f;
    float powerRatio = 1.5f;
    float extractRatio = 1.2f;
    float vacuumRatio = 1.5f;
    float verticalAnle = 0.0f;
    float lift_safe = 4.0f;
    float concrete_damage_safe = 4.0f;
    float concert_intensityPecent = 75.0f;
    std::string lift_type = "圆头吊钉";
    std::string lift_type_standard = "吊钉-39-120";
    int32_t lift_diameter = 10;
    int32_t Effectively_buried_deep = 130;
    float bearing_capacity_nsa2 = 39.0f;
    int32_t arrange_L1 = 859;
    int32_t arrange_L2 = 2142;
    int32_t arrange_L3 = 859;
    std::string lift_type_2 = "弯吊钩";
    std::string lift_type_standard_2 = "弯吊钩-1";
    int32_t lift_diameter_knockout = 6;
    std::string lift_intensity = "HPB300";
    float lift_design_carry_capacity = 65.0f;
    int32_t lift_number = 2;
    int32_t arrange_B1 = 859;
    int32_t arrange_B2 = 2142;
    int32_t arrange_B3 = 859;
    std::string stairs_weight_1;
    std::string Demodal_load_1;
    std::string Demodal_load_2;
    std::string lifting_load;
    std::string max_load;
    std::string L1_chu_cos = "940";
    std::string L2_chu_cos = "2344";
    std::string L3_chu_cos = "940";
    std::string line_load;
    std::string bending_moment;
    std::string bending_moment_seat;
    std::string bending_moment_max;
    std::string Resistance_moment_w;
    std::string tensile_stress_w;
    std::string Demodal_check_lose;
    std::string Compare_with_standard = "<";
    std::string pass_through_1 = "满足";
    std::string reciprocal_z;
    std::string lift_load_fd;
    std::string check_pull_out;
    std::string Compare_with_fd;
    std::string pass_through_2 = "满足";
    std::string lift_length_S = "1098";
    std::string Compare_with_3hef2 = "＞";
    std::string Effectively_buried_deep_x3 = "345";
    std::string whether_need = "不需要";
    std::string whether_need_2 = "需要";
    std::string Effectively_buried_deep_x3chu2 = "195";
    std::string lift_edge_D2_min = "366";
    std::string Compare_with_3chu2hef2 = "<";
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
    std::string FD_MultiRatio;
    std::string lift_load_fd_N;
    std::string pass_through_3 = "满足";
    std::string lift_load_fd_2;
    std::string max_lift_power;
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
