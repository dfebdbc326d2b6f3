// Lifting-check result record of a prefabricated wall (type flag 0x8000): every text, number, sign and verdict
// its Word report shows. Constructed with an example member's values; the check overwrites what it
// computes, the rest keeps the example value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lifting/LiftCheckRules.h"
#include "lifting/LiftText.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Wall_prefab3D;

// What the wall check reads of a prefabricated wall (metres, kilograms, the wall's frame).
struct WallLiftInput {
    std::string name;
    float length = 0, height = 0, thickness = 0;  // the precast size
    float volume = 0;
    float weightKg = 0;
    int32_t concreteGrade = -1;
    // Lifting rings: the ring record, each ring's point (offset plus its shape's first vertex).
    bool hasRingProperty = false;
    int32_t ringType = 0;  // 3: lifting pin
    std::string ringName;
    int32_t ringSteelGrade = 0;
    std::vector<VORN::Vector3> ringPoints;
    float firstRingRadius = 0;
    std::vector<float> capacities;
    float liftEdgeDistanceA = 0.3f, liftEdgeDistanceB = 0.3f;
    float liftEdgeRatioA = 0.15f, liftEdgeRatioB = 0.15f;
    bool liftPositionByRatio = false;
    // Embedded bolts of the demoulding lift, in rows along the height.
    std::vector<VORN::Vector3> boltOffsets;
    float firstBoltRadius = 0;
    float boltEdgeDistanceA = 0.3f, boltEdgeDistanceB = 0.3f;
    float boltStartDistance = 0.55f, boltSpacing = 1.39f;
    int32_t boltsAcross = 2, boltsUp = 2;
};

struct liftverify_wall {
    // Fills the record from the wall and returns the result code: 1 passed; 0x2000000,
    // 0x4000000, 0x8000000, 0x10000000 the first failed verdict (concrete stress, bolt pull-out,
    // bolt cone, lifting ring); 32 bolts closer than 5 mm or a negative row spacing; 4 rings
    // without a ring record or capacity; 8 bolts in no row or column; 0x400 a degenerate body.
    // Call once on a fresh record.
    int32_t verify(Wall_prefab3D& wall);
    static WallLiftInput gather(Wall_prefab3D& wall);
    int32_t compute(const WallLiftInput& in, const LiftCheckSettings& settings);
    // Codes of the verdicts that failed, in the order of the result code.
    std::vector<int32_t> failedVerdicts() const;

    // The lifting rings' check as the result list shows it (not a report field).
    LiftPartCheck liftPart;

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "YZQ-1";
    int32_t Wall_height = 2980;
    int32_t wall_width = 2200;
    int32_t wall_thick = 200;
    LiftText wall_area = "6.556";
    LiftText wall_volume = "0.7500";
    LiftText wall_weight = "3.278";
    std::string concret_intensity = "C30";
    float concret_density = 25.0f;
    float powerRatio = 1.5f;
    float extractRatio = 1.2f;
    float vacuumRatio = 1.5f;
    float verticalAnle = 0.0f;
    float lift_safe = 4.0f;
    float concrete_damage_safe = 4.0f;
    float concert_intensityPecent = 75.0f;
    LiftText lift_type = "弯吊钩";
    std::string lift_type_standard = "弯吊钩-2";
    int32_t lift_diameter = 14;
    std::string lift_intensity = "HPB300";
    int32_t lift_design_carry_capacity = 65;
    int32_t lift_number = 2;
    int32_t arrange_B1 = 440;
    int32_t arrange_B2 = 1320;
    int32_t arrange_B3 = 440;
    std::string lift_type_2 = "预埋螺栓";
    std::string lift_type_standard_2 = "锚栓-60-115";
    int32_t lift_diameter_knockout = 25;
    int32_t Effectively_buried_deep = 115;
    float bearing_capacity_nsa2 = 60.0f;
    int32_t arrange_H1 = 600;
    int32_t arrange_H2 = 1780;
    int32_t arrange_H3 = 600;
    LiftText wall_weight_1;
    LiftText Demodal_load_1;
    LiftText Demodal_load_2;
    LiftText lifting_load;
    LiftText max_load;
    LiftText L1_span_length = "600";
    LiftText L2_span_length = "1780";
    LiftText L3_span_length = "600";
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
    LiftText pass_through_2 = "满足";
    LiftText lift_length_S = "1400";
    LiftText Compare_with_3hef2 = ">";
    LiftText Effectively_buried_deep_x3 = "345";
    LiftText whether_need = "不需要";
    LiftText whether_need_2 = "需要";
    LiftText Effectively_buried_deep_x3chu2 = "172";
    LiftText lift_edge_D2_min = "100";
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
    LiftText Compare_with_fd = "<";
    LiftText Compare_with_fd_N = "<";
    LiftText lift_load_fd_N;
    LiftText FD_MultiRatio;
    LiftText pass_through_3 = "满足";
    LiftText lift_load_fd_2;
    LiftText max_lift_power;
    LiftText Compare_with_fd2 = "<";
    LiftText pass_through_4 = "不满足";
    LiftText pass_through_5 = "满足";
    LiftText Pass_through_6 = "满足";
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
