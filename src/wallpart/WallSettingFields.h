// The bounded field setters of the wall settings panel, one table per settings record: for each
// editable field its name, the panel control bound to it, how a typed number becomes the stored
// value and the values the setter accepts. A setter returns true when it stored the value and
// false, leaving the record untouched, when the value lies outside the field's range, is not a
// finite number, or equals the current one (floats within 1e-4).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace zel {

class subwall_mainSetting;
class subwall_flatHoopSetting;
class subwall_flatSetting2;
class subwall_endpointSetting2;
class subwall_beamSetting2;
class subwall_linkSetting2;
class subwall_outsideSetting2;

// How the number typed into a box becomes the stored value (single-precision products).
enum class TypedConversion : uint8_t {
    Millimetre,      // e x 0.001
    BarDiameter,     // e x 0.0005 (diameter in mm to radius in m)
    Percent,         // e x 0.01
    Degree,          // e x 0.017453292
    AsTyped,         // e
    AnchorFactor,    // (e x 0.001) x 1000
    WholeRounded,    // e to the nearest whole number, halves away from zero
    WholeTruncated,  // e with its fraction cut off toward zero
    Entry,           // a list entry or radio value (no typed text)
};

// The leading decimal number of a typed text in single precision; 0 for a text without one
// (an empty text, a lone sign or point). Nothing (refused) for a number too large for a float.
std::optional<float> parseTypedNumber(std::string_view text);
// The stored float of a typed text; nothing when the number is out of float range or the
// product is not finite.
std::optional<float> convertTypedFloat(std::string_view text, TypedConversion conversion);
// The stored whole number of a typed text (rounded or truncated as the conversion says);
// nothing when the text holds no number or the number lies outside the int range.
std::optional<int32_t> convertTypedInt(std::string_view text, TypedConversion conversion);
// e rounded to the nearest whole number, halves away from zero; nothing outside the int range.
std::optional<int32_t> roundTypedNumber(float e);

// The float rule shared by every float setter: refuses non-finite values, values below low (or
// not above it when the low end is open), values above high (compared as double) and values
// within 1e-4 of the field.
bool setBoundedFloat(float& field, float value, float low, bool lowOpen, float high);
// The int rule: refuses values outside low .. high and the current value.
bool setBoundedInt(int32_t& field, int32_t value, int32_t low, int32_t high);
// The flag rule: the low byte of the value against the stored byte.
bool setFlagByte(uint8_t& field, int32_t value);

inline constexpr float kNoLowerBound = -std::numeric_limits<float>::infinity();
inline constexpr int32_t kAnyInt = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kAnyIntHigh = std::numeric_limits<int32_t>::max();

// Which walls a row serves: every wall, only walls of kind 3 (truss composite), or all others.
enum class WallKindScope : uint8_t { Any, Kind3, OtherKinds };

template <class Record>
struct FloatFieldSpec {
    std::string_view field;    // the field's name in the panel's tables
    std::string_view control;  // the box that edits it
    float Record::*member;
    float low;
    bool lowOpen;  // the low end itself is refused
    float high;
    TypedConversion conversion;
    WallKindScope scope = WallKindScope::Any;

    bool set(Record& record, float value) const
    {
        return setBoundedFloat(record.*member, value, low, lowOpen, high);
    }
};

template <class Record>
struct IntFieldSpec {
    std::string_view field;
    std::string_view control;
    int32_t Record::*member;
    int32_t low;
    int32_t high;
    TypedConversion conversion;

    bool set(Record& record, int32_t value) const { return setBoundedInt(record.*member, value, low, high); }
};

template <class Record>
struct FlagFieldSpec {
    std::string_view field;
    std::string_view control;
    uint8_t Record::*member;

    bool set(Record& record, int32_t value) const { return setFlagByte(record.*member, value); }
};

// The field tables of one record (rows of the special setters below are not in them).
template <class Record>
struct WallSettingFieldTable {
    std::span<const FloatFieldSpec<Record>> floats;
    std::span<const IntFieldSpec<Record>> ints;
    std::span<const FlagFieldSpec<Record>> flags;

    // The row of a field; for fields with a kind-3 row, the row for the given wall kind.
    const FloatFieldSpec<Record>* floatField(std::string_view field, int32_t wallKind = 0) const;
    const IntFieldSpec<Record>* intField(std::string_view field) const;
    const FlagFieldSpec<Record>* flagField(std::string_view field) const;
    // The row whose control is the box (for kind-split boxes, the row for the wall kind).
    const FloatFieldSpec<Record>* floatControl(std::string_view control, int32_t wallKind = 0) const;
    const IntFieldSpec<Record>* intControl(std::string_view control) const;
};

const WallSettingFieldTable<subwall_mainSetting>& mainSettingFields();
const WallSettingFieldTable<subwall_flatHoopSetting>& hoopSettingFields();
const WallSettingFieldTable<subwall_flatSetting2>& flatSettingFields();
const WallSettingFieldTable<subwall_endpointSetting2>& endpointSettingFields();
const WallSettingFieldTable<subwall_beamSetting2>& beamSettingFields();
const WallSettingFieldTable<subwall_linkSetting2>& linkSettingFields();
const WallSettingFieldTable<subwall_outsideSetting2>& outsideSettingFields();

// The main-setting fields with rules of their own.
// Upper end 0.6001; lower end 0.3999 for wall kinds 0, 1 and 3, 0.1999 for kind 2, none for
// other kind values (read from the same record).
bool setEndpointMinLength(subwall_mainSetting& record, float value);
// |v| at most 0.3 x the record's main leaf width (double comparison).
bool setHoistingMargin(subwall_mainSetting& record, float value);
// Counts 1 .. 4; with a least precast height h other than 0 also refused when
// margin + (n - 1) x spacing - 0.1 > h (single precision). A height that is not a number never
// refuses.
bool setBracePartCountY(subwall_mainSetting& record, int32_t count, float leastHeight);
// Kinds 0 .. 3 only; a new kind applies the kind presets to the record.
bool setWallKind(subwall_mainSetting& record, int32_t kind);
// One of the four window-plate switches (index 0 .. 3).
bool setHasWindowPlate(subwall_mainSetting& record, int32_t index, bool value);

// The entry counts of the panel's lists, and the bounds they give their fields.
inline constexpr int32_t kWallKindCount = 4, kSteelGradeCount = 4, kSeismicGradeCount = 4, kConcreteGradeCount = 9,
                         kTieKindCount = 2, kTieLayoutCount = 3, kFillingBarTypeCount = 3, kLinkBarTypeCount = 2;

}  // namespace zel
