/*
 * Turns named inputs into checked changes of a ColumnSetting2. Constant tables pair an input name
 * with a pointer to the member it edits, and for floats also with a unit and a range. A typed
 * number goes through findColumnFloatRule, then columnInputValue with the rule's unit, then
 * setColumnFloat, which expects the converted value. The setters return true only when the stored
 * value changed, so false covers a refused input as well as an unchanged one. They modify nothing
 * but the setting passed in.
 */
#include "column/ColumnSettingRules.h"

#include <cmath>
#include <iterator>

#include "column/ColumnSetting2.h"

namespace zel {

namespace {

using Setting = ColumnSetting2;
constexpr ColumnInputUnit kMm = ColumnInputUnit::Millimetre;
constexpr ColumnInputUnit kDia = ColumnInputUnit::Diameter;
constexpr ColumnInputUnit kDeg = ColumnInputUnit::Degree;

const ColumnFloatRule kFloatRules[] = {
    {"mProtection_layer_thickness", &Setting::mProtection_layer_thickness, kMm, 0.0149f, 0.1001f, false},
    {"mOnsiteHeight_Top", &Setting::mOnsiteHeight_Top, kMm, -0.0001f, 2.5001f, false},
    {"mKeyHole_Depth_Top", &Setting::mKeyHole_Depth_Top, kMm, 0.0199f, 0.1001f, false},
    {"mKeyHole_EdgeDistance_Top", &Setting::mKeyHole_EdgeDistance_Top, kMm, 0.0499f, 0.2501f, false},
    {"mKeyHole_EdgeAngle_Top", &Setting::mKeyHole_EdgeAngle_Top, kDeg, 0.0871665f, 0.7854981f, false},
    {"mKeyHole_EdgeDistance_Bottom", &Setting::mKeyHole_EdgeDistance_Bottom, kMm, 0.0499f, 0.2501f, false},
    {"mKeyHole_Depth_Bottom", &Setting::mKeyHole_Depth_Bottom, kMm, 0.0199f, 0.1001f, false},
    {"mKeyHole_EdgeAngle_Bottom", &Setting::mKeyHole_EdgeAngle_Bottom, kDeg, 0.0871665f, 0.7854981f, false},
    {"mVerticalRbExtendLen", &Setting::mVerticalRbExtendLen, kMm, 0.1499f, 2.0001f, false},
    {"mVerticalRbHorizonLen", &Setting::mVerticalRbHorizonLen, kMm, 0.0999f, 0.8001f, false},
    {"mHoopMargn_Top", &Setting::mHoopMargn_Top, kMm, 0.0249f, 0.1501f, false},
    {"mHoopMargn_Bottom", &Setting::mHoopMargn_Bottom, kMm, 0.0249f, 0.1501f, false},
    {"mHoopDensityLen_Top", &Setting::mHoopDensityLen_Top, kMm, 0.0999f, 5.0001f, false},
    {"mHoopDensityLen_Bottom", &Setting::mHoopDensityLen_Bottom, kMm, 0.0999f, 5.0001f, false},
    {"mRingsMargen", &Setting::mRingsMargen, kMm, 0.0499f, 0.3001f, false},
    {"mErecWhenBendTopRadius", &Setting::mErecWhenBendTopRadius, kDia, 0.0f, 0.0202f, true},
    {"mErecWhenBendTop_distance", &Setting::mErecWhenBend_distance, kMm, 0.01f, 0.2001f, true},
    {"mMJ_Holding_MargnTop", &Setting::mMJ_Holding_MargnTop, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnTop", &Setting::mMJ_MJ2_MargnTop, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnBottom", &Setting::mMJ_MJ2_MargnBottom, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnLeft", &Setting::mMJ_MJ2_MargnLeft, kMm, 0.0999f, 0.5001f, false},
    {"mMJ_MJ3_MargnTop", &Setting::mMJ_MJ3_MargnTop, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ3_MargnLeft", &Setting::mMJ_MJ3_MargnLeft, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_Holding_Radius", &Setting::mMJ_Holding_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_MJ2_Radius", &Setting::mMJ_MJ2_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_MJ3_Radius", &Setting::mMJ_MJ3_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_Holding_deepth", &Setting::mMJ_Holding_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ2_deepth", &Setting::mMJ_MJ2_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ3_deepth", &Setting::mMJ_MJ3_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMaxBendDistanceWhenLinkTopAndBottomTp2", &Setting::mMaxBendDistanceWhenLinkTopAndBottomTp2, kMm, 0.0099f, 0.3001f,
     false},
    {"mOutSideThickness", &Setting::mOutSideThickness, kMm, 0.0499f, 0.2001f, false},
    {"mOnsiteHeight_Bottom", &Setting::mOnsiteHeight_Bottom, kMm, -0.0001f, 0.3001f, false},
    {"mNewLinkDis", &Setting::mNewLinkDis, kMm, 0.0f, 1.5001f, true},
    {"mAirOutletRadius", &Setting::mAirOutletRadius, kDia, 0.0f, 0.0202f, true},
    {"mAirOutletHeight", &Setting::mAirOutletHeight, kMm, 0.1999f, 1.5001f, true},
};

// Ties an input name to a bool member. `value` matters only for rows marked radio; for the others
// the incoming state is stored as it is.
struct SwitchRule {
    const char* input;
    bool ColumnSetting2::* field;
    bool value;  // the radio pair of the extension choice: the value its button stands for
    bool radio;
};

// The two mVerticalRebarExtend rows share one member, one row for each button. Switching
// "mVerticalRebarExtend_0" on stores false and "mVerticalRebarExtend_1" on stores true; switching
// either off stores the opposite.
const SwitchRule kSwitchRules[] = {
    {"mIsTopColumn", &Setting::mIsTopColumn, true, false},
    {"mCreateKeyHole_Top", &Setting::mCreateKeyHole_Top, true, false},
    {"mCreateKeyHole_Bottom", &Setting::mCreateKeyHole_Bottom, true, false},
    {"mCreateErecWhenBendTop", &Setting::mCreateErecWhenBendTop, true, false},
    {"mUseNewLink", &Setting::mUseNewLink, true, false},
    {"mAutoOnsiteHeight_Top", &Setting::mAutoOnsiteHeight_Top, true, false},
    {"mAutoVerticalExtendLen", &Setting::mAutoVerticalExtendLen, true, false},
    {"mAutoCheckGrountOut", &Setting::mAutoCheckGrountOut, true, false},
    {"mVerticalRebarExtend_0", &Setting::mVerticalRebarExtend, false, true},
    {"mVerticalRebarExtend_1", &Setting::mVerticalRebarExtend, true, true},
    {"mCreate_Ring", &Setting::mCreate_Ring, true, false},
    {"mCreate_MJ_Holding", &Setting::mCreate_MJ_Holding, true, false},
    {"mCreate_MJ_MJ2", &Setting::mCreate_MJ_MJ2, true, false},
    {"mCreate_MJ_MJ3", &Setting::mCreate_MJ_MJ3, true, false},
    {"mAnchorEndPoint_Vertical", &Setting::mAnchorEndPoint_Vertical, true, false},
    {"mAutoSelCustomATType", &Setting::mAutoSelCustomATType, true, false},
    {"mAutoCheckTopRbExtendDir", &Setting::mAutoCheckTopRbExtendDir, true, false},
};

// Text members that can be set by input name. The grout sleeve name has no row, as
// ColumnSetting2::setCustomSleeveName sets it together with the anchorage type.
struct NameRule {
    const char* input;
    std::string ColumnSetting2::* field;
};

const NameRule kNameRules[] = {
    {"mRingTypeName", &Setting::mRingTypeName},
    {"mMJ_HoldingName", &Setting::holdingPartName},
    {"mMJ_MJ2Name", &Setting::secondPartName},
    {"mMJ_MJ3Name", &Setting::thirdPartName},
};

// The key is the input name without its bit number, trailing underscore included; callers pass the
// bit separately as k.
struct MaskRule {
    const char* prefix;
    int32_t ColumnSetting2::* field;
};

const MaskRule kMaskRules[] = {
    {"mGrountHoleDirMsk_", &Setting::mGrountHoleDirMsk}, {"mTopRbExtendDirMsk_", &Setting::mTopRbExtendDirMsk},
    {"mMJ_HoldingMsk_", &Setting::mMJ_HoldingMsk},       {"mMJ_MJ2Msk_", &Setting::mMJ_MJ2Msk},
    {"mMJ_MJ3Msk_", &Setting::mMJ_MJ3Msk},
};

// Serves any table whose rows have an `input` member. The match is exact, including case. The
// result points into a constant table, so it stays valid and must not be freed; it is null for an
// unknown name.
template <typename Table>
auto findRule(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& rule : table)
        if (name == rule.input)
            return &rule;
    return nullptr;
}

const MaskRule* findMask(std::string_view prefix)
{
    for (const MaskRule& rule : kMaskRules)
        if (prefix == rule.prefix)
            return &rule;
    return nullptr;
}

// Returning whether the value changed lets the setters below chain it after a range test with &&,
// so a value out of range never reaches the store.
bool storeInt(int32_t& field, int32_t value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

const ColumnFloatRule* findColumnFloatRule(std::string_view input) { return findRule(kFloatRules, input); }

// Converts a typed number to the stored unit. A diameter of 20 mm becomes the radius 0.01 in
// metres, hence the factor 0.0005, and 22.5 degrees becomes about 0.3927 radians. The product is
// formed in double and narrowed once.
float columnInputValue(ColumnInputUnit unit, double typed)
{
    switch (unit) {
    case ColumnInputUnit::Millimetre:
        return float(typed * 0.001);
    case ColumnInputUnit::Diameter:
        return float(typed * 0.0005);
    case ColumnInputUnit::Degree:
        return float(typed * 0.017453292);
    }
    // Reached for a unit outside the three enumerators; the number then passes through unscaled.
    return float(typed);
}

bool setColumnFloat(ColumnSetting2& setting, const ColumnFloatRule& rule, float value)
{
    // The finite test is needed because comparisons with NaN are false, so NaN would pass both
    // bounds. The bounds include their ends, except a low bound marked open.
    if (!std::isfinite(value) || value > rule.high || value < rule.low || (rule.lowOpen && value == rule.low))
        return false;
    float& field = setting.*rule.field;
    // A move of less than 0.0001 counts as no change, which keeps rounding in a retyped value from
    // being reported as an edit: 0.05 against 0.05005 leaves the field alone. If the field holds
    // NaN the comparison is false, so the new value replaces it.
    if (std::fabs(field - value) < 0.0001f)
        return false;
    field = value;
    return true;
}

bool setColumnFloat(ColumnSetting2& setting, std::string_view input, float value)
{
    const ColumnFloatRule* rule = findColumnFloatRule(input);
    return rule && setColumnFloat(setting, *rule, value);
}

// A real change of type also resets dependent fields. Choosing the current type again returns
// early, so a bottom height edited since then is kept.
bool setColumnType(ColumnSetting2& setting, int32_t type)
{
    if (type < 0 || type > 1 || setting.mColumnType == type)
        return false;
    setting.mColumnType = type;
    if (type == 0) {
        // The height is written directly, without setColumnFloat; both 0 and 0.1 lie inside the
        // range its rule allows. Type 0 leaves mVerticalRebarExtend as it stands, while type 1
        // forces it on.
        setting.mOnsiteHeight_Bottom = 0.0f;
    } else if (type == 1) {
        setting.mVerticalRebarExtend = true;
        setting.mOnsiteHeight_Bottom = 0.1f;
    }
    return true;
}

bool setColumnConcreteGrade(ColumnSetting2& setting, int32_t grade)
{
    // Grades count from zero, so the count itself is already out of range.
    return grade >= 0 && grade < kColumnConcreteGradeCount && storeInt(setting.ComboboxConcreteIntensity, grade);
}

bool setColumnSeismicGrade(ColumnSetting2& setting, int32_t grade)
{
    return grade >= 0 && grade < kColumnSeismicGradeCount && storeInt(setting.mAnti_Earthquake_Level_main, grade);
}

bool setColumnRingCount(ColumnSetting2& setting, int32_t count)
{
    return count >= 1 && count <= 4 && storeInt(setting.mRingsCount, count);
}

bool setColumnMaxGroutHoleSideCount(ColumnSetting2& setting, int32_t count)
{
    return count >= 1 && count <= 4 && storeInt(setting.mMaxGroutHoleSideCount, count);
}

bool setColumnLinkTopAndBottomType(ColumnSetting2& setting, int32_t type)
{
    // This setter and the next two have no range test: they store the number they are given and
    // report whether it differs.
    return storeInt(setting.mLinkTopAndBottomType, type);
}

bool setColumnCavityHoleType(ColumnSetting2& setting, int32_t type) { return storeInt(setting.mCavityHoleType, type); }

bool setColumnTopAnchorType(ColumnSetting2& setting, int32_t type) { return storeInt(setting.topAnchorageType, type); }

bool setColumnSwitch(ColumnSetting2& setting, std::string_view input, bool on)
{
    const SwitchRule* rule = findRule(kSwitchRules, input);
    if (!rule)
        return false;
    // A radio button reports only its own selection: selecting it stores the value it stands for.
    const bool value = rule->radio ? (on ? rule->value : !rule->value) : on;
    bool& field = setting.*rule->field;
    if (uint8_t(field) == uint8_t(value))
        return false;
    field = value;
    return true;
}

// Stores the text as given, an empty one included, without looking it up in a library; an unknown
// input name changes nothing.
bool setColumnName(ColumnSetting2& setting, std::string_view input, const std::string& name)
{
    const NameRule* rule = findRule(kNameRules, input);
    if (!rule)
        return false;
    std::string& field = setting.*rule->field;
    if (field == name)
        return false;
    field = name;
    return true;
}

// An unknown prefix or a k outside 0 to 3 reads as false, just like a clear bit.
bool columnMaskBit(const ColumnSetting2& setting, std::string_view prefix, int k)
{
    const MaskRule* rule = findMask(prefix);
    return rule && k >= 0 && k < 4 && (setting.*rule->field & (1 << k)) != 0;
}

bool setColumnMaskBit(ColumnSetting2& setting, std::string_view prefix, int k, bool on)
{
    const MaskRule* rule = findMask(prefix);
    // k is checked before the shift, which limits edits to the lowest four bits.
    if (!rule || k < 0 || k >= 4)
        return false;
    int32_t& field = setting.*rule->field;
    // The other bits survive. From 15, clearing bit 2 gives 11. From the default -1, clearing bit
    // 1 gives -3, and clearing all four gives -16, not 0, so read the state with columnMaskBit
    // instead of comparing the mask with 0.
    const int32_t value = on ? (field | (1 << k)) : (field & ~(1 << k));
    return storeInt(field, value);
}

}  // namespace zel
