/*
 * Maps the edit boxes of the beam settings to members of a beamSetting2 record through a table
 * with one row per box, holding its unit, accepted range and target member. A typed number goes
 * from findBeamSettingField to convertBeamFieldInput, which brings it into stored units, and then
 * to setBeamSettingField, which tests the range and writes the member. beamSettingFieldValue reads
 * the member back through the same row. The table is built once on first use and then shared
 * read-only, while the records belong to the caller.
 */
#include "beam/beamSettingFields.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <string_view>

namespace zel {

namespace {

using S = beamSetting2;
using H = BeamHaunchBlock;
using In = BeamFieldInput;
using T = BeamFieldTarget;
using Rad = BeamFieldRadius;

// Limits are in stored units, so a range is tested after conversion: 300 typed in a Length box is
// compared as 0.3. This form accepts both end values.
constexpr BeamFieldRange closed(float low, float high) { return {BeamFieldRange::kLow | BeamFieldRange::kHigh, low, high}; }
constexpr BeamFieldRange open(float low, float high)
{
    // Both ends are refused, so a lower limit of 0 here also rules out 0 itself.
    return {BeamFieldRange::kLow | BeamFieldRange::kLowStrict | BeamFieldRange::kHigh | BeamFieldRange::kHighStrict, low,
            high};
}
// low <= v < high
constexpr BeamFieldRange halfOpen(float low, float high)
{
    return {BeamFieldRange::kLow | BeamFieldRange::kHigh | BeamFieldRange::kHighStrict, low, high};
}
// Without kHigh the third value is only a filler that admits never compares; atMost fills its
// unused low the same way.
constexpr BeamFieldRange atLeast(float low) { return {BeamFieldRange::kLow, low, 0}; }
constexpr BeamFieldRange above(float low) { return {BeamFieldRange::kLow | BeamFieldRange::kLowStrict, low, 0}; }
constexpr BeamFieldRange atMost(float high) { return {BeamFieldRange::kHigh, 0, high}; }
// Lower limit factor x radius + low.
constexpr BeamFieldRange radiusBound(BeamFieldRange range, float S::*radius, float factor)
{
    // The range arrives by value, so the caller's copy is unchanged. The strictness flags stay as
    // they were and apply to the raised lower limit.
    range.lowRadius = radius;
    range.lowRadiusFactor = factor;
    return range;
}

// The most bars a count box lays: larger counts are typing slips, not beams.
constexpr float kMaxBarCount = 100;

// Each of these four helpers sets exactly one member pointer, and that choice is what later tells
// the setter and the reader where the value lives. A row with none set would make them follow a
// null member pointer.
BeamSettingField real(const char* widget, In input, BeamFieldRange range, float S::*member, T target = T::All,
                      Rad radius = Rad::None)
{
    BeamSettingField f{widget, input, range};
    f.real = member;
    f.target = target;
    f.radius = radius;
    return f;
}
BeamSettingField count(const char* widget, In input, BeamFieldRange range, int32_t S::*member)
{
    // No target or radius is passed for counts, so these rows keep whatever defaults
    // BeamSettingField declares.
    BeamSettingField f{widget, input, range};
    f.integer = member;
    return f;
}
BeamSettingField haunchReal(const char* widget, In input, BeamFieldRange range, float H::*member,
                            Rad radius = Rad::None)
{
    // The member pointer is relative to a haunch block, not to the record, so a row made here
    // needs a haunch index when it is written.
    BeamSettingField f{widget, input, range};
    f.haunchReal = member;
    f.radius = radius;
    return f;
}
BeamSettingField haunchCount(const char* widget, In input, BeamFieldRange range, int32_t H::*member)
{
    BeamSettingField f{widget, input, range};
    f.haunchInteger = member;
    return f;
}

// The side-bar boxes of one page: the torsion and the construction page write the same values,
// each to its own beams.
void addSideBarPage(std::vector<BeamSettingField>& out, T target, const char* extLength, const char* ratio,
                    const char* left, const char* right, const char* leftD, const char* rightD, const char* endLeft,
                    const char* endRight, const char* marginTop, const char* marginBottom)
{
    // Both pages bind to the same S members, and only the target tells their rows apart. The
    // setter does not look at the target, so the caller has to pick the records that match it. The
    // box names are all plain strings: two swapped arguments still compile and bind a box to the
    // wrong member.
    out.push_back(real(extLength, In::Length, closed(-0.0501f, 0.3001f), &S::mRebarTwistExtLength_AtBrake, target));
    out.push_back(real(ratio, In::AsTyped, closed(0.4999f, 2.0001f), &S::mRebarExtend_Twist_Ratio, target));
    out.push_back(real(left, In::Length, closed(-0.0001f, 2.0001f), &S::mRebarExtend_Twist_left, target));
    out.push_back(real(right, In::Length, closed(-0.0001f, 2.0001f), &S::mRebarExtend_Twist_right, target));
    // Writes the same member as the plain length box above. The typed figure is a number of
    // diameters, and PlanTwist marks which bar radius it goes with.
    out.push_back(real(leftD, In::DiameterMultiple, closed(-0.0001f, 2.0001f), &S::mRebarExtend_Twist_left, target,
                       Rad::PlanTwist));
    out.push_back(real(rightD, In::DiameterMultiple, closed(-0.0001f, 2.0001f), &S::mRebarExtend_Twist_right, target,
                       Rad::PlanTwist));
    out.push_back(real(endLeft, In::Length, closed(0.0499f, 0.5001f), &S::mRebarEndPointLen_Twist_left, target));
    out.push_back(real(endRight, In::Length, closed(0.0499f, 0.5001f), &S::mRebarEndPointLen_Twist_right, target));
    out.push_back(real(marginTop, In::Length, closed(0.0199f, 0.2001f), &S::mRebarVMargin_Twist_top, target));
    out.push_back(real(marginBottom, In::Length, closed(0.0299f, 0.4001f), &S::mRebarVMargin_Twist_bottom, target));
}

// Row order matters only for lookup, where the first row with a matching name wins, so a new row
// needs a box name that is not used yet.
std::vector<BeamSettingField> buildFields()
{
    std::vector<BeamSettingField> f;
    // Most limits sit 0.0001 outside the round figure, so that single-precision conversion cannot
    // refuse the end value itself. For example 0.0999 to 0.8001 takes 100 to 800 mm. R boxes take
    // a diameter in millimetres and store a radius in metres, so 40 becomes 0.02 and passes a
    // limit of 0.0202, while 41 becomes 0.0205 and is refused.
    const auto L = In::Length, R = In::Radius, A = In::Angle, N = In::Rounded, Tr = In::Truncated;
    // Plan-notation overrides.
    f.push_back(real("mWidth", L, open(0.0999f, 0.8001f), &S::mWidth));
    f.push_back(real("mHeight", L, open(0.0999f, 2.5001f), &S::mHeight));
    f.push_back(real("mOffset_y", L, closed(-0.8001f, 0.8001f), &S::mOffset_y));
    // The lower limit is just below zero, so 0 is accepted here although the range is open;
    // mHeight above needs at least 100 mm.
    f.push_back(real("mHeightOnsite_0", L, open(-0.0001f, 2.5001f), &S::mHeightOnsite_0));
    f.push_back(real("mHeightOnsite_1", L, open(-0.0001f, 2.5001f), &S::mHeightOnsite_1));
    f.push_back(real("mRebarRadius_Top", R, open(0, 0.0202f), &S::mRebarRadius_Top));
    // halfOpen lets a diameter of 0 through, which the open range of mRebarRadius_Top refuses.
    f.push_back(real("mRebarRadius_Top2", R, halfOpen(0, 0.0202f), &S::mRebarRadius_Top2));
    f.push_back(real("mRebarRadius2_Top", R, halfOpen(0, 0.0202f), &S::mRebarRadius2_Top));
    f.push_back(real("mRebarRadius2_Top2", R, halfOpen(0, 0.0202f), &S::mRebarRadius2_Top2));
    // Rounding comes before the range test: 24.4 becomes 24 and is accepted, 24.5 becomes 25 and
    // is refused. The first row needs at least 2 bars, the other rows may have 0.
    f.push_back(count("mRebarCount_Top", N, closed(2, 24), &S::mRebarCount_Top));
    f.push_back(count("mRebarCount_Top2", N, closed(0, 24), &S::mRebarCount_Top2));
    f.push_back(count("mRebarCount2_Top", N, closed(0, 24), &S::mRebarCount2_Top));
    f.push_back(count("mRebarCount2_Top2", N, closed(0, 24), &S::mRebarCount2_Top2));
    f.push_back(count("mRebarCount_Top_UnExtended", N, closed(0, 20), &S::mRebarCount_Top_UnExtended));
    f.push_back(count("mRebarCount2_Top_UnExtended", N, closed(0, 20), &S::mRebarCount2_Top_UnExtended));
    f.push_back(real("mRebarRadius_Bottom", R, open(0, 0.0202f), &S::mRebarRadius_Bottom));
    f.push_back(real("mRebarRadius_Bottom2", R, open(0, 0.0202f), &S::mRebarRadius_Bottom2));
    f.push_back(real("mRebarRadius2_Bottom", R, halfOpen(-0.0001f, 0.0202f), &S::mRebarRadius2_Bottom));
    f.push_back(real("mRebarRadius2_Bottom2", R, halfOpen(-0.0001f, 0.0202f), &S::mRebarRadius2_Bottom2));
    f.push_back(count("mRebarCount_Bottom", N, closed(2, 24), &S::mRebarCount_Bottom));
    f.push_back(count("mRebarCount_Bottom2", N, closed(0, 24), &S::mRebarCount_Bottom2));
    f.push_back(count("mRebarCount2_Bottom", N, closed(0, 24), &S::mRebarCount2_Bottom));
    f.push_back(count("mRebarCount2_Bottom2", N, closed(0, 24), &S::mRebarCount2_Bottom2));
    f.push_back(count("mRebarCount_Bottom_UnExtended", N, closed(0, 20), &S::mRebarCount_Bottom_UnExtended));
    f.push_back(count("mRebarCount2_Bottom_UnExtended", N, closed(0, 20), &S::mRebarCount2_Bottom_UnExtended));
    f.push_back(real("mRebarRadius_Twist", R, open(0, 0.0202f), &S::mRebarRadius_Twist));
    f.push_back(count("mRebarCount_Twist", N, atMost(16), &S::mRebarCount_Twist));
    f.push_back(real("mRebarRadius_Hoop", R, open(0, 0.0202f), &S::mRebarRadius_Hoop));
    // The closed range takes both 2 and 6, and every whole number between them.
    f.push_back(count("mRebarCount_HoopLimb", N, closed(2, 6), &S::mRebarCount_HoopLimb));
    f.push_back(real("mRebarSpaceDensty_Hoop", L, closed(0.0499f, 0.6001f), &S::mRebarSpaceDensty_Hoop));
    f.push_back(real("mRebarSpace_Hoop", L, closed(0.0499f, 0.6001f), &S::mRebarSpace_Hoop));
    // Haunches (the one chosen in the haunch list).
    f.push_back(haunchReal("mAxillData_length", L, closed(0.0999f, 1.5001f), &H::mAxillData_length));
    f.push_back(haunchReal("mAxillData_width", L, closed(0.0499f, 0.6001f), &H::mAxillData_width));
    f.push_back(haunchReal("mAxillData_rbradius", R, closed(0, 0.0201f), &H::mAxillData_rbradius));
    f.push_back(haunchReal("mAxillData_rbspace", L, closed(0.0499f, 0.9001f), &H::mAxillData_rbspace));
    f.push_back(haunchCount("mAxillData_rbcount", Tr, atMost(kMaxBarCount), &H::mAxillData_rbcount));
    f.push_back(haunchReal("mAxillData_rbAutoExtend_Ratio", In::AsTyped, closed(0.4999f, 2.0001f),
                           &H::mAxillData_rbAutoExtend_Ratio));
    f.push_back(haunchReal("mAxillData_rbExtendlenth", L, closed(-0.0001f, 3.0001f), &H::mAxillData_rbExtendlenth));
    // Shares its member with the length box above, so writing either one replaces the other's
    // value. The range is the same 0 to 3 m, which means it applies to the finished length and not
    // to the number of diameters.
    f.push_back(haunchReal("mAxillData_rbExtendlenth_D", In::DiameterMultiple, closed(-0.0001f, 3.0001f),
                           &H::mAxillData_rbExtendlenth, Rad::Haunch));
    f.push_back(haunchReal("mAxillData_rbEndPointLen", L, closed(-0.0001f, 3.0001f), &H::mAxillData_rbEndPointLen));
    // Overall.
    f.push_back(real("mProtection_Layer_Thickness", L, closed(0.0099f, 0.0301f), &S::mProtection_Layer_Thickness));
    // Negative values are valid here: the box takes -600 to 50 mm.
    f.push_back(real("mExtension_Into_Support_Length", L, closed(-0.6001f, 0.0501f), &S::mExtension_Into_Support_Length));
    f.push_back(real("mExtension_Into_Support_Length_right", L, closed(-0.6001f, 0.0501f),
                     &S::mExtension_Into_Support_Length_right));
    f.push_back(real("mOnsite_Height_Edge", L, closed(0.0999f, 0.5001f), &S::mOnsite_Height_Edge));
    f.push_back(real("mOnsite_Height_Middle", L, closed(0.0999f, 0.5001f), &S::mOnsite_Height_Middle));
    // Shear keys.
    f.push_back(real("mKeyHole_Depth", L, closed(0.0099f, 0.1001f), &S::mKeyHole_Depth));
    // Angle limits are radians with the same 0.0001 margin: 0.17443292 lies just under 10 degrees
    // and 0.52369879 just over 30.
    f.push_back(real("mKeyHole_EdgeAngle", A, closed(0.17443292f, 0.52369879f), &S::mKeyHole_EdgeAngle));
    f.push_back(real("mKeyHole_Margin_Left", L, closed(0.0199f, 0.1001f), &S::mKeyHole_Margin_Left));
    f.push_back(real("mKeyHole_Margin_Top", L, closed(0.0199f, 0.3001f), &S::mKeyHole_Margin_Top));
    f.push_back(real("mKeyHole_Margin_Bottom", L, closed(0.0199f, 0.3001f), &S::mKeyHole_Margin_Bottom));
    f.push_back(real("mKeyHole_Space", L, closed(0.0199f, 0.2001f), &S::mKeyHole_Space));
    f.push_back(real("mTopKeyHole_Margin_Left", L, closed(0.0199f, 0.1001f), &S::mTopKeyHole_Margin_Left));
    f.push_back(real("mTopKeyHole_EdgeAngle", A, closed(0, 0.52369879f), &S::mTopKeyHole_EdgeAngle));
    // Lifting points and consolidation plates.
    f.push_back(count("mRingsCount", Tr, closed(2, 4), &S::mRingsCount));
    // Typed as a percentage and stored as a fraction, so the box takes 10 to 30 and the record
    // holds 0.1 to 0.3.
    f.push_back(real("mRingMagrPecent_min", In::Percent, closed(0.0999f, 0.3001f), &S::mRingMagrPecent_min));
    f.push_back(real("mRingMagrPecent_max", In::Percent, closed(0.0999f, 0.3001f), &S::mRingMagrPecent_max));
    f.push_back(real("mRingMagr_min", L, closed(0.2999f, 3.0001f), &S::mRingMagr_min));
    f.push_back(real("mRingMagr_max", L, closed(0.2999f, 3.0001f), &S::mRingMagr_max));
    f.push_back(real("mRingMagr_brake_min", L, closed(0.0499f, 0.2001f), &S::mRingMagr_brake_min));
    // The upper limit is 15 degrees plus the margin; 0 is accepted because the range is closed.
    f.push_back(real("mBreak_EdgeAngle", A, closed(0, 0.2618994f), &S::mBreak_EdgeAngle));
    f.push_back(real("mExpandDistanceAtBrakePoint", L, closed(-0.0001f, 0.2001f), &S::mExpandDistanceAtBrakePoint));
    f.push_back(real("mExpandDistanceAtBrakePoint_bottom", L, closed(-0.0001f, 0.0301f),
                     &S::mExpandDistanceAtBrakePoint_bottom));
    // Bottom bars.
    f.push_back(real("mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab", L, closed(0.0099f, 0.3001f),
                     &S::mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab));
    f.push_back(real("mRebarExtend_Bottom_Ratio", In::AsTyped, closed(0.4999f, 2.0001f), &S::mRebarExtend_Bottom_Ratio));
    f.push_back(real("mRebarExtend_Bottom_left", L, closed(-0.0001f, 3.0001f), &S::mRebarExtend_Bottom_left));
    f.push_back(real("mRebarExtend_Bottom_right", L, closed(-0.0001f, 3.0001f), &S::mRebarExtend_Bottom_right));
    // PlanBottom pairs the typed number with the bottom bar radius. With a radius of 0.01, 40
    // diameters are 40 x 2 x 0.01 = 0.8 m, which is the kind of value this range and member hold.
    f.push_back(real("mRebarExtend_Bottom_left_D", In::DiameterMultiple, closed(-0.0001f, 3.0001f),
                     &S::mRebarExtend_Bottom_left, T::All, Rad::PlanBottom));
    f.push_back(real("mRebarExtend_Bottom_right_D", In::DiameterMultiple, closed(-0.0001f, 3.0001f),
                     &S::mRebarExtend_Bottom_right, T::All, Rad::PlanBottom));
    f.push_back(real("mRebarEndPointLen_Bottom_left", L, closed(0.0499f, 0.5001f), &S::mRebarEndPointLen_Bottom_left));
    f.push_back(real("mRebarEndPointLen_Bottom_right", L, closed(0.0499f, 0.5001f), &S::mRebarEndPointLen_Bottom_right));
    f.push_back(real("mRebarVSpace_Bottom", L, closed(0.0499f, 0.2001f), &S::mRebarVSpace_Bottom));
    f.push_back(real("mBootomRebar_stagger_distance", L, closed(0.0299f, 0.1001f), &S::mBootomRebar_stagger_distance));
    f.push_back(real("mRebarMargin_left", L, closed(0.0199f, 0.0501f), &S::mRebarMargin_left));
    f.push_back(real("mRebarMargin_bottom", L, closed(0.0199f, 0.2001f), &S::mRebarMargin_bottom));
    // Side bars: torsion page, construction page, and the threshold boxes for all beams.
    addSideBarPage(f, T::Torsion, "mRebarTwistExtLength_AtBrake", "mRebarExtend_Twist_Ratio", "mRebarExtend_Twist_left",
                   "mRebarExtend_Twist_right", "mRebarExtend_Twist_left_D", "mRebarExtend_Twist_right_D",
                   "mRebarEndPointLen_Twist_left", "mRebarEndPointLen_Twist_right", "mRebarVMargin_Twist_top",
                   "mRebarVMargin_Twist_bottom");
    // Has no target argument, so it keeps T::All, unlike the side-bar rows before and after it.
    f.push_back(real("mHwThresholdValue", L, closed(0.4499f, 1.0001f), &S::mHwThresholdValue));
    f.push_back(real("mHwRebarRadius", R, closed(0, 0.0201f), &S::mHwRebarRadius));
    // Same members and ranges as the torsion call, under other box names and another target. A
    // limit changed in addSideBarPage therefore changes on both pages.
    addSideBarPage(f, T::Construction, "mRebarConstructionExtLength_AtBrake", "mRebarExtend_Construction_Ratio",
                   "mRebarExtend_Construction_left", "mRebarExtend_Construction_right",
                   "mRebarExtend_Construction_left_D", "mRebarExtend_Construction_right_D",
                   "mRebarEndPointLen_Construction_left", "mRebarEndPointLen_Construction_right",
                   "mRebarVMargin_Construction_top", "mRebarVMargin_Construction_bottom");
    // Hoops, additional bars, erection bars, shroud.
    f.push_back(real("mRebarMagr_Hoop", L, closed(0.0299f, 0.1001f), &S::mRebarMagr_Hoop));
    f.push_back(real("mRebarArea_DensityHoop", L, closed(0.0999f, 5.0001f), &S::mRebarArea_DensityHoop));
    // Truncated, not rounded: 10.9 becomes 10 and is accepted, where a Rounded box would make it
    // 11 and refuse it.
    f.push_back(count("mAdditionalHoop_count", Tr, closed(0, 10), &S::mAdditionalHoop_count));
    f.push_back(real("mAdditionalHoop_space", L, closed(0.0299f, 0.2001f), &S::mAdditionalHoop_space));
    f.push_back(count("mAdditionalErection_count", Tr, closed(0, 4), &S::mAdditionalErection_count));
    f.push_back(real("mRebarRaduis_AdditionalErection", R, closed(0, 0.0201f), &S::mRebarRaduis_AdditionalErection));
    f.push_back(real("mRebarHoriLen_AdditionalErection", L, closed(0.0999f, 0.6401f), &S::mRebarHoriLen_AdditionalErection));
    // Takes 45 to 60 degrees, written in radians with the margin.
    f.push_back(real("mRebarAngle_AdditionalErection", A, closed(0.78529813f, 1.04729758f),
                     &S::mRebarAngle_AdditionalErection));
    f.push_back(real("mRebarHoriLen_AdditionalErection_bottom", L, closed(0.0199f, 0.2001f),
                     &S::mRebarHoriLen_AdditionalErection_bottom));
    f.push_back(real("mRebarMagr_AdditionalErection_left", L, closed(0.0499f, 0.1501f),
                     &S::mRebarMagr_AdditionalErection_left));
    f.push_back(real("mRebarMagr_AdditionalErection_top", L, closed(-0.2501f, 0.2501f),
                     &S::mRebarMagr_AdditionalErection_top));
    f.push_back(real("mRebarMagr_AdditionalErection_bottom1", L, closed(0.0199f, 0.5001f),
                     &S::mRebarMagr_AdditionalErection_bottom1));
    f.push_back(real("mRebarMagr_AdditionalErection_bottom2", L, closed(0.0199f, 0.1001f),
                     &S::mRebarMagr_AdditionalErection_bottom2));
    f.push_back(real("mRebarRaduis_Erection", R, closed(0, 0.0201f), &S::mRebarRaduis_Erection));
    f.push_back(real("mErection_DuplicateLen", L, closed(0.0499f, 2.0001f), &S::mErection_DuplicateLen));
    f.push_back(real("mMinCreateErection_Distance", L, closed(0.0099f, 0.5001f), &S::mMinCreateErection_Distance));
    f.push_back(real("mShroudRadius", R, closed(0, 0.0201f), &S::mShroudRadius));
    // Special ends and the lapped end.
    f.push_back(real("EditBoxEndLength", L, atLeast(0.0149f), &S::EditBoxEndLength));
    f.push_back(real("EditBoxEndHeight", L, atLeast(0.0149f), &S::EditBoxEndHeight));
    f.push_back(count("EditBoxEndHoopNum", N, atMost(kMaxBarCount), &S::EditBoxEndHoopNum));
    // The lower limit follows the hoop radius in the record: with a radius of 0.004 it is 2 x
    // 0.004 - 0.0001 = 0.0079, so 8 mm passes and 7 mm does not. The radius is read at the moment
    // of the test, so when both boxes change, store the radius first.
    f.push_back(real("EditBoxEndHoopSpan", L, radiusBound(closed(-0.0001f, 0.5001f), &S::EditBoxEndHoopRadius, 2),
                     &S::EditBoxEndHoopSpan));
    // Factor 1 instead of 2: with a radius of 0.004 the smallest offset is 0.0039, so 4 mm passes.
    f.push_back(real("EditBoxEndHoopOffset", L, radiusBound(closed(-0.0001f, 0.2001f), &S::EditBoxEndHoopRadius, 1),
                     &S::EditBoxEndHoopOffset));
    f.push_back(real("EditBoxEndHoopRadius", R, closed(0.0029f, 0.0161f), &S::EditBoxEndHoopRadius));
    f.push_back(real("EditBoxEndBottomHoopSpan", L,
                     radiusBound(closed(-0.0001f, 0.5001f), &S::EditBoxEndBottomHoopRadius, 2), &S::EditBoxEndBottomHoopSpan));
    f.push_back(real("EditBoxEndBottomHoopOffset", L,
                     radiusBound(closed(-0.0001f, 0.2001f), &S::EditBoxEndBottomHoopRadius, 1),
                     &S::EditBoxEndBottomHoopOffset));
    f.push_back(real("EditBoxEndBottomHoopRadius", R, closed(0.0029f, 0.0161f), &S::EditBoxEndBottomHoopRadius));
    // Accepts diameters from 6 to 32 mm, stored as 0.003 to 0.016. Being open, it differs from the
    // closed hoop radius range only at the exact limits.
    f.push_back(real("EditBoxEndURebarRadius", R, open(0.0029f, 0.0161f), &S::EditBoxEndURebarRadius));
    // No upper limit, and 0 is accepted because the limit lies just below it.
    f.push_back(real("EditBoxEndURebarSpan", L, above(-0.0001f), &S::EditBoxEndURebarSpan));
    f.push_back(count("EditBoxEndURebarNum", N, closed(0, kMaxBarCount), &S::EditBoxEndURebarNum));
    f.push_back(real("EditBoxEndUHangHangRadius", R, open(0.0029f, 0.0161f), &S::EditBoxEndUHangHangRadius));
    f.push_back(real("EditBoxEndUHangRebarLength", L, above(0.0099f), &S::EditBoxEndUHangRebarLength));
    f.push_back(real("EditBoxEndUHangRebarWidth", L, above(0.0099f), &S::EditBoxEndUHangRebarWidth));
    f.push_back(real("EditBoxEndUHangRebarDistance", L, above(0.0099f), &S::EditBoxEndUHangRebarDistance));
    f.push_back(real("EditBoxEndUHangCenterRebarRadius", R, open(0.0029f, 0.0161f), &S::EditBoxEndUHangCenterRebarRadius));
    f.push_back(real("EditBoxEndUHangCenterRebarLength", L, above(0.0099f), &S::EditBoxEndUHangCenterRebarLength));
    f.push_back(real("EditBoxEndUHangCenterRebarDistance", L, above(0.0099f), &S::EditBoxEndUHangCenterRebarDistance));
    f.push_back(count("EditBoxEndMeshNum", N, closed(0, kMaxBarCount), &S::EditBoxEndMeshNum));
    f.push_back(real("EditBoxEndMeshRadius", R, open(0.0029f, 0.0161f), &S::EditBoxEndMeshRadius));
    f.push_back(real("EditBoxEndMeshHeight", L, above(0.0999f), &S::EditBoxEndMeshHeight));
    // Only the lower end is bounded, and it moves with the mesh radius: a radius of 0.005 gives
    // 0.0099, so 10 mm passes and 9 mm is refused.
    f.push_back(real("EditBoxEndMeshSpan", L, radiusBound(above(-0.0001f), &S::EditBoxEndMeshRadius, 2),
                     &S::EditBoxEndMeshSpan));
    f.push_back(real("EditBoxEndMeshDistance", L, radiusBound(above(-0.0001f), &S::EditBoxEndMeshRadius, 2),
                     &S::EditBoxEndMeshDistance));
    f.push_back(real("EditBoxEndBottomURebarRadius", R, open(0.0029f, 0.0161f), &S::EditBoxEndBottomURebarRadius));
    f.push_back(real("EditBoxEndBottomURebarSpan", L, above(-0.0001f), &S::EditBoxEndBottomURebarSpan));
    f.push_back(count("EditBoxEndBottomURebarNum", N, closed(0, kMaxBarCount), &S::EditBoxEndBottomURebarNum));
    f.push_back(real("EditBoxEndSteelRebar1length", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar1length));
    f.push_back(real("EditBoxEndSteelRebar1Width", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar1Width));
    f.push_back(real("EditBoxEndSteelRebar1Thick", L, atLeast(0.0049f), &S::EditBoxEndSteelRebar1Thick));
    f.push_back(real("EditBoxEndSteelRebar2length", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar2length));
    f.push_back(real("EditBoxEndSteelRebar2Width", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar2Width));
    f.push_back(real("EditBoxEndSteelRebar2Thick", L, atLeast(0.0049f), &S::EditBoxEndSteelRebar2Thick));
    f.push_back(real("EditBoxEndSteelRebar3length", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar3length));
    f.push_back(real("EditBoxEndSteelRebar3Width", L, atLeast(0.0099f), &S::EditBoxEndSteelRebar3Width));
    f.push_back(real("EditBoxEndSteelRebar3Thick", L, atLeast(0.0049f), &S::EditBoxEndSteelRebar3Thick));
    f.push_back(real("EditBoxEndSteelRebar3Distance", L, atLeast(0.0999f), &S::EditBoxEndSteelRebar3Distance));
    // Here the limit lies above zero, so 0 is refused while 1 mm, stored as 0.001, passes.
    f.push_back(real("EditBoxLapHeight", L, above(0.0001f), &S::EditBoxLapHeight));
    f.push_back(real("EditBoxLapLength", L, above(0.0001f), &S::EditBoxLapLength));
    // Hanging strip.
    f.push_back(real("mLineWidth", L, above(0.0001f), &S::mLineWidth));
    f.push_back(real("mLineHeight", L, above(0.0001f), &S::mLineHeight));
    f.push_back(real("mLineDistributeDiameter", R, open(0.0029f, 0.0161f), &S::mLineDistributeDiameter));
    f.push_back(real("mLineDistributeSpan", L, above(0.0499f), &S::mLineDistributeSpan));
    f.push_back(real("mLineDistributeOffset", L, above(0.0001f), &S::mLineDistributeOffset));
    // Despite its name the member receives a radius, because an R box halves the input: 12 typed
    // is stored as 0.006. The same holds for mLineDistributeDiameter.
    f.push_back(real("mLineMainRebarDiameter", R, open(0.0029f, 0.0161f), &S::mLineMainRebarDiameter));
    f.push_back(count("mLineMainRebarNum", N, closed(1, kMaxBarCount), &S::mLineMainRebarNum));
    return f;
}

const std::vector<BeamSettingField>& fieldTable()
{
    // A local static is initialised on the first call, and the language makes that initialisation
    // thread-safe. The vector is const afterwards, so pointers and spans into it stay valid until
    // static destruction at program exit.
    static const std::vector<BeamSettingField> table = buildFields();
    return table;
}

}  // namespace

// Tests a value in stored units against one row's limits. It needs the record because a lower
// limit can depend on a radius stored there.
bool BeamFieldRange::admits(const beamSetting2& record, float value) const
{
    float lowLimit = low;
    // A null lowRadius means a fixed limit. Otherwise low acts as an offset to the scaled radius.
    if (lowRadius)
        lowLimit += lowRadiusFactor * (record.*lowRadius);
    // The comparisons are written as negated accepts so that NaN fails: every comparison with NaN
    // is false, and the negation turns that into a refusal. Rewriting this as value < lowLimit
    // would let NaN past this step.
    if ((limits & kLow) && ((limits & kLowStrict) ? !(value > lowLimit) : !(value >= lowLimit)))
        return false;
    if ((limits & kHigh) && ((limits & kHighStrict) ? !(value < high) : !(value <= high)))
        return false;
    // Catches infinity where a side has no limit, as with atLeast or above.
    return std::isfinite(value);
}

std::span<const BeamSettingField> beamSettingFields()
{
    // The span only refers to the static table, so callers may keep it but do not own it.
    return fieldTable();
}

// Searches in table order for an exact, case-sensitive name. Returns null for an unknown box,
// which callers must check before using the row in the functions below, as those take a reference.
const BeamSettingField* findBeamSettingField(std::string_view widget)
{
    for (const BeamSettingField& field : fieldTable())
        if (widget == field.widget)
            return &field;
    return nullptr;
}

double convertBeamFieldInput(BeamFieldInput input, double typed)
{
    // The boxes read single-precision numbers; the factors apply in single precision too.
    const float t = float(typed);
    switch (input) {
    // Millimetres to metres: 250 becomes 0.25.
    case In::Length: return double(t * 0.001f);
    // Diameter in millimetres to radius in metres, so the factor is half of the one above: 20
    // becomes 0.01.
    case In::Radius: return double(t * 0.0005f);
    case In::Angle: return double(t * 0.017453292f);
    case In::Percent: return double(t * 0.01f);
    case In::AsTyped: return double(t);
    // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    case In::Rounded: return std::round(double(t));
    case In::Truncated:
    // The result is still a number of diameters, 40.7 giving 40, since no radius is available
    // here. It has to be multiplied by the bar diameter before it goes to setBeamSettingField,
    // whose ranges for these rows are lengths.
    case In::DiameterMultiple: return std::trunc(double(t));
    }
    // Reached only if input holds a value outside the cases above; the number is then passed on
    // unscaled.
    return double(t);
}

// Expects a value already in stored units. Returns true only when the record changed; false covers
// a refused value, a bad haunch index and an unchanged value alike, so it cannot serve as a
// validity test. In all false cases the record is left as it was.
bool setBeamSettingField(beamSetting2& record, const BeamSettingField& field, double value, int haunch)
{
    if (!std::isfinite(value))
        return false;
    const bool haunchValue = field.isHaunchValue();
    // A missing selection such as -1 is refused here rather than redirected to another haunch. For
    // values outside the haunches the index is ignored.
    if (haunchValue && (haunch < 0 || haunch >= int(record.haunches.size())))
        return false;
    // Ordinary fields bind block 0 merely to have a valid reference; it is not read or written for
    // them.
    BeamHaunchBlock& block = record.haunches[size_t(haunchValue ? haunch : 0)];
    // The range alone does not keep a count within int32_t, as atMost has no lower end: -1e10
    // would pass it. The 2e9 test stops that, being below the int32_t maximum of 2147483647.
    if (field.isInteger()) {
        // Counts are compared before they become integers, so no conversion overflows.
        if (!field.range.admits(record, float(value)) || std::fabs(value) > 2e9)
            return false;
        int32_t& stored = haunchValue ? block.*field.haunchInteger : record.*field.integer;
        // Drops any fraction, so 2.7 would be stored as 2. Values from the Rounded and Truncated
        // conversions are whole already.
        const auto n = int32_t(value);
        if (n == stored)
            return false;
        stored = n;
        return true;
    }
    // Narrowed before the test, so the number checked is exactly the number stored.
    const auto v = float(value);
    if (!field.range.admits(record, v))
        return false;
    float& stored = haunchValue ? block.*field.haunchReal : record.*field.real;
    // Differences up to 0.0001 count as no change, in whatever unit the member uses. A diameter
    // edited from 8 to 8.1 mm moves the radius by only 0.00005 and is not stored.
    if (std::fabs(v - stored) <= 1e-4f)
        return false;
    stored = v;
    return true;
}

// Returns the stored unit, not the typed one: a box showing 300 mm reads back as about 0.3, so the
// caller must scale it for display.
double beamSettingFieldValue(const beamSetting2& record, const BeamSettingField& field, int haunch)
{
    // Unlike the setter, reading tolerates any index by clamping it to 0..5, so -1 reads block 0
    // and 9 reads block 5. This relies on the record having at least six blocks.
    const BeamHaunchBlock& block = record.haunches[size_t(std::clamp(haunch, 0, 5))];
    // The pointers are tested one by one and real comes last without a test, so it must be set
    // whenever the other three are null.
    if (field.haunchInteger)
        return block.*field.haunchInteger;
    if (field.haunchReal)
        return block.*field.haunchReal;
    if (field.integer)
        return record.*field.integer;
    return record.*field.real;
}

}  // namespace zel
