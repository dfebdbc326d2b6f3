// Lifting-check result record of a beam (type flag 512): every text, number, sign and verdict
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

class Beam2;

// What the beam check reads of a beam, in plain values (lengths in metres, capacities in kg).
struct BeamLiftInput {
    std::string name;
    float halfX = 0, halfY = 0, halfZ = 0;  // x along the length, y the height, z the width
    float volume = 0;                       // m3
    int32_t concreteGrade = -1;             // index of concreteGradeName
    bool hasRingProperty = false;
    int32_t ringType = 0;  // 3: lifting pin
    std::string ringName;
    std::vector<float> barX;  // each lifting bar's offset along the length
    float firstBarRadius = 0;
    std::vector<float> capacities;
    // The beam's weight (kg); absent: its concrete, volume x density.
    std::optional<float> weightKg;
};

struct liftverify_beam {
    // Fills the record from the beam and returns the result code: 1 passed, 4 no lifting part
    // (no bar, no capacity or no ring record), 8 one or five and more lifting bars, 0x400 a
    // degenerate body, 0x2000000 the concrete stress, 0x10000000 the lifting part failed. Call
    // once on a fresh record.
    int32_t verify(Beam2& beam);
    static BeamLiftInput gather(Beam2& beam);
    // The check itself over plain input; `verify` is gather + compute.
    int32_t compute(const BeamLiftInput& in, const LiftCheckSettings& settings);
    // Codes of the verdicts that failed, in the order of the result code.
    std::vector<int32_t> failedVerdicts() const;

    // The lifting bars' check as the result list shows it (not a report field).
    LiftPartCheck liftPart;

    // ---- members, named after their report keys, with the example member's values ----
    std::string component_name = "YZL-1";
    int32_t length = 3020;
    int32_t width = 200;
    int32_t height_total = 400;
    LiftText Beam_volume = "0.2409";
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
    LiftText beam_weight_1;
    LiftText Demodal_load_1;
    LiftText Demodal_load_2;
    LiftText lifting_load;
    LiftText max_load;
    LiftText L1_span_length = "600";
    LiftText L2_span_length = "1820";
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
    LiftText Demodal_check_loseDisplay;
    LiftText tensile_stress_wDisplay;
    LiftText lift_load_fd_max_beamDisplay;
    LiftText lift_load_fdDisplay;
    LiftText reciprocal_z;
    LiftText lift_load_fd;
    LiftText lift_load_fd_max_beam;
    LiftText Compare_size = ">";
    LiftText pass_through_2 = "满足";
};

}  // namespace zel
