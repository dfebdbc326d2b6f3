// Lifting-check result record of a stair flight (type flag 1024): every text, number, sign and verdict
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

class subStairStair;

// What the stair flight check reads of a flight (metres, the flight's profile plane X-Y).
struct StairLiftInput {
    std::string name;
    std::vector<VORN::Vector3> profile;  // vertices of the profile's first line
    float lowerEndA = 0, lowerEndB = 0, upperEndA = 0, upperEndB = 0;
    float flightWidth = 0;   // width of one piece of the flight
    float flightHeight = 0;  // rise of the flight's steps plus the extra height
    float waistThickness = 0.12f;
    float volume = 0;
    int32_t concreteGrade = 2;
    int32_t steelGrade = 2;
    float pinEdgeDistance = 0.2f;
    std::vector<float> pinRadii;     // lifting pins along the flight
    std::vector<float> liftPointXs;  // X of each lifting point position
    std::vector<float> hookRadii;    // turning hooks or side rings
    bool hookFromLibrary = true;
    std::string hookName;  // the hook record's name (after the lookup's fallback)
    bool hasHookProperty = false;
    int32_t hookType = 0;  // 3: lifting pin
    int32_t hookRow = 0;   // pin catalogue row of a kind-3 record
    float hookRadius = 0.007f;
    // The flight's rated capacity of each lifting pin (kg); absent: the pin catalogue's by the
    // pin's diameter.
    std::optional<std::vector<float>> pinCapacities;
    // The flight's weight (kg); absent: its concrete, volume x density.
    std::optional<float> weightKg;
};

struct liftverify_substair {
    // Fills the record from the flight and returns the result code: 1 passed; 0x2000000,
    // 0x40000, 0x80000, 0x100000 the first failed verdict (concrete stress, pin pull-out, pin
    // cone, hooks); 0x10000 a profile of fewer than 7 vertices (or degenerate); 256 no pin; 512
    // no lifting point; 1024 the end distances exceed the flight, or no hook record, or a hook
    // row outside the catalogue; 2048 no hook; 0x4000 a hook record name under 2 characters; 32
    // the flight narrower than its two pin edge distances. Call once on a fresh record.
    int32_t verify(subStairStair& flight);
    static StairLiftInput gather(subStairStair& flight);
    int32_t compute(const StairLiftInput& in, const LiftCheckSettings& settings);
    // Codes of the verdicts that failed, in the order of the result code.
    std::vector<int32_t> failedVerdicts() const;

    // The lifting pins' check as the result list shows it (not a report field).
    LiftPartCheck liftPart;

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "ST-30-37";
    int32_t stairs_length = 3860;
    int32_t stairs_height = 1680;
    int32_t stairs_width = 1830;
    LiftText stairs_bias = "24.0";
    LiftText stairs_volume = "0.7500";
    LiftText wall_thickness = "3.278";
    std::string concret_intensity = "C30";
    float concret_density = 25.0f;
    float powerRatio = 1.5f;
    float extractRatio = 1.2f;
    float vacuumRatio = 1.5f;
    float verticalAnle = 0.0f;
    float lift_safe = 4.0f;
    float concrete_damage_safe = 4.0f;
    float concert_intensityPecent = 75.0f;
    LiftText lift_type = "圆头吊钉";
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
    LiftText stairs_weight_1;
    LiftText Demodal_load_1;
    LiftText Demodal_load_2;
    LiftText lifting_load;
    LiftText max_load;
    LiftText L1_chu_cos = "940";
    LiftText L2_chu_cos = "2344";
    LiftText L3_chu_cos = "940";
    LiftText line_load;
    LiftText bending_moment;
    LiftText bending_moment_seat;
    LiftText bending_moment_max;
    LiftText Resistance_moment_w;
    LiftText tensile_stress_w;
    LiftText Demodal_check_lose;
    LiftText Compare_with_standard = "<";
    LiftText pass_through_1 = "满足";
    LiftText reciprocal_z;
    LiftText lift_load_fd;
    LiftText check_pull_out;
    LiftText Compare_with_fd;
    LiftText pass_through_2 = "满足";
    LiftText lift_length_S = "1098";
    LiftText Compare_with_3hef2 = "＞";
    LiftText Effectively_buried_deep_x3 = "345";
    LiftText whether_need = "不需要";
    LiftText whether_need_2 = "需要";
    LiftText Effectively_buried_deep_x3chu2 = "195";
    LiftText lift_edge_D2_min = "366";
    LiftText Compare_with_3chu2hef2 = "<";
    LiftText mark1 = "1";
    LiftText mark2;
    LiftText Compare_with_one = "<";
    LiftText compare_ren = "1";
    LiftText mark3;
    LiftText vertebral_area_NC = "191100";
    LiftText vertebral_area_NC0 = "152100";
    LiftText norkc;
    LiftText nrkc;
    LiftText ratio_nrkc_concrete_damage_safe;
    LiftText Compare_with_fd_N = "<";
    LiftText FD_MultiRatio;
    LiftText lift_load_fd_N;
    LiftText pass_through_3 = "满足";
    LiftText lift_load_fd_2;
    LiftText max_lift_power;
    LiftText Compare_with_fd2 = "<";
    LiftText pass_through_4 = "不满足";
    LiftText pass_through_5 = "满足";
    LiftText pass_through_6 = "满足";
    LiftText pass_through_7 = "满足";
    LiftText pass_through_8 = "不满足";
    LiftText Demodal_check_loseDisplay;
    LiftText tensile_stress_wDisplay;
    LiftText check_pull_outDisplay;
    LiftText lift_load_fdDisplay;
    LiftText ratio_nrkc_concrete_damage_safeDisplay;
    LiftText lift_load_fd_NDisplay;
    LiftText max_lift_powerDisplay;
    LiftText lift_load_fd_2Display;
};

}  // namespace zel
