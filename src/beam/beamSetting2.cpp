#include "beam/beamSetting2.h"

#include <cmath>

namespace zel {

namespace {

bool setBounded(float& field, float value, bool inRange)
{
    if (!inRange || std::fabs(value - field) <= 1e-4f)
        return false;
    field = value;
    return true;
}

bool differ(float a, float b) { return std::fabs(a - b) > 1e-4f; }

}  // namespace

bool haunchBlocksDiffer(const BeamHaunchBlock& a, const BeamHaunchBlock& b)
{
    return a.create != b.create || a.rbRadiusFromBottomRb != b.rbRadiusFromBottomRb ||
           a.rbAutoExtendLength != b.rbAutoExtendLength || a.rbcount != b.rbcount ||
           a.rbExtendType != b.rbExtendType || differ(a.length, b.length) || differ(a.width, b.width) ||
           differ(a.rbradius, b.rbradius) || differ(a.rbspace, b.rbspace) ||
           differ(a.rbAutoExtendRatio, b.rbAutoExtendRatio) || differ(a.rbExtendLength, b.rbExtendLength) ||
           differ(a.rbEndPointLen, b.rbEndPointLen);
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
    return setBounded(mHeight, value, value > 0.0999f && value < 2.5001f);
}

bool beamSetting2::setOffset_y(float value)
{
    return setBounded(mOffset_y, value, value >= -0.8001f && value <= 0.8001f);
}

bool beamSetting2::applyTwoStatePreset(bool on)
{
    const int32_t anchor = on ? 2304 : 256;
    const float length = on ? 0.15f : 0.05f;
    mAnchorEndPoint_Twist_left = anchor;
    mAnchorEndPoint_Twist_right = anchor;
    setRebarTwistExtLength_AtBrake(length);
    return setExpandDistanceAtBrakePoint(length);
}

}  // namespace zel
