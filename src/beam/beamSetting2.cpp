/*
 * Guards changes to a beam settings record. The bounded setters pass their range test to one
 * helper, which stores a value only when it is in range and really new; the two-state preset goes
 * through the same setters. Haunch comparison uses the same 1e-4 tolerance.
 */
#include "beam/beamSetting2.h"

#include <cmath>

namespace zel {

namespace {

bool setBounded(float& field, float value, bool inRange)
{
    // A NaN never gets this far as a change: the range comparisons of the callers are false for
    // it.
    if (!inRange || std::fabs(value - field) <= 1e-4f)
        return false;
    field = value;
    return true;
}

bool haunchValueDiffers(float a, float b) { return std::fabs(a - b) > 1e-4f; }

}  // namespace

bool haunchBlocksDiffer(const BeamHaunchBlock& a, const BeamHaunchBlock& b)
{
    return a.AxillData_Create != b.AxillData_Create || a.mAxillData_rbRadiusFromBottomRb != b.mAxillData_rbRadiusFromBottomRb ||
           a.mAxillData_rbAtuoExtendLength != b.mAxillData_rbAtuoExtendLength || a.mAxillData_rbcount != b.mAxillData_rbcount ||
           a.mAxillData_rbExtendType != b.mAxillData_rbExtendType || haunchValueDiffers(a.mAxillData_length, b.mAxillData_length) || haunchValueDiffers(a.mAxillData_width, b.mAxillData_width) ||
           haunchValueDiffers(a.mAxillData_rbradius, b.mAxillData_rbradius) || haunchValueDiffers(a.mAxillData_rbspace, b.mAxillData_rbspace) ||
           haunchValueDiffers(a.mAxillData_rbAutoExtend_Ratio, b.mAxillData_rbAutoExtend_Ratio) || haunchValueDiffers(a.mAxillData_rbExtendlenth, b.mAxillData_rbExtendlenth) ||
           haunchValueDiffers(a.mAxillData_rbEndPointLen, b.mAxillData_rbEndPointLen);
}

beamSetting2& beamSetting2::assign(const beamSetting2& other)
{
    if (this != &other)
        *this = other;
    return *this;
}

bool beamSetting2::setExpandDistanceAtBrakePoint(float value)
{
    return setBounded(mExpandDistanceAtBrakePoint, value, value >= -0.0001f && value <= 0.2001f);
}

bool beamSetting2::setRebarTwistExtLength_AtBrake(float value)
{
    return setBounded(mRebarTwistExtLength_AtBrake, value, value >= -0.0501f && value <= 0.3001f);
}

bool beamSetting2::setHeight(float value)
{
    // kAutomatic lies outside this range, so the setter cannot put a height back to automatic.
    return setBounded(mHeight, value, value > 0.0999f && value < 2.5001f);
}

bool beamSetting2::setOffset_y(float value)
{
    return setBounded(mOffset_y, value, value >= -0.8001f && value <= 0.8001f);
}

bool beamSetting2::applyTwoStatePreset(bool on)
{
    // Both lengths lie within both setters' ranges. The result covers the expand distance alone:
    // switching a default record off moves the anchors to 256 and the twist extension from 0.15 to
    // 0.05, yet returns false because the expand distance already was 0.05.
    const int32_t anchor = on ? 2304 : 256;
    const float length = on ? 0.15f : 0.05f;
    mRebarExtendType_Twist_left = anchor;
    mRebarExtendType_Twist_right = anchor;
    setRebarTwistExtLength_AtBrake(length);
    return setExpandDistanceAtBrakePoint(length);
}

}  // namespace zel
