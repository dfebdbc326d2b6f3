// The rules by which the column settings panel changes a column's settings record: for every
// editable value its unit, its accepted range and its side effects. Each setter takes the new
// value and answers true when it stored it, false when it refused it or when the record already
// holds it (floats within 0.0001).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class ColumnSetting2;

// How the panel turns a typed number into the record's value.
enum class ColumnInputUnit { Millimetre, Diameter, Degree };

struct ColumnFloatRule {
    const char* input;  // the panel's edit box
    float ColumnSetting2::* field;
    ColumnInputUnit unit;
    float low;
    float high;
    bool lowOpen;  // the low bound itself is refused
};

// The rule of an edit box, or null for a name the record does not rule.
const ColumnFloatRule* findColumnFloatRule(std::string_view input);
// The typed number in the record's unit: millimetres x 0.001, a diameter in millimetres x 0.0005
// (the record holds a radius), degrees x 0.017453292.
float columnInputValue(ColumnInputUnit unit, double typed);
// The rule's setter: refuses values outside the range and values within 0.0001 of the stored one.
bool setColumnFloat(ColumnSetting2& setting, const ColumnFloatRule& rule, float value);
// By edit box name; false for an unknown name.
bool setColumnFloat(ColumnSetting2& setting, std::string_view input, float value);

// The list-backed choices take a position of their list only (0 .. count - 1): a list without a
// chosen item reports -1, which is refused rather than stored.
inline constexpr int32_t kColumnConcreteGradeCount = 9;  // "C20" ... ">=60"
inline constexpr int32_t kColumnSeismicGradeCount = 4;   // "一级" ... "四级，非抗震"
bool setColumnConcreteGrade(ColumnSetting2& setting, int32_t grade);
bool setColumnSeismicGrade(ColumnSetting2& setting, int32_t grade);
// Type 0 (concrete) or 1 (cavity system); any other value is refused. Type 0 also sets the bottom cast-in-place height to 0; type 1 the vertical extension choice on
// and the bottom height to 0.1. The stored type again: false.
bool setColumnType(ColumnSetting2& setting, int32_t type);
// 1..4.
bool setColumnRingCount(ColumnSetting2& setting, int32_t count);
bool setColumnMaxGroutHoleSideCount(ColumnSetting2& setting, int32_t count);
// Choices the panel's radio buttons give (no range of their own).
bool setColumnLinkTopAndBottomType(ColumnSetting2& setting, int32_t type);
bool setColumnCavityHoleType(ColumnSetting2& setting, int32_t type);
bool setColumnTopAnchorType(ColumnSetting2& setting, int32_t type);
// A switch by its check box ("mIsTopColumn", ...; "mVerticalRebarExtend_1" and "_0" set the
// extension choice on and off); false for an unknown name.
bool setColumnSwitch(ColumnSetting2& setting, std::string_view input, bool on);
// A name by its combo or edit box ("mRingTypeName", "mMJ_HoldingName", "mMJ_MJ2Name",
// "mMJ_MJ3Name"); stored when it differs.
bool setColumnName(ColumnSetting2& setting, std::string_view input, const std::string& name);
// Bit k (0..3) of a direction mask by the toggle prefix ("mGrountHoleDirMsk_", ...); false for an
// unknown prefix or bit.
bool columnMaskBit(const ColumnSetting2& setting, std::string_view prefix, int k);
bool setColumnMaskBit(ColumnSetting2& setting, std::string_view prefix, int k, bool on);

}  // namespace zel
