#include "wallpart/WallSettingFields.h"

#include <charconv>
#include <cmath>

#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

namespace wallsettingparse {

// The leading numeric part of a typed text: an optional minus sign, digits, an optional point
// and digits.
std::string_view leadingNumber(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    return digits == 0 ? std::string_view() : text.substr(0, i);
}

// 1e-4 as the engine's real-equal test takes it: the absolute difference not above it.
bool realEqual(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

}  // namespace wallsettingparse

using namespace wallsettingparse;

std::optional<float> parseTypedNumber(std::string_view text)
{
    const std::string_view number = leadingNumber(text);
    if (number.empty())
        return 0.0f;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    (void)end;
    return value;
}

std::optional<float> convertTypedFloat(std::string_view text, TypedConversion conversion)
{
    const std::optional<float> e = parseTypedNumber(text);
    if (!e)
        return std::nullopt;
    float value = *e;
    switch (conversion) {
    case TypedConversion::Millimetre:
        value = *e * 0.001f;
        break;
    case TypedConversion::BarDiameter:
        value = *e * 0.0005f;
        break;
    case TypedConversion::Percent:
        value = *e * 0.01f;
        break;
    case TypedConversion::Degree:
        value = *e * 0.017453292f;
        break;
    case TypedConversion::AnchorFactor:
        value = (*e * 0.001f) * 1000.0f;
        break;
    case TypedConversion::WholeRounded:
    case TypedConversion::WholeTruncated:
        value = std::trunc(conversion == TypedConversion::WholeRounded ? std::round(*e) : *e);
        break;
    case TypedConversion::AsTyped:
    case TypedConversion::Entry:
        break;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> roundTypedNumber(float e)
{
    const double rounded = std::round(double(e));  // halves away from zero
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int32_t>::min()) ||
        rounded > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(rounded);
}

std::optional<int32_t> convertTypedInt(std::string_view text, TypedConversion conversion)
{
    const std::string_view number = leadingNumber(text);
    if (number.empty())
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 4.0e9)
        return std::nullopt;  // far outside the int range (and no float cast of a huge double)
    // The typed number is read in single precision, then rounded or cut toward zero.
    const double e = double(float(value));
    value = conversion == TypedConversion::WholeTruncated ? std::trunc(e) : std::round(e);
    if (value < double(std::numeric_limits<int32_t>::min()) || value > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(value);
}

bool setBoundedFloat(float& field, float value, float low, bool lowOpen, float high)
{
    if (!std::isfinite(value))
        return false;
    const double v = value;
    if (lowOpen ? !(v > double(low)) : !(v >= double(low)))
        return false;
    if (!(v <= double(high)) || realEqual(field, value))
        return false;
    field = value;
    return true;
}

bool setBoundedInt(int32_t& field, int32_t value, int32_t low, int32_t high)
{
    if (value < low || value > high || value == field)
        return false;
    field = value;
    return true;
}

bool setFlagByte(uint8_t& field, int32_t value)
{
    const uint8_t byte = uint8_t(value & 0xff);
    if (byte == field)
        return false;
    field = byte;
    return true;
}

template <class Record>
const FloatFieldSpec<Record>* WallSettingFieldTable<Record>::floatField(std::string_view field, int32_t wallKind) const
{
    const FloatFieldSpec<Record>* any = nullptr;
    for (const FloatFieldSpec<Record>& row : floats) {
        if (row.field != field)
            continue;
        if (row.scope == WallKindScope::Any)
            return &row;
        if ((row.scope == WallKindScope::Kind3) == (wallKind == 3))
            return &row;
        if (!any)
            any = &row;
    }
    return any;
}

namespace wallsettingparse {

// The first row whose field (or control) has the name.
template <class Row>
const Row* firstRow(std::span<const Row> rows, std::string_view name, std::string_view Row::*column)
{
    for (const Row& row : rows)
        if (row.*column == name)
            return &row;
    return nullptr;
}

}  // namespace wallsettingparse

template <class Record>
const IntFieldSpec<Record>* WallSettingFieldTable<Record>::intField(std::string_view field) const
{
    return firstRow(ints, field, &IntFieldSpec<Record>::field);
}

template <class Record>
const FlagFieldSpec<Record>* WallSettingFieldTable<Record>::flagField(std::string_view field) const
{
    return firstRow(flags, field, &FlagFieldSpec<Record>::field);
}

template <class Record>
const FloatFieldSpec<Record>* WallSettingFieldTable<Record>::floatControl(std::string_view control,
                                                                          int32_t wallKind) const
{
    const FloatFieldSpec<Record>* row = firstRow(floats, control, &FloatFieldSpec<Record>::control);
    return row ? floatField(row->field, wallKind) : nullptr;
}

template <class Record>
const IntFieldSpec<Record>* WallSettingFieldTable<Record>::intControl(std::string_view control) const
{
    return firstRow(ints, control, &IntFieldSpec<Record>::control);
}

template struct WallSettingFieldTable<subwall_mainSetting>;
template struct WallSettingFieldTable<subwall_flatHoopSetting>;
template struct WallSettingFieldTable<subwall_flatSetting2>;
template struct WallSettingFieldTable<subwall_endpointSetting2>;
template struct WallSettingFieldTable<subwall_beamSetting2>;
template struct WallSettingFieldTable<subwall_linkSetting2>;
template struct WallSettingFieldTable<subwall_outsideSetting2>;

// ---- the main setting ----

bool setEndpointMinLength(subwall_mainSetting& r, float value)
{
    if (!std::isfinite(value) || !(double(value) <= 0.6001) || realEqual(r.endPoinComponentMinLength, value))
        return false;
    const int32_t kind = r.wallPrefabType;
    if ((kind == 0 || kind == 1 || kind == 3) && double(value) < double(0.3999f))
        return false;
    if (kind == 2 && double(value) < double(0.1999f))
        return false;
    r.endPoinComponentMinLength = value;
    return true;
}

bool setHoistingMargin(subwall_mainSetting& r, float value)
{
    if (!std::isfinite(value) || realEqual(r.hoistingMargin, value))
        return false;
    const double limit = 0.3 * double(r.mainComponentWidth);
    if (std::fabs(double(value)) > limit)
        return false;
    r.hoistingMargin = value;
    return true;
}

bool setBracePartCountY(subwall_mainSetting& r, int32_t count, float leastHeight)
{
    if (count < 1 || count > 4 || count == r.bracePartCount_y)
        return false;
    if (leastHeight != 0.0f) {
        const float reach = r.bracePartMargin_bottom + float(count - 1) * r.bracePartSpacing - 0.1f;
        if (reach > leastHeight)  // false for a height that is not a number
            return false;
    }
    r.bracePartCount_y = count;
    return true;
}

bool setWallKind(subwall_mainSetting& r, int32_t kind)
{
    if (kind < 0 || kind >= kWallKindCount)
        return false;
    return r.setWallPrefabType(kind);
}

bool setHasWindowPlate(subwall_mainSetting& r, int32_t index, bool value)
{
    return r.setHaveWindowPlate(index, value);
}

namespace wallsettingrows {

constexpr TypedConversion mm = TypedConversion::Millimetre, dia = TypedConversion::BarDiameter,
                          pct = TypedConversion::Percent, deg = TypedConversion::Degree,
                          typed = TypedConversion::AsTyped, factor = TypedConversion::AnchorFactor,
                          rounded = TypedConversion::WholeRounded, truncated = TypedConversion::WholeTruncated,
                          entry = TypedConversion::Entry;
constexpr WallKindScope k3 = WallKindScope::Kind3, other = WallKindScope::OtherKinds;
constexpr float kRadius = 0.0202f;
// The upper end of the four key-hole margins, which have no other bound.
constexpr float kKeyHoleMarginMax = 10.0001f;

using M = subwall_mainSetting;
const FloatFieldSpec<M> kMainFloats[] = {
    {"mainComponentWidth", "mMainComponentWidth", &M::mainComponentWidth, 0.1199f, false, 0.5001f, mm},
    {"outsideComponentWidth", "mOutsideComponentWidth", &M::outsideComponentWidth, 0.0349f, false, 0.2001f, mm},
    {"warmComponentWidth", "mWarmComponentWidth", &M::warmComponentWidth, 0.0499f, false, 0.1001f, mm},
    {"warmComponentLengthLeft", "mWarmComponentLength_left", &M::warmComponentLength_left, -0.5001f, false, 0.5001f, mm},
    {"warmComponentLengthRight", "mWarmComponentLength_right", &M::warmComponentLength_right, -0.5001f, false, 0.5001f, mm},
    {"outsideComponentHalfSpaceLeft", "mOutSideCompentHalfSpace_left", &M::outSideCompentHalfSpace_left, -0.0001f, false, 0.1001f, mm},
    {"outsideComponentHalfSpaceRight", "mOutSideCompentHalfSpace_right", &M::outSideCompentHalfSpace_right, -0.0001f, false, 0.1001f, mm},
    {"warmComponentHalfSpaceLeft", "mWarmCompentHalfSpace_left", &M::warmCompentHalfSpace_left, -0.0001f, false, 0.5001f, mm},
    {"warmComponentHalfSpaceRight", "mWarmCompentHalfSpace_right", &M::warmCompentHalfSpace_right, -0.0001f, false, 0.5001f, mm},
    {"onsiteHeightTop", "mOnsiteHeight_upper_main", &M::onsiteHeight_upper_main, -0.0001f, false, 1.0001f, mm, other},
    {"onsiteHeightTop", "mOnsiteHeight_upper_main", &M::onsiteHeight_upper_main, -0.0001f, false, 0.2001f, mm, k3},
    {"onsiteHeightBottom", "mOnsiteHeight_bottom_main", &M::onsiteHeight_bottom_main, -0.0001f, false, 0.6001f, mm, other},
    {"onsiteHeightBottom", "mOnsiteHeight_bottom_main", &M::onsiteHeight_bottom_main, -0.0001f, false, 0.2001f, mm, k3},
    {"outsideKeyPointHeight", "mOutSideWall_mKeyPointHeight", &M::outSideWall_mKeyPointHeight, -0.0001f, false, 0.5001f, mm},
    {"windowPlateEndLength", "mWindowPlateEndLen", &M::windowPlateEndLen, -0.0001f, false, 0.3001f, mm},
    {"windowPlateBulgeWidth", "mWindowPlateBulgWidth", &M::windowPlateBulgWidth, 0.0999f, false, 0.8001f, mm},
    {"windowPlateHeightBottom", "mWindowPlateHeight_bottom", &M::windowPlateHeight_bottom, 0.0499f, false, 0.2001f, mm},
    {"windowPlateHeightTop", "mWindowPlateHeight_top", &M::windowPlateHeight_top, 0.0499f, false, 0.2001f, mm},
    {"windowPlateWidthLeft", "mWindowPlateWidth_left", &M::windowPlateWidth_left, 0.0499f, false, 0.2001f, mm},
    {"windowPlateWidthRight", "mWindowPlateWidth_right", &M::windowPlateWidth_right, 0.0499f, false, 0.2001f, mm},
    {"beamPartMinHeight", "mBeamComponmentMinHeight", &M::beamComponmentMinHeight, 0.1999f, false, 1.0001f, mm},
    {"beamPartMinHeight", "mBeamComponmentMinHeight2", &M::beamComponmentMinHeight, 0.1999f, false, 1.0001f, mm},
    {"beamPartMaxHeight", "mBeamComponmentMaxHeight", &M::beamComponmentMaxHeight, 0.7999f, false, 1.5001f, mm},
    {"beamPartMaxHeight", "mBeamComponmentMaxHeight2", &M::beamComponmentMaxHeight, 0.7999f, false, 1.5001f, mm},
    {"mergeEdgeEndpointThreshold", "mMergeEdgeEndpointThreshold", &M::mergeEdgeEndpointThreshold, 0.1999f, false, 0.8001f, mm},
    {"protectionLayerThickness", "mProtection_Layer_Thickness", &M::protection_Layer_Thickness, 0.0149f, false, 0.0401f, mm},
    {"keyHoleMarginBottom", "mKeyHoleMargin_bottom", &M::keyHoleMargin_bottom, 0.0999f, false, kKeyHoleMarginMax, mm},
    {"keyHoleMarginTop", "mKeyHoleMargin_top", &M::keyHoleMargin_top, 0.0999f, false, kKeyHoleMarginMax, mm},
    {"keyHoleMarginSide", "mKeyHoleMargin_left", &M::keyHoleMargin_left, 0.0099f, false, 0.1001f, mm},
    {"keyHoleSpacing", "mKeyHole_space", &M::keyHole_space, 0.0099f, false, 3.0001f, mm},
    {"keyHoleSizeY", "mKeyHole_size_y", &M::keyHole_size_y, 0.0499f, false, 2.5001f, mm},
    {"keyHoleDepth", "mKeyHole_depth", &M::keyHole_depth, 0.0099f, false, 0.0501f, mm},
    {"keyHoleEdgeAngle", "mKeyHole_EdgeAngle", &M::keyHole_EdgeAngle, 0.0871665f, false, 0.5236988f, deg},
    {"fullHeightKeyHoleMarginBottom", "mFullHeightKeyHoleMargin_bottom", &M::fullHeightKeyHoleMargin_bottom, -0.0001f, false, 2.5001f, mm},
    {"fullHeightKeyHoleMarginTop", "mFullHeightKeyHoleMargin_top", &M::fullHeightKeyHoleMargin_top, -0.0001f, false, 2.5001f, mm},
    {"topKeyHoleMarginLeft", "mTopKeyHoleMargin_left", &M::topKeyHoleMargin_left, 0.0999f, false, kKeyHoleMarginMax, mm},
    {"topKeyHoleMarginRight", "mTopKeyHoleMargin_right", &M::topKeyHoleMargin_right, 0.0999f, false, kKeyHoleMarginMax, mm},
    {"topKeyHoleMarginFront", "mTopKeyHoleMargin_front", &M::topKeyHoleMargin_front, 0.0099f, false, 0.1001f, mm},
    {"topKeyHoleSpacing", "mTopKeyHole_space", &M::topKeyHole_space, 0.0099f, false, 3.5001f, mm},
    {"topKeyHoleSizeX", "mTopKeyHole_size_x", &M::topKeyHole_size_x, 0.0499f, false, 3.5001f, mm},
    {"topKeyHoleDepth", "mTopKeyHole_depth", &M::topKeyHole_depth, 0.0099f, false, 0.0501f, mm},
    {"topKeyHoleEdgeAngle", "mTopKeyHole_EdgeAngle", &M::topKeyHole_EdgeAngle, 0.0871665f, false, 0.2618994f, deg},
    {"linkBoltLeftRadius", "mLeftLinkBolt_Radius", &M::leftLinkBolt_Radius, 0.0f, true, kRadius, dia},
    {"linkBoltLeftLength", "mLeftLinkBolt_Length", &M::leftLinkBolt_Length, 0.0999f, false, 0.6001f, mm},
    {"linkBoltLeftMarginTop", "mLeftLinkBolt_MarginTop", &M::leftLinkBolt_MarginTop, 0.0999f, false, 2.0001f, mm},
    {"linkBoltLeftMarginBottom", "mLeftLinkBolt_MarginBottom", &M::leftLinkBolt_MarginBottom, 0.0999f, false, 2.0001f, mm},
    {"linkBoltLeftSpacing", "mLeftLinkBolt_Space", &M::leftLinkBolt_Space, 0.0999f, false, 0.9001f, mm},
    {"linkBoltLeftInsideConcrete", "mLeftLinkBolt_InsideCon", &M::leftLinkBolt_InsideCon, 0.0199f, false, 0.6001f, mm},
    {"linkBoltRightRadius", "mRightLinkBolt_Radius", &M::rightLinkBolt_Radius, 0.0f, true, kRadius, dia},
    {"linkBoltRightLength", "mRightLinkBolt_Length", &M::rightLinkBolt_Length, 0.0999f, false, 0.6001f, mm},
    {"linkBoltRightMarginTop", "mRightLinkBolt_MarginTop", &M::rightLinkBolt_MarginTop, 0.0999f, false, 2.0001f, mm},
    {"linkBoltRightMarginBottom", "mRightLinkBolt_MarginBottom", &M::rightLinkBolt_MarginBottom, 0.0999f, false, 2.0001f, mm},
    {"linkBoltRightSpacing", "mRightLinkBolt_Space", &M::rightLinkBolt_Space, 0.0999f, false, 0.9001f, mm},
    {"linkBoltRightInsideConcrete", "mRightLinkBolt_InsideCon", &M::rightLinkBolt_InsideCon, 0.0199f, false, 0.6001f, mm},
    {"pierceRadius", "mPierceRadius", &M::pierceRadius, 0.0f, true, kRadius, dia},
    {"pierceMarginTop", "mPierceMarginWallTop", &M::pierceMarginWallTop, 0.0999f, false, 0.3001f, mm},
    {"pierceMarginBottom", "mPierceMarginWallBottom", &M::pierceMarginWallBottom, 0.0999f, false, 0.3001f, mm},
    {"pierceMarginGap", "mPierceMarginWallGap", &M::pierceMarginWallGap, 0.0999f, false, 0.3001f, mm},
    {"pierceSpacing", "mPierceMarginWallSpacing", &M::pierceMarginWallSpacing, 0.0999f, false, 0.6001f, mm},
    {"pierceSpacingY", "mPierceMarginWallSpacingY", &M::pierceMarginWallSpacingY, 0.0999f, false, 0.6001f, mm},
    {"hoistingMarginLeft", "mHoistingMarginLeft", &M::hoistingMarginLeft, 0.0499f, false, 0.5001f, mm},
    {"hoistingMarginRight", "mHoistingMarginRight", &M::hoistingMarginRight, 0.0499f, false, 0.5001f, mm},
    {"hoistingMarginLeftRatio", "mHoistingMarginLeftPercent", &M::hoistingMarginLeftPercent, 0.1499f, false, 0.3001f, pct},
    {"hoistingMarginRightRatio", "mHoistingMarginRightPercent", &M::hoistingMarginRightPercent, 0.1499f, false, 0.3001f, pct},
    {"bracePartMarginLeft", "mBracePartMargin_left", &M::bracePartMargin_left, 0.1499f, false, 0.6001f, mm},
    {"bracePartMarginRight", "mBracePartMargin_right", &M::bracePartMargin_right, 0.1499f, false, 0.6001f, mm},
    {"bracePartMarginBottom", "mBracePartMargin_bottom", &M::bracePartMargin_bottom, 0.4999f, false, 1.5001f, mm},
    {"bracePartSpacing", "mBracePartSpacing", &M::bracePartSpacing, 0.5999f, false, 2.5001f, mm},
    {"bracePartDepth", "mBracePartDepth", &M::bracePartDepth, 0.0099f, false, 0.5001f, mm},
    {"bracePartRadius", "mBracePartRadius", &M::bracePartRadius, 0.0009f, false, 0.1001f, dia},
    {"conPartMarginX", "mConPartMargin_x", &M::conPartMargin_x, 0.0999f, false, 0.3001f, mm},
    {"conPartMarginY", "mConPartMargin_y", &M::conPartMargin_y, 0.0999f, false, 0.6001f, mm},
    {"conPartSpacing", "mConPartSpacing", &M::conPartSpacing, 0.0999f, false, 0.5001f, mm},
    {"topWallAnchorLengthFactor", "mRTopWallDirctionAnchorLen", &M::rTopWallDirctionAnchorLen, 0.0999f, false, 50.0001f, factor},
    {"topWallAnchorLength", "mATopWallDirctionAnchorLen", &M::aTopWallDirctionAnchorLen, 0.0499f, false, 0.5001f, mm},
    {"weightReduceSpaceTop", "mWeightReduceUpSpace", &M::weightReduceUpSpace, 0.0499f, false, 0.3001f, mm},
    {"weightReduceSpaceBottom", "mWeightReduceBottomSpace", &M::weightReduceBottomSpace, 0.0499f, false, 0.3001f, mm},
    {"weightReduceSpaceSide", "mWeightReduceLeftSpace", &M::weightReduceLeftSpace, 0.0499f, false, 0.3001f, mm},
    {"weightReducePieceSpacing", "mWeightReduceDisEachpiece", &M::weightReduceDisEachpiece, 0.0499f, false, 0.3001f, mm},
    {"weightReducePieceSpacingVertical", "mWeightReduceDisEachpiece_Vertical", &M::weightReduceDisEachpiece_Vertical, 0.0499f, false, 0.4001f, mm},
    {"outsidePanelThickness", "mOutsidePanelThickness", &M::outsidePanelThickness, 0.0499f, false, 0.1001f, mm},
    {"outsidePanelHeightDifference", "mOutSidePanelHeightDifference", &M::outSidePanelHeightDifference, -0.0001f, false, 0.5001f, mm},
    {"hoistingBarRadius", "mHoistingMargin", &M::auxiliaryRadius, 0.0f, true, kRadius, dia},
    {"walkingDistanceSide", "mWalkDisLeftRight", &M::walkDisLeftRight, 0.0999f, false, 0.2001f, mm},
    {"walkingSpan", "mWalkSpan", &M::walkSpan, 0.0999f, false, 1.5001f, mm},
    {"walkingDistanceTop", "mWalkingDisTop", &M::walkingDisTop, -0.0001f, false, 0.1001f, mm},
    {"walkingDistanceBottom", "mWalkingDisBottom", &M::walkingDisBottom, -0.0001f, false, 0.1001f, mm},
    {"walkingWidth", "mWalkingWidth", &M::walkingWidth, 0.0099f, false, 0.5001f, mm},
    {"walkingTopRadius", "mWalkingDiameterTop", &M::walkingDiameterTop, 0.0f, true, kRadius, dia},
    {"walkingSideRadius", "mWalkingDiameterSide", &M::walkingDiameterSide, 0.0f, true, kRadius, dia},
    {"walkingBottomRadius", "mWalkingDiameterBottom", &M::walkingDiameterBottom, 0.0f, true, kRadius, dia},
    {"cmkRadius", "mCMKRadius", &M::cMKRadius, 0.005f, true, 0.0251f, dia},
    {"cmkDistanceSide", "mCMKDisToLR", &M::cMKDisToLR, 0.0099f, false, 1.0001f, mm},
    {"cmkSpanX", "mCMKSpanX", &M::cMKSpanX, 0.0099f, false, 1.0001f, mm},
    {"cmkMidLeftSpan", "mCMKMidLeftSpan", &M::cMKMidLeftSpan, 0.0099f, false, 10.0001f, mm},
    {"cmkDistanceTop", "mCMKDisToTop", &M::cMKDisToTop, 0.0099f, false, 0.3001f, mm},
    {"cmkDistanceBottom", "mCMKDisToBottom", &M::cMKDisToBottom, 0.0099f, false, 0.3001f, mm},
    {"cmkSpanY", "mCMKSpanY", &M::cMKSpanY, 0.0099f, false, 1.0001f, mm},
    {"intersectionEnhanceLength", "mIntersectEnhanceLen", &M::intersectEnhanceLen, 0.2999f, false, 1.5001f, mm},
    {"weldingExtendLength", "mExtendLengthAtWelding", &M::extendLengthAtWelding, 0.0f, false, 0.0101f, mm},
};

const IntFieldSpec<M> kMainInts[] = {
    {"rebarGrade", "mRebar_Intensity", &M::rebar_Intensity, 0, kSteelGradeCount - 1, entry},
    {"seismicGrade", "mAnti_Earthquake_Level", &M::anti_Earthquake_Level, 0, kSeismicGradeCount - 1, entry},
    {"concreteGrade", "mConcrete_Intensity", &M::concrete_Intensity, 0, kConcreteGradeCount - 1, entry},
    {"hoistingType", "mWall_Hoisting_Type", &M::wall_Hoisting_Type, kAnyInt, kAnyIntHigh, entry},
    {"hoistingCount", "mHoistingCount", &M::hoistingCount, 2, 6, rounded},
    {"weightReduceVerticalCountMax", "mWeightVerticalCount_max", &M::weightVerticalCount_max, 0, 6, rounded},
    {"bracePartCountX", "mBracePartCount_x", &M::bracePartCount_x, 2, 5, rounded},
    {"topWallAnchorType", "mTopWallDirctionAnchorType", &M::topWallDirctionAnchorType, 0, 1, entry},
    {"topFloorWallRebarMask", "mTopFloorWall_RbMsk", &M::topFloorWall_RbMsk, 0, 3, entry},
};

const FlagFieldSpec<M> kMainFlags[] = {
    {"hasOutsideComponent", "mHaveOutsideComponent", &M::haveOutsideComponent},
    {"hasWarmComponent", "mHaveWarmComponent", &M::haveWarmComponent},
    {"isTopFloorWall", "mIsTopFloorWall", &M::isTopFloorWall},
    {"skipBend", "mSkipBend", &M::skipBend},
    {"uniformWindowHeight", "mUniformWindowHeight", &M::uniformWindowHeight},
    {"createBeamWhenNoWindow", "mCreateBeamWhenNoWindow", &M::createBeamWhenNoWindow},
    {"mergeEdgeEndpoint", "mMergeEdgeEndpoint", &M::mergeEdgeEndpoint},
    {"createKeyHoleLeft", "mCreateKeyHole_left", &M::createKeyHole_left},
    {"createKeyHoleRight", "mCreateKeyHole_right", &M::createKeyHole_right},
    {"createSideKeyHoleOnlyInBeamHeight", "mCreateSideKeyHole_OnlyInBeamHeight", &M::createSideKeyHole_OnlyInBeamHeight},
    {"createSideKeyHoleFullHeight", "mCreateSideKeyHole_FullyHeight", &M::createSideKeyHole_FullyHeight},
    {"createKeyHoleTop", "mCreateKeyHole_Top", &M::createKeyHole_Top},
    {"createLinkBoltLeft", "mCreateLinkBolt_left", &M::createLinkBolt_left},
    {"createLinkBoltRight", "mCreateLinkBolt_right", &M::createLinkBolt_right},
    {"createHoisting", "mCreateHoisting", &M::createHoisting},
    {"hoistingPositionByRatio", "mHoistingPosPercent", &M::hoistingPosPercent},
    {"setHoistingMargin", "mSetHoistingMargin", &M::setHoistingMargin},
    {"createPierceLeft", "mCreatePierce_left", &M::createPierce_left},
    {"createPierceRight", "mCreatePierce_right", &M::createPierce_right},
    {"createPierceTop", "mCreatePierce_top", &M::createPierce_top},
    {"createPierceBottom", "mCreatePierce_bottom", &M::createPierce_bottom},
    {"walkingAutoMidLeftSpan", "mCMKAutoSetMidLeftSpan", &M::cMKAutoSetMidLeftSpan},
    {"intersectionAddEnhance", "mIntersecteAddEnhance", &M::intersecteAddEnhance},
    {"intersectionBarBend", "mIntersecteRebarBend", &M::intersecteRebarBend},
    {"createBracePart", "mCreateBracePart", &M::createBracePart},
    {"createPositionLimiter", "mCreatePositionLimter", &M::createPositionLimter},
    {"createConPart", "mCreateConPart", &M::createConPart},
};

// ---- the part records ----

using H = subwall_flatHoopSetting;
const FloatFieldSpec<H> kHoopFloats[] = {
    {"hoopBottomMargin", "mHoopBottomMargin", &H::hoopBottomMargin, 0.0149f, false, 0.2001f, mm, other},
    {"hoopBottomMargin", "mHoopBottomMargin", &H::hoopBottomMargin, 0.0199f, false, 0.1501f, mm, k3},
    {"hoopSecondSpacing", "mHoopSecondSpace", &H::hoopSecondSpace, 0.0199f, false, 0.2001f, mm},
    {"hoopTopMargin", "mHoopTopMargin", &H::hoopTopMargin, 0.0199f, false, 0.1001f, mm, other},
    {"hoopTopMargin", "mHoopTopMargin", &H::hoopTopMargin, 0.0199f, false, 0.1501f, mm, k3},
    {"sleeveTopOffset", "mSleeveTopOffset", &H::sleeveTopOffset, 0.0199f, false, 0.1001f, mm},
    {"sleeveTopEnhanceRange", "mSleeveTopEnhanceRange", &H::sleeveTopEnhanceRange, 0.0999f, false, 1.0001f, mm},
    {"hoopSpacing", "mHoopSpace", &H::hoopSpace, 0.0499f, false, 0.3001f, mm},
    {"hoopSpacingBottom12", "mHoopSpaceBottom12", &H::hoopSpaceBottom12, 0.0499f, false, 0.2501f, mm},
    {"flatRadiusValueR", "mFlatRadiusValueR", &H::flatRadiusValueR, 1.9999f, false, 10.0001f, typed},
    {"flatRadiusValueA", "mFlatRadiusValueA", &H::flatRadiusValueA, 0.0009f, false, 0.0641f, mm},
    {"hoopSpacingTop12", "mHoopSpaceTop12", &H::hoopSpaceTop12, 0.0499f, false, 0.2501f, mm},
    {"hoopRadius", "mHoopRadius", &H::hoopRadius, 0.0f, true, kRadius, dia},
    {"hoopRadiusExtra", "mHoopRadiusExtra", &H::hoopRadiusExtra, 0.0f, true, kRadius, dia},
    {"hoopOutExtendLeft", "mHoopOutExtend_left", &H::hoopOutExtend_left, -0.0001f, false, 0.5001f, mm},
    {"hoopOutExtendRight", "mHoopOutExtend_right", &H::hoopOutExtend_right, -0.0001f, false, 0.5001f, mm},
    {"bandBarRadius", "mRbBandRadius", &H::rbBandRadius, 0.0f, true, kRadius, dia},
    {"bandBarMargin", "mRbBandMargin", &H::rbBandMargin, 0.0199f, false, 0.1001f, mm, other},
    {"bandBarMargin", "mRbBandMargin", &H::rbBandMargin, 0.0199f, false, 0.1501f, mm, k3},
    {"shroudingWireRadius", "mShroudingWireRadius", &H::shroudingWireRadius, 0.0f, true, kRadius, dia},
    {"shroudingWireRadiusEdge", "mShroudingWireRadius_edge", &H::shroudingWireRadius_edge, 0.0f, true, kRadius, dia},
    {"edgeBarSpacingY", "mRbSpace_edge_y", &H::rbSpace_edge_y, 0.0499f, true, 0.3001f, mm},
    {"extraAnchorMargin", "mExtraAPMargin", &H::extraAPMargin, 0.0249f, true, 0.5001f, mm},
    {"extraAnchorSpacing", "mExtraAPSpace", &H::extraAPSpace, 0.0999f, true, 2.0001f, mm},
    {"extraAnchorBottomLength", "mExtraAPBottomLen", &H::extraAPBottomLen, 0.1999f, true, 1.0001f, mm},
    {"extraAnchorTopLength", "mExtraAPTopLen", &H::extraAPTopLen, 0.1999f, true, 1.0001f, mm},
    {"extraAnchorRadius", "mExtraAPRadius", &H::extraAPRadius, 0.0f, true, kRadius, dia},
};

// The density bar counts had no bound; 0 to 10 bars at an edge.
const IntFieldSpec<H> kHoopInts[] = {
    {"flatRadiusType", "mFlatRadiusType", &H::flatRadiusType, kAnyInt, kAnyIntHigh, entry},
    {"shroudingWireHSpan", "mShroudingWireHSpan", &H::shroudingWireHSpan, 0, 3, rounded},
    {"shroudingWireVSpan", "mShroudingWireVSpan", &H::shroudingWireVSpan, 0, 3, rounded},
    {"pullType", "mWKPullType", &H::wKPullType, 0, kTieKindCount - 1, entry},
    {"pullArrangeType", "mWKPullArrangeType", &H::wKPullArrangeType, 0, kTieLayoutCount - 1, entry},
    {"hoopOutType", "mHoopOutType", &H::hoopOutType, kAnyInt, kAnyIntHigh, entry},
    {"shroudLayout", "mWallShroudLayout", &H::wallShroudLayout, kAnyInt, kAnyIntHigh, entry},
    {"increaseDensityBarCountLeft", "mIncreaseDensityRbCount_left", &H::increaseDensityRbCount_left, 0, 10, truncated},
    {"increaseDensityBarCountRight", "mIncreaseDensityRbCount_right", &H::increaseDensityRbCount_right, 0, 10, truncated},
};

const FlagFieldSpec<H> kHoopFlags[] = {
    {"autoVerticalExtendLength", "mAutoVerticalExtendLen", &H::autoVerticalExtendLen},
    {"autoVerticalExtendLength", "mAutoVerticalExtendLen2", &H::autoVerticalExtendLen},
    {"autoSelectCustomAnchorType", "mAutoSelCustomATType", &H::autoSelCustomATType},
    {"forceSameHitchRadius", "mWallShroud_forceSameHitchRadius", &H::wallShroud_forceSameHitchRadius},
    {"unskipAtVerticalBand", "mUnSkipAtVerticalBand", &H::unSkipAtVerticalBand},
    {"createBandBar", "mCreateBrandRebar", &H::createBrandRebar},
    {"notEnhanceInBeam", "mNotEnhacnceInBeam", &H::notEnhacnceInBeam},
    {"hoopOutInBeam", "mHoopOutInBeam", &H::hoopOutInBeam},
    {"setSleeveTopOffset", "mSetSleeveTopOffset", &H::setSleeveTopOffset},
    {"densityAround", "mDensityAround", &H::densityAround},
    {"shroudSideAtGroutSleeve", "mWallShroud_SideAtGroutSleeve", &H::wallShroud_SideAtGroutSleeve},
    {"increaseDensityAtEdgeLeft", "mIncreaseDensityAtEdge_left", &H::increaseDensityAtEdge_left},
    {"increaseDensityAtEdgeRight", "mIncreaseDensityAtEdge_right", &H::increaseDensityAtEdge_right},
};

using F = subwall_flatSetting2;
const FloatFieldSpec<F> kFlatFloats[] = {
    {"verticalBarRadius", "mVerticalRebarRadius_normal", &F::verticalRebarRadius_normal, 0.0f, true, kRadius, dia},
    {"verticalBarRadiusBold", "mVerticalRebarRadius_Bold", &F::verticalRebarRadius_Bold, 0.0f, true, kRadius, dia},
    {"verticalBarExtendLengthBold", "mVerticalRebarExtendLen_Bold", &F::verticalRebarExtendLen_Bold, -0.0001f, false, 1.0001f, mm},
    {"verticalBarSpacingBold", "mVerticalRebarSpace_Bold", &F::verticalRebarSpace_Bold, 0.0499f, false, 0.5001f, mm},
    {"verticalBarEdgeSpacingMin", "mVerticalRebarEdgeSpace_min", &F::verticalRebarEdgeSpace_min, 0.0499f, false, 0.5001f, mm},
    {"verticalBarEdgeSpacingMax", "mVerticalRebarEdgeSpace_max", &F::verticalRebarEdgeSpace_max, 0.0499f, false, 0.5001f, mm},
};
const IntFieldSpec<F> kFlatInts[] = {
    {"anchorPlateSpan", "mAPSpan", &F::aPSpan, 1, 4, rounded},
};

using E = subwall_endpointSetting2;
const FloatFieldSpec<E> kEndpointFloats[] = {
    {"verticalBarRadius", "mVerticalRebarRadius", &E::verticalRebarRadius, 0.0f, true, kRadius, dia},
    {"verticalBarExtendLength", "mVerticalRebarExtendLen", &E::verticalRebarExtendLen, -0.0001f, false, 1.0001f, mm},
    {"verticalBarMarginSide", "mVerticalRebarMarginLeft", &E::verticalRebarMarginLeft, 0.0149f, false, 0.1001f, mm},
    {"verticalBarMarginSide2", "mVerticalRebarMarginLeft2", &E::verticalRebarMarginLeft2, 0.0149f, false, 0.1001f, mm},
    {"verticalBarSpacing", "mVerticalRebarSpace", &E::verticalRebarSpace, 0.0999f, false, 0.2001f, mm},
    {"edgeBarRadius", "mVerticalEdgeRebarRadius", &E::verticalEdgeRebarRadius, 0.0f, true, kRadius, dia},
    {"edgeBarIntoBeam", "mVerticalEdgeRebarIntoBeam", &E::verticalEdgeRebarIntoBeam, -0.1001f, false, 0.5001f, mm},
};
const IntFieldSpec<E> kEndpointInts[] = {
    {"verticalBarType", "mVerticalRebarType", &E::verticalRebarType, 0, kFillingBarTypeCount - 1, entry},
};
const FlagFieldSpec<E> kEndpointFlags[] = {
    {"densityHoop", "mDensityHoop", &E::densityHoop},
};

// Boxes of the second set of bottom bars carry the name of their sub-frame, as their names
// repeat those of the first set.
using B = subwall_beamSetting2;
const FloatFieldSpec<B> kBeamFloats[] = {
    {"bottomBarRadius", "mBottomRebar_Radius", &B::bottomRebar_Radius, 0.0f, true, kRadius, dia},
    {"bottomBarVerticalSpacing", "mBottomRebar_VerticalSpacing", &B::bottomRebar_VerticalSpacing, 0.0499f, false, 0.1001f, mm},
    {"bottomBarHorizontalSpacingMin", "mBottomRebar_HorizonSpacing_min", &B::bottomRebar_HorizonSpacing_min, 0.0199f, false, 0.1001f, mm},
    {"twistBarRadius", "mTwistRebar_Radius", &B::twistRebar_Radius, 0.0f, true, kRadius, dia},
    {"twistBarTopSpacing", "mTwistRebar_TopSpacing", &B::twistRebar_TopSpacing, 0.0199f, false, 0.1001f, mm},
    {"twistBarSpacing", "mTwistRebar_Spacing", &B::twistRebar_Spacing, 0.0499f, false, 0.2001f, mm},
    {"extendLengthLeft", "mExtendLength_left", &B::extendLength_left, -1.0001f, false, 10.0001f, mm},
    {"extendLengthRight", "mExtendLength_right", &B::extendLength_right, -1.0001f, false, 10.0001f, mm},
    {"autoExtendRatio", "mAutoExtend_Ratio", &B::autoExtend_Ratio, 0.0999f, false, 10.0001f, typed},
    {"minExtendLengthWhenAuto", "mMinExtendLength_WhenAuto", &B::minExtendLength_WhenAuto, -0.0001f, false, 1.5001f, mm},
    {"hoopBarRadius", "mHoopingRebar_Radius", &B::hoopingRebar_Radius, 0.0f, true, kRadius, dia},
    {"hoopBarSpacing", "mHoopingRebar_Spacing", &B::hoopingRebar_Spacing, 0.0499f, false, 0.2001f, mm},
    {"hoopBarHeight", "mHoopingRebar_Height", &B::hoopingRebar_Height, 0.1999f, false, 1.5001f, mm},
    {"shroudingBarRadius", "mShroudingRebar_Radius", &B::shroudingRebar_Radius, 0.0f, true, kRadius, dia},
    {"topBarEndLengthLeft", "mTopRebar_EndPointLength_left", &B::topRebar_EndPointLength_left, 0.0f, true, 0.6001f, mm},
    {"topBarEndLengthRight", "mTopRebar_EndPointLength_right", &B::topRebar_EndPointLength_right, 0.0f, true, 0.6001f, mm},
    {"bottomBarEndLengthLeft", "mBottomRebar_EndPointLength_left", &B::bottomRebar_EndPointLength_left, 0.0f, true, 0.6001f, mm},
    {"bottomBarEndLengthRight", "mBottomRebar_EndPointLength_right", &B::bottomRebar_EndPointLength_right, 0.0f, true, 0.6001f, mm},
    {"customWindowHeight", "Settingframe/mCustomWindowHeight", &B::customWindowHeight, 0.2999f, false, 5.8001f, mm},
    {"extraBottomBarAreaHeight", "Settingframe/mExtraBottomRebar_Areaheight", &B::extraBottomRebar_Areaheight, 0.0999f, false, 1.5001f, mm},
    {"extraBottomBarRadius", "Settingframe/mBottomRebar_Radius", &B::extra_bottomRebar_Radius, 0.0f, true, kRadius, dia},
    {"extraBottomBarVerticalSpacing", "Settingframe/mBottomRebar_VerticalSpacing", &B::extra_bottomRebar_VerticalSpacing, 0.0499f, false, 0.1001f, mm},
    {"extraBottomBarHorizontalSpacingMin", "Settingframe/mBottomRebar_HorizonSpacing_min", &B::extra_bottomRebar_HorizonSpacing_min, 0.0199f, false, 0.1001f, mm},
    {"extraTwistBarRadius", "Settingframe/mTwistRebar_Radius", &B::extra_twistRebar_Radius, 0.0f, true, kRadius, dia},
    {"extraTwistBarTopSpacing", "Settingframe/mTwistRebar_TopSpacing", &B::extra_twistRebar_TopSpacing, 0.0199f, false, 0.1001f, mm},
    {"extraTwistBarSpacing", "Settingframe/mTwistRebar_Spacing", &B::extra_twistRebar_Spacing, 0.0499f, false, 0.2001f, mm},
    {"extraExtendLengthLeft", "Settingframe/mExtendLength_left", &B::extra_extendLength_left, -1.0001f, false, 10.0001f, mm},
    {"extraExtendLengthRight", "Settingframe/mExtendLength_right", &B::extra_extendLength_right, -1.0001f, false, 10.0001f, mm},
    {"extraTopBarEndLengthLeft", "Settingframe/mTopRebar_EndPointLength_left", &B::extra_topRebar_EndPointLength_left, 0.0f, true, 0.6001f, mm},
    {"extraTopBarEndLengthRight", "Settingframe/mTopRebar_EndPointLength_right", &B::extra_topRebar_EndPointLength_right, 0.0f, true, 0.6001f, mm},
    {"extraBottomBarEndLengthLeft", "Settingframe/mBottomRebar_EndPointLength_left", &B::extra_bottomRebar_EndPointLength_left, 0.0f, true, 0.6001f, mm},
    {"extraBottomBarEndLengthRight", "Settingframe/mBottomRebar_EndPointLength_right", &B::extra_bottomRebar_EndPointLength_right, 0.0f, true, 0.6001f, mm},
    {"extraAutoExtendRatio", "Settingframe/mAutoExtend_Ratio", &B::extra_autoExtend_Ratio, 0.0999f, false, 10.0001f, typed},
    {"extraMinExtendLengthWhenAuto", "Settingframe/mMinExtendLength_WhenAuto", &B::extra_minExtendLength_WhenAuto, -0.0001f, false, 1.5001f, mm},
    {"densityIncreasedAreaLength", "mDensityIncreasedArea_Length", &B::densityIncreasedArea_Length, 0.0f, true, 3.0001f, mm},
    {"additionalHoopSpacing", "mAdditionalHoop_space", &B::additionalHoop_space, 0.0299f, false, 0.2001f, mm},
    {"hoopDensityIncreasedAreaSpacing", "mHoopingRebar_DensityIncreasedArea_Spacing", &B::hoopingRebar_DensityIncreasedArea_Spacing, 0.0f, true, 0.3001f, mm},
};
const IntFieldSpec<B> kBeamInts[] = {
    {"bottomBarCount", "mBottomRebar_Count", &B::bottomRebar_Count, 2, 8, truncated},
    {"twistBarCount", "mTwistRebar_Count", &B::twistRebar_Count, 1, 6, truncated},
    {"anchorEndTopLeft", "mAnchorEndPoint_Top_left", &B::topRebar_ExtendType_left, kAnyInt, kAnyIntHigh, entry},
    {"anchorEndTopRight", "mAnchorEndPoint_Top_right", &B::topRebar_ExtendType_right, kAnyInt, kAnyIntHigh, entry},
    {"additionalHoopCount", "mAdditionalHoop_count", &B::additionalHoop_count, 0, 10, truncated},
    {"anchorEndBottomLeft", "mAnchorEndPoint_Bottom_left", &B::bottomRebar_ExtendType_left, kAnyInt, kAnyIntHigh, entry},
    {"anchorEndBottomRight", "mAnchorEndPoint_Bottom_right", &B::bottomRebar_ExtendType_right, kAnyInt, kAnyIntHigh, entry},
    {"hoopBarType", "mHoopingRebar_Type", &B::hoopingRebar_Type, kAnyInt, kAnyIntHigh, entry},
    {"shroudingPullType", "mShroudingPullType", &B::shroudingPullType, 0, kTieKindCount - 1, entry},
    {"shroudingPullArrangeType", "mShroudingPullArrangeType", &B::shroudingPullArrangeType, 0, kTieLayoutCount - 1, entry},
    {"extraBottomBarCount", "Settingframe/mBottomRebar_Count", &B::extra_bottomRebar_Count, 2, 8, truncated},
    {"extraTwistBarCount", "Settingframe/mTwistRebar_Count", &B::extra_twistRebar_Count, 1, 6, truncated},
    {"extraAnchorEndTopLeft", "Settingframe/mAnchorEndPoint_Top_left", &B::extra_topRebar_ExtendType_left, kAnyInt, kAnyIntHigh, entry},
    {"extraAnchorEndTopRight", "Settingframe/mAnchorEndPoint_Top_right", &B::extra_topRebar_ExtendType_right, kAnyInt, kAnyIntHigh, entry},
    {"extraAnchorEndBottomLeft", "Settingframe/mAnchorEndPoint_Bottom_left", &B::extra_bottomRebar_ExtendType_left, kAnyInt, kAnyIntHigh, entry},
    {"extraAnchorEndBottomRight", "Settingframe/mAnchorEndPoint_Bottom_right", &B::extra_bottomRebar_ExtendType_right, kAnyInt, kAnyIntHigh, entry},
};
const FlagFieldSpec<B> kBeamFlags[] = {
    {"autoHoopBarHeight", "mAutoHoopingRebarHeight", &B::autoHoopingRebarHeight},
    {"autoBottomBarExtendLength", "mAutoBottomRebarExtendLength", &B::autoBottomRebarExtendLength},
    {"basePointAtHole", "mBasePointAtHoleForBottomRebarExtendLength", &B::basePointAtHoleForBottomRebarExtendLength},
    {"createShroudingBar", "mCreateShroudingRebar", &B::createShroudingRebar},
    {"createExtraBottomBar", "mCreateExtraBottomRebar", &B::createExtraBottomRebar},
    {"extraAutoBottomBarExtendLength", "Settingframe/mAutoBottomRebarExtendLength", &B::extra_autoBottomRebarExtendLength},
    {"extraBasePointAtHole", "Settingframe/mBasePointAtHoleForBottomRebarExtendLength", &B::extra_basePointAtHoleForBottomRebarExtendLength},
    {"useCustomWindowHeight", "Settingframe/mUseCustomWindowHeight", &B::useCustomWindowHeight},
    {"increaseDensityAtEndPoint", "mIncreaseDensityAtEndPoint", &B::increaseDensityAtEndPoint},
    {"hoopExtendOutConcrete", "mHoopingExtendOutConcrect", &B::hoopingExtendOutConcrect},
};

using L = subwall_linkSetting2;
const FloatFieldSpec<L> kLinkFloats[] = {
    {"verticalBarRadius", "mVerticalRebar_link_Radius", &L::verticalRebar_link_Radius, 0.0f, true, kRadius, dia},
    {"verticalBarSpacing", "mVerticalRebar_link_Spacing", &L::verticalRebar_link_Spacing, 0.0499f, false, 0.3001f, mm},
    {"horizontalBarRadius", "mHorizonRebar_link_Radius", &L::horizonRebar_link_Radius, 0.0f, true, kRadius, dia},
    {"horizontalBarSpacing", "mHorizonRebar_link_Spacing", &L::horizonRebar_link_Spacing, 0.0499f, false, 0.3001f, mm},
    {"horizontalBarHoleDistance", "mHorizonRebar_link_HoleDistance", &L::horizonRebar_link_HoleDistance, 0.0199f, false, 0.3001f, mm},
    {"horizontalBarBottomDistance", "mHorizonRebar_link_BottomDistance", &L::horizonRebar_link_BottomDistance, 0.0199f, false, 0.3001f, mm},
    {"horizontalBarExtendLength", "mHorizonRebar_link_ExtenLen", &L::horizonRebar_link_ExtenLen, -0.0001f, false, 1.0001f, mm},
    {"shroudingBarRadius", "mShourdingRebar_link_Radius", &L::shourdingRebar_link_Radius, 0.0f, true, kRadius, dia},
    {"conBarRadius", "mConRebar_link_Radius", &L::conRebar_link_Radius, 0.0f, true, kRadius, dia},
    {"conBarExtendLength", "mConRebar_link_ExtenLen", &L::conRebar_link_ExtenLen, -0.0001f, false, 1.0001f, mm},
    {"conBarHoleDistance", "mConRebar_link_HoleDistance", &L::conRebar_link_HoleDistance, 0.0199f, false, 0.1001f, mm},
};
const IntFieldSpec<L> kLinkInts[] = {
    {"verticalBarType", "mVerticalRebar_link_Type", &L::verticalRebar_link_Type, 0, kLinkBarTypeCount - 1, entry},
    {"shroudLayout", "mWallShroudLayout", &L::wallShroudLayout, kAnyInt, kAnyIntHigh, entry},
};
const FlagFieldSpec<L> kLinkFlags[] = {
    {"createConBarRound", "mCreateConRebarRound", &L::createConRebarRound},
    {"createConBar", "mCreateConRebar", &L::createConRebar},
};

using O = subwall_outsideSetting2;
const FloatFieldSpec<O> kOutsideFloats[] = {
    {"verticalBarRadius", "mVerticalRebar_outside_Radius", &O::verticalRebar_outside_Radius, 0.0f, true, kRadius, dia},
    {"verticalBarSpacing", "mVerticalRebar_outside_Spacing", &O::verticalRebar_outside_Spacing, 0.0499f, false, 0.3001f, mm},
    {"horizontalBarRadius", "mHorizonRebar_outside_Radius", &O::horizonRebar_outside_Radius, 0.0f, true, kRadius, dia},
    {"horizontalBarSpacing", "mHorizonRebar_outside_Spacing", &O::horizonRebar_outside_Spacing, 0.0499f, false, 0.3001f, mm},
    {"conBarRadius", "mConRebea_Radius", &O::conRebea_Radius, 0.0f, true, kRadius, dia},
    {"conBarLength", "mConRebea_Len", &O::conRebea_Len, 0.2999f, false, 1.5001f, mm},
};

}  // namespace wallsettingrows

using namespace wallsettingrows;

const WallSettingFieldTable<subwall_mainSetting>& mainSettingFields()
{
    static const WallSettingFieldTable<subwall_mainSetting> table{kMainFloats, kMainInts, kMainFlags};
    return table;
}
const WallSettingFieldTable<subwall_flatHoopSetting>& hoopSettingFields()
{
    static const WallSettingFieldTable<subwall_flatHoopSetting> table{kHoopFloats, kHoopInts, kHoopFlags};
    return table;
}
const WallSettingFieldTable<subwall_flatSetting2>& flatSettingFields()
{
    static const WallSettingFieldTable<subwall_flatSetting2> table{kFlatFloats, kFlatInts, {}};
    return table;
}
const WallSettingFieldTable<subwall_endpointSetting2>& endpointSettingFields()
{
    static const WallSettingFieldTable<subwall_endpointSetting2> table{kEndpointFloats, kEndpointInts, kEndpointFlags};
    return table;
}
const WallSettingFieldTable<subwall_beamSetting2>& beamSettingFields()
{
    static const WallSettingFieldTable<subwall_beamSetting2> table{kBeamFloats, kBeamInts, kBeamFlags};
    return table;
}
const WallSettingFieldTable<subwall_linkSetting2>& linkSettingFields()
{
    static const WallSettingFieldTable<subwall_linkSetting2> table{kLinkFloats, kLinkInts, kLinkFlags};
    return table;
}
const WallSettingFieldTable<subwall_outsideSetting2>& outsideSettingFields()
{
    static const WallSettingFieldTable<subwall_outsideSetting2> table{kOutsideFloats, {}, {}};
    return table;
}

}  // namespace zel
