// Standard lifting pins (names and sizes, by pin index 0-8) and the messages of lifting-check
// result codes. Built before main, never changed; readable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

inline constexpr int kLiftingPinCount = 9;

inline const std::array<VORN::UTFString, kLiftingPinCount> LiftingPinNames = {
    fixedText(u"KK1.3*120 (1.3T)"), fixedText(u"KK2.5*170 (2.5T)"), fixedText(u"KK4*210 (4.0T)"),
    fixedText(u"KK5*240 (5.0T)"),   fixedText(u"KK7.5*300 (7.5T)"), fixedText(u"KK10*340 (10.0T)"),
    fixedText(u"KK15*400 (15.0T)"), fixedText(u"KK20*500 (20.0T)"), fixedText(u"KK32*700 (32.0T)")};

// Lengths in metres, load in tonnes.
struct LiftingPinRow {
    int32_t position;  // equals the row's index
    float radiusTop;  // head
    float radiusMain;  // shaft
    float radiusBottom;  // foot
    float heightTotal;
    float concreteHoleRadius;  // recess left in the concrete
    float minEdgeSpace;
    float ratedLoad;
};

inline constexpr std::array<LiftingPinRow, kLiftingPinCount> LiftingPinTable = {{
    {0, 0.0095f, 0.005f, 0.0125f, 0.12f, 0.03f, 0.25f, 1.3f},
    {1, 0.013f, 0.007f, 0.0175f, 0.17f, 0.037f, 0.35f, 2.5f},
    {2, 0.018f, 0.009f, 0.0225f, 0.21f, 0.047f, 0.675f, 4.0f},
    {3, 0.018f, 0.01f, 0.025f, 0.24f, 0.047f, 0.765f, 5.0f},
    {4, 0.0235f, 0.012f, 0.03f, 0.3f, 0.059f, 0.945f, 7.5f},
    {5, 0.0235f, 0.014f, 0.035f, 0.34f, 0.059f, 1.1f, 10.0f},
    {6, 0.035f, 0.017f, 0.04f, 0.4f, 0.08f, 1.25f, 15.0f},
    {7, 0.035f, 0.019f, 0.049f, 0.5f, 0.08f, 1.55f, 20.0f},
    {8, 0.044f, 0.025f, 0.0675f, 0.7f, 0.107f, 2.15f, 32.0f},
}};

// Capacity of a pin in kilograms, as the members count it.
inline float liftingPinCapacityKg(int32_t pin)
{
    return LiftingPinTable[size_t(pin)].ratedLoad * 1000.0f;
}

// Message by lifting-check result code; 0x80000000 is the most negative key and sorts first.
extern const std::map<int32_t, VORN::UTFString> LiftCheckMessages;

// Text shown for a result code: the message of a code that is a key (shown in
// kLiftCheckFailColour), else "通过". Looked up by the whole code, never bit by bit.
const VORN::UTFString& liftCheckResultText(int32_t code, bool* failed = nullptr);

inline constexpr const char* kLiftCheckFailColour = "ffff0000";

}  // namespace zel
