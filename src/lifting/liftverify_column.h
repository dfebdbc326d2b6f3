// Lifting-check result record of a column (type flag 8192): every text, number, sign and verdict
// its Word report shows. Constructed with an example member's values; the check overwrites what it
// computes, the rest keeps the example value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lifting/LiftCheckRules.h"
#include "lifting/LiftText.h"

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
    // The column's weight (kg); absent: its concrete, volume x density.
    std::optional<float> weightKg;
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
    // Codes of the verdicts that failed, in the order of the result code.
    std::vector<int32_t> failedVerdicts() const;

    // The lifting rings' check as the result list shows it (not a report field).
    LiftPartCheck liftPart;

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "YZZ-1";
    int32_t length = 3000;
    int32_t width = 500;
    int32_t height_total = 500;
    LiftText column_volume = "0.7500";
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
    std::string lift_type_standard = "弯吊钩-1";
    int32_t lift_diameter = 6;
    std::string lift_intensity = "HPB300";
    int32_t lift_design_carry_capacity = 65;
    int32_t lift_number = 2;
    LiftText lift_type_knockout = "圆头吊钉";
    std::string lift_type_standard_knockout = "吊钉-39-120";
    int32_t lift_diameter_knockout = 10;
    int32_t Effectively_buried_deep = 130;
    float bearing_capacity_nsa2 = 39.0f;
    int32_t arrange_L1 = 600;
    int32_t arrange_L2 = 1800;
    int32_t arrange_L3 = 600;
    LiftText column_weight_1;
    LiftText Demodal_load_1;
    LiftText Demodal_load_2;
    LiftText lifting_load;
    LiftText max_load;
    LiftText L1_span_length = "600";
    LiftText L2_span_length = "1800";
    LiftText L3_span_length = "600";
    LiftText line_load;
    LiftText bending_moment;
    LiftText bending_moment_seat;
    LiftText bending_moment_max;
    LiftText Resistance_moment_w;
    LiftText tensile_stress_w;
    LiftText Demodal_check_lose;
    LiftText Compare_with_standard = ">";
    LiftText pass_through_1 = "满足";
    LiftText reciprocal_z;
    LiftText lift_load_fd;
    LiftText check_pull_out;
    LiftText Compare_with_fd;
    LiftText pass_through_2 = "满足";
    LiftText Compare_with_3hef = ">";
    LiftText Effectively_buried_deep_x3 = "130";
    LiftText whether_need = "不需要";
    LiftText lift_step_D2 = "100";
    LiftText Compare_with_3hef2 = ">";
    LiftText whether_need_2 = "需要";
    LiftText Effectively_buried_deep_x3Chu2 = "130";
    LiftText lift_edge_D2 = "100";
    LiftText Compare_with_3Chu2hef2 = "<";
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
    LiftText lift_load_fd_N;
    LiftText FD_MultiRatio;
    LiftText pass_through_3 = "满足";
    LiftText lift_load_fd_2;
    LiftText max_lift_power;
    LiftText max_lift_power_rc;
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
