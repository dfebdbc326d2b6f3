// The number boxes of the beam settings panel and the values of beamSetting2 they write: how the
// typed number becomes the stored value (millimetres to metres, diameters to radii, degrees to
// radians, percent, counts) and the range each field's setter accepts. A setter refuses a value
// outside its range or equal to the stored one (floats within 1e-4) and never clamps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "beam/beamSetting2.h"

namespace zel {

// How a box's typed number t becomes the value handed to its setter.
enum class BeamFieldInput : uint8_t {
    Length,            // t x 0.001 (mm to m)
    Radius,            // t x 0.0005 (diameter mm to radius m)
    Angle,             // t x 0.017453292 (degrees to radians)
    Percent,           // t x 0.01
    AsTyped,           // t
    Rounded,           // nearest integer, halves away from zero
    Truncated,         // integer toward zero
    DiameterMultiple,  // trunc(t) x 2 x r, r a bar radius the caller reads per beam
};

// The beams a box writes to: all selected beams, or only those whose side bars are torsion bars,
// or only the others.
enum class BeamFieldTarget : uint8_t { All, Torsion, Construction };

// The bar radius of a multiple-of-diameter box.
enum class BeamFieldRadius : uint8_t {
    None,
    PlanBottom,  // the bottom bars of the beam's plan-notation record (none: the beam refuses)
    PlanTwist,   // the side bars of the beam's plan-notation record (none: the beam refuses)
    Haunch,      // the haunch bars (Beam2::haunchBarRadius)
};

// The range of a stored value: each limit may be absent, inclusive or strict. A lower limit may
// grow with a radius stored in the same record (span >= 2r - 0.0001).
struct BeamFieldRange {
    enum : uint8_t { kLow = 1, kLowStrict = 2, kHigh = 4, kHighStrict = 8 };
    uint8_t limits = 0;
    float low = 0;
    float high = 0;
    float beamSetting2::*lowRadius = nullptr;  // low += lowRadiusFactor x this radius
    float lowRadiusFactor = 0;

    bool admits(const beamSetting2& record, float value) const;
};

struct BeamSettingField {
    const char* widget;
    BeamFieldInput input;
    BeamFieldRange range;
    // Exactly one of the four is set: a float or an integer of the record, or of the haunch chosen
    // in the panel's haunch list.
    float beamSetting2::*real = nullptr;
    int32_t beamSetting2::*integer = nullptr;
    float BeamHaunchBlock::*haunchReal = nullptr;
    int32_t BeamHaunchBlock::*haunchInteger = nullptr;
    BeamFieldTarget target = BeamFieldTarget::All;
    BeamFieldRadius radius = BeamFieldRadius::None;

    bool isHaunchValue() const { return haunchReal || haunchInteger; }
    bool isInteger() const { return integer || haunchInteger; }
};

// Every number box of the panel whose value lives in the record, in page order.
std::span<const BeamSettingField> beamSettingFields();
// The field of a box, null for a box that writes no record value.
const BeamSettingField* findBeamSettingField(std::string_view widget);

// The value handed to the setter for the typed number t (DiameterMultiple: trunc(t), which the
// caller multiplies by 2r). Counts are whole numbers here.
double convertBeamFieldInput(BeamFieldInput input, double typed);

// The field's setter: stores value (converted already; a count is rounded or truncated by
// convertBeamFieldInput) when the range admits it and it differs from the stored one; haunch is
// the index 0-5 for haunch values. False and no change otherwise.
bool setBeamSettingField(beamSetting2& record, const BeamSettingField& field, double value, int haunch = 0);
// The stored value of the field (haunch values of the given haunch), as a double.
double beamSettingFieldValue(const beamSetting2& record, const BeamSettingField& field, int haunch = 0);

}  // namespace zel
