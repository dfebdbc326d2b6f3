// Settings record of a whole stair: overall sizes, flights as lists of step groups, landing
// lengths and extensions, gaps, grades and cover.
#pragma once

#include <cstdint>
#include <vector>

namespace zel {

class Stair;

struct StairStepGroup {
    float run = 0;
    float rise = 0;
    int32_t count = 0;
    bool operator==(const StairStepGroup&) const = default;
};

using StairFlightSteps = std::vector<StairStepGroup>;

class stairSetting {
public:
    explicit stairSetting(Stair* owner = nullptr) : owner(owner) {}
    stairSetting(const stairSetting&) = default;
    stairSetting& operator=(const stairSetting&) = default;
    // Takes over the flight list; every other member is copied.
    stairSetting(stairSetting&& other) noexcept;
    stairSetting& operator=(stairSetting&& other) noexcept;

    uint8_t mFlipStartFlight = 0;
    float value1 = 0;
    float value2 = 0.05f;
    float mEditBoxHeight = 0;
    float mEditBoxLength = 5.4f;
    float mEditBoxWidth = 3.0f;
    int32_t flightCount = 2;
    int32_t intValue = 1;
    float mEditBoxShaftWidth = 0.1f;
    float mShaftOffset = 0;
    float mEditBoxShaftGap = 0.015f;
    std::vector<StairFlightSteps> flights;
    float mBottomPlatform_Length = 0.4f;
    float mTopPlatform_Length = 0.4f;
    float value5 = 0;
    float mBottomPlatform_LengthRevise = 0;
    float mTopPlatform_LengthRevise = 0;
    float mEditBoxStairGap_X = 0.03f;
    float mFlightGap_Y = 0.01f;
    float mEditBoxStairGap_Z = 0.02f;
    int32_t ComboboxConcreteIntensity = 2;  // 0 "C20" ... 8 ">=60"
    int32_t mRebar_Intensity = 2;           // 0 "HPB300" ... 3 "HRB500"
    float mCoverThinckness = 0.02f;
    int32_t ComboboxCutFlightNum = 1;
    float cutFlightSpan = 0.02f;
    Stair* owner = nullptr;
};

}  // namespace zel
