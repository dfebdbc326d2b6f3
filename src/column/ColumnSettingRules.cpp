#include "column/ColumnSettingRules.h"

#include <cmath>
#include <iterator>

#include "column/ColumnSetting2.h"

namespace zel {

namespace {

using S = ColumnSetting2;
constexpr ColumnInputUnit kMm = ColumnInputUnit::Millimetre;
constexpr ColumnInputUnit kDia = ColumnInputUnit::Diameter;
constexpr ColumnInputUnit kDeg = ColumnInputUnit::Degree;

const ColumnFloatRule kFloatRules[] = {
    {"mProtection_layer_thickness", &S::mProtection_layer_thickness, kMm, 0.0149f, 0.1001f, false},
    {"mOnsiteHeight_Top", &S::mOnsiteHeight_Top, kMm, -0.0001f, 2.5001f, false},
    {"mKeyHole_Depth_Top", &S::mKeyHole_Depth_Top, kMm, 0.0199f, 0.1001f, false},
    {"mKeyHole_EdgeDistance_Top", &S::mKeyHole_EdgeDistance_Top, kMm, 0.0499f, 0.2501f, false},
    {"mKeyHole_EdgeAngle_Top", &S::mKeyHole_EdgeAngle_Top, kDeg, 0.0871665f, 0.7854981f, false},
    {"mKeyHole_EdgeDistance_Bottom", &S::mKeyHole_EdgeDistance_Bottom, kMm, 0.0499f, 0.2501f, false},
    {"mKeyHole_Depth_Bottom", &S::mKeyHole_Depth_Bottom, kMm, 0.0199f, 0.1001f, false},
    {"mKeyHole_EdgeAngle_Bottom", &S::mKeyHole_EdgeAngle_Bottom, kDeg, 0.0871665f, 0.7854981f, false},
    {"mVerticalRbExtendLen", &S::mVerticalRbExtendLen, kMm, 0.1499f, 2.0001f, false},
    {"mVerticalRbHorizonLen", &S::mVerticalRbHorizonLen, kMm, 0.0999f, 0.8001f, false},
    {"mHoopMargn_Top", &S::mHoopMargn_Top, kMm, 0.0249f, 0.1501f, false},
    {"mHoopMargn_Bottom", &S::mHoopMargn_Bottom, kMm, 0.0249f, 0.1501f, false},
    {"mHoopDensityLen_Top", &S::mHoopDensityLen_Top, kMm, 0.0999f, 5.0001f, false},
    {"mHoopDensityLen_Bottom", &S::mHoopDensityLen_Bottom, kMm, 0.0999f, 5.0001f, false},
    {"mRingsMargen", &S::mRingsMargen, kMm, 0.0499f, 0.3001f, false},
    {"mErecWhenBendTopRadius", &S::mErecWhenBendTopRadius, kDia, 0.0f, 0.0202f, true},
    {"mErecWhenBendTop_distance", &S::mErecWhenBend_distance, kMm, 0.01f, 0.2001f, true},
    {"mMJ_Holding_MargnTop", &S::mMJ_Holding_MargnTop, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnTop", &S::mMJ_MJ2_MargnTop, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnBottom", &S::mMJ_MJ2_MargnBottom, kMm, 0.1999f, 2.0001f, false},
    {"mMJ_MJ2_MargnLeft", &S::mMJ_MJ2_MargnLeft, kMm, 0.0999f, 0.5001f, false},
    {"mMJ_MJ3_MargnTop", &S::mMJ_MJ3_MargnTop, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ3_MargnLeft", &S::mMJ_MJ3_MargnLeft, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_Holding_Radius", &S::mMJ_Holding_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_MJ2_Radius", &S::mMJ_MJ2_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_MJ3_Radius", &S::mMJ_MJ3_Radius, kDia, 0.0f, 0.0202f, true},
    {"mMJ_Holding_deepth", &S::mMJ_Holding_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ2_deepth", &S::mMJ_MJ2_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMJ_MJ3_deepth", &S::mMJ_MJ3_deepth, kMm, 0.0499f, 0.3001f, false},
    {"mMaxBendDistanceWhenLinkTopAndBottomTp2", &S::mMaxBendDistanceWhenLinkTopAndBottomTp2, kMm, 0.0099f, 0.3001f,
     false},
    {"mOutSideThickness", &S::mOutSideThickness, kMm, 0.0499f, 0.2001f, false},
    {"mOnsiteHeight_Bottom", &S::mOnsiteHeight_Bottom, kMm, -0.0001f, 0.3001f, false},
    {"mNewLinkDis", &S::mNewLinkDis, kMm, 0.0f, 1.5001f, true},
    {"mAirOutletRadius", &S::mAirOutletRadius, kDia, 0.0f, 0.0202f, true},
    {"mAirOutletHeight", &S::mAirOutletHeight, kMm, 0.1999f, 1.5001f, true},
};

struct SwitchRule {
    const char* input;
    bool ColumnSetting2::* field;
    bool value;  // the radio pair of the extension choice: the value its button stands for
    bool radio;
};

const SwitchRule kSwitchRules[] = {
    {"mIsTopColumn", &S::mIsTopColumn, true, false},
    {"mCreateKeyHole_Top", &S::mCreateKeyHole_Top, true, false},
    {"mCreateKeyHole_Bottom", &S::mCreateKeyHole_Bottom, true, false},
    {"mCreateErecWhenBendTop", &S::mCreateErecWhenBendTop, true, false},
    {"mUseNewLink", &S::mUseNewLink, true, false},
    {"mAutoOnsiteHeight_Top", &S::mAutoOnsiteHeight_Top, true, false},
    {"mAutoVerticalExtendLen", &S::mAutoVerticalExtendLen, true, false},
    {"mAutoCheckGrountOut", &S::mAutoCheckGrountOut, true, false},
    {"mVerticalRebarExtend_0", &S::mVerticalRebarExtend, false, true},
    {"mVerticalRebarExtend_1", &S::mVerticalRebarExtend, true, true},
    {"mCreate_Ring", &S::mCreate_Ring, true, false},
    {"mCreate_MJ_Holding", &S::mCreate_MJ_Holding, true, false},
    {"mCreate_MJ_MJ2", &S::mCreate_MJ_MJ2, true, false},
    {"mCreate_MJ_MJ3", &S::mCreate_MJ_MJ3, true, false},
    {"mAnchorEndPoint_Vertical", &S::mAnchorEndPoint_Vertical, true, false},
    {"mAutoSelCustomATType", &S::mAutoSelCustomATType, true, false},
    {"mAutoCheckTopRbExtendDir", &S::mAutoCheckTopRbExtendDir, true, false},
};

struct NameRule {
    const char* input;
    std::string ColumnSetting2::* field;
};

const NameRule kNameRules[] = {
    {"mRingTypeName", &S::mRingTypeName},
    {"mMJ_HoldingName", &S::holdingPartName},
    {"mMJ_MJ2Name", &S::secondPartName},
    {"mMJ_MJ3Name", &S::thirdPartName},
};

struct MaskRule {
    const char* prefix;
    int32_t ColumnSetting2::* field;
};

const MaskRule kMaskRules[] = {
    {"mGrountHoleDirMsk_", &S::mGrountHoleDirMsk}, {"mTopRbExtendDirMsk_", &S::mTopRbExtendDirMsk},
    {"mMJ_HoldingMsk_", &S::mMJ_HoldingMsk},       {"mMJ_MJ2Msk_", &S::mMJ_MJ2Msk},
    {"mMJ_MJ3Msk_", &S::mMJ_MJ3Msk},
};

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

bool storeInt(int32_t& field, int32_t value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

const ColumnFloatRule* findColumnFloatRule(std::string_view input) { return findRule(kFloatRules, input); }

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
    return float(typed);
}

bool setColumnFloat(ColumnSetting2& setting, const ColumnFloatRule& rule, float value)
{
    if (!std::isfinite(value) || value > rule.high || value < rule.low || (rule.lowOpen && value == rule.low))
        return false;
    float& field = setting.*rule.field;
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

bool setColumnType(ColumnSetting2& setting, int32_t type)
{
    if (type < 0 || type > 1 || setting.mColumnType == type)
        return false;
    setting.mColumnType = type;
    if (type == 0) {
        setting.mOnsiteHeight_Bottom = 0.0f;
    } else if (type == 1) {
        setting.mVerticalRebarExtend = true;
        setting.mOnsiteHeight_Bottom = 0.1f;
    }
    return true;
}

bool setColumnConcreteGrade(ColumnSetting2& setting, int32_t grade)
{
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

bool columnMaskBit(const ColumnSetting2& setting, std::string_view prefix, int k)
{
    const MaskRule* rule = findMask(prefix);
    return rule && k >= 0 && k < 4 && (setting.*rule->field & (1 << k)) != 0;
}

bool setColumnMaskBit(ColumnSetting2& setting, std::string_view prefix, int k, bool on)
{
    const MaskRule* rule = findMask(prefix);
    if (!rule || k < 0 || k >= 4)
        return false;
    int32_t& field = setting.*rule->field;
    const int32_t value = on ? (field | (1 << k)) : (field & ~(1 << k));
    return storeInt(field, value);
}

}  // namespace zel
